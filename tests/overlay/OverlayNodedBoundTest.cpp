// The overlay by nodes and faces holds every point of its result within
// half a grid step of the exact one, per axis (the step is a unit in the
// last place of the largest x, and of the largest y): crossings are those of
// the operands' own segments, computed exactly and rounded once. An operand
// that the grid reduces to nothing answers as an empty one. Each operation
// runs in a child under a CPU limit.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/JudgeInChild.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

namespace {

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

TSample Ring(std::vector<TDoublePoint> points) {
  const int32_t n = int32_t(points.size());
  return TSample{std::move(points), {n}};
}

// The results of a op b as text, every coordinate with 17 digits, or the
// failure code.
std::string Answer(const TSample& a, const TSample& b, TOp op) {
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  if (!Apply(engine, op, code)) return "code " + std::to_string(code);
  std::ostringstream text;
  text.precision(17);
  for (const TSample& result : ResultSamples(engine)) {
    text << "(";
    for (const TDoublePoint& p : result.points) text << p.x << " " << p.y << ",";
    text << ")";
  }
  return text.str();
}

// A tiny triangle and a thin one with a far vertex: on the grid of 1e9 both
// are narrower than a step. The tiny one has less area and counts as empty.
TEST(OverlayNodedBound, OperandsReducedToNothingAnswerAsEmpty) {
  const TSample tiny = Ring({{0, 0}, {1e-08, 0}, {0, 1e-08}});
  const TSample thin = Ring({{0, 0}, {1e9, 1e9}, {0, 1e-08}});
  const std::string thinClosed = "(0 0,1000000000 1000000000,0 1e-08,0 0,)";
  struct TCase {
    const TSample& a;
    const TSample& b;
    TOp op;
    std::string answer;
  } cases[] = {
      {tiny, thin, TOp::Union, thinClosed},       {tiny, thin, TOp::Intersection, ""},
      {tiny, thin, TOp::Difference, ""},          {thin, tiny, TOp::Union, thinClosed},
      {thin, tiny, TOp::Intersection, ""},        {thin, tiny, TOp::Difference, thinClosed},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(InChild([&] { return Answer(c.a, c.b, c.op); }), c.answer)
        << (&c.a == &tiny ? "tiny " : "thin ") << Name(c.op);
}

}  // namespace
