// A coordinate that is not finite, NaN or an infinity, in any place of
// either operand (x or y, any vertex, the first included, the outer ring or
// a hole) makes every operation answer OverlayNodingFailed before any step:
// no results, the operands as they were. Each operation runs in a child
// process, so that a crash fails its case rather than the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/JudgeInChild.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

namespace {

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

// The vertices of an operand, bit for bit (NaN equals itself here).
std::string Bits(const TAttrMetric& operand) {
  std::string bits(reinterpret_cast<const char*>(operand.RingSizes()), size_t(operand.RingCount()) * sizeof(int32_t));
  for (int32_t i = 0; i < operand.VertexCount(); ++i) {
    const TAttrVertex& v = operand.Vertices()[i];
    bits.append(reinterpret_cast<const char*>(&v.x), sizeof v.x);
    bits.append(reinterpret_cast<const char*>(&v.y), sizeof v.y);
  }
  return bits;
}

// Empty when op answers false with code 19, no result and both operands as
// loaded; else what it did.
std::string Refused(const TSample& a, const TSample& b, TOp op) {
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  const std::string loadedA = Bits(engine.OperandA());
  const std::string loadedB = Bits(engine.OperandB());
  int32_t code = 0;
  if (Apply(engine, op, code)) return "answered true";
  if (code != OverlayNodingFailed) return "code " + std::to_string(code);
  if (engine.Results().Count() != 0) return "left results";
  if (Bits(engine.OperandA()) != loadedA || Bits(engine.OperandB()) != loadedB) return "changed an operand";
  return {};
}

// A square with a hole and a square across it, in general position: every
// vertex of either may be the one that is not finite.
TSample HoledSquare() { return {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 2}, {2, 2}, {2, 1}}, {4, 4}}; }
TSample CrossingSquare() { return {{{3, -1}, {7, -1}, {7, 3}, {3, 3}, {5, 0}, {5, 1}, {6, 1}, {6, 0}}, {4, 4}}; }

TEST(OverlayNonFinite, TheReportedUnionWithANaNInBAnswersCode19) {
  const TSample a{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {4}};
  const TSample b{{{2, 2}, {6, std::numeric_limits<double>::quiet_NaN()}, {6, 6}, {2, 6}}, {4}};
  for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    EXPECT_EQ(InChild([&] { return Refused(a, b, op); }), "") << Name(op);
    EXPECT_EQ(InChild([&] { return Refused(b, a, op); }), "") << "B " << Name(op) << " A";
  }
}

TEST(OverlayNonFinite, EveryPlaceOfEitherOperandAnswersCode19InEveryOperation) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  int cases = 0;
  for (int operand = 0; operand < 2; ++operand) {
    for (size_t vertex = 0; vertex < HoledSquare().points.size(); ++vertex) {
      for (int axis = 0; axis < 2; ++axis) {
        for (double value : values) {
          TSample a = HoledSquare();
          TSample b = CrossingSquare();
          TDoublePoint& p = (operand == 0 ? a : b).points[vertex];
          (axis == 0 ? p.x : p.y) = value;
          for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
            EXPECT_EQ(InChild([&] { return Refused(a, b, op); }), "")
                << (operand == 0 ? "A" : "B") << ", vertex " << vertex + 1 << ", " << (axis == 0 ? "x" : "y") << " = "
                << value << ", " << Name(op);
            ++cases;
          }
        }
      }
    }
  }
  EXPECT_EQ(cases, 2 * 8 * 2 * 3 * 3);
}

}  // namespace
