// The overlay by nodes and faces holds every point of its result within
// half a grid step of the exact one, per axis (the step is a unit in the
// last place of the largest x, and of the largest y): crossings are those of
// the operands' own segments, computed exactly and rounded once. An operand
// that the grid reduces to nothing answers as an empty one. Each operation
// runs in a child under a CPU limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "overlay/NodedOverlay.h"
#include "overlay/OverlayEngine.h"
#include "overlay/WideInteger.h"
#include "tests/overlay/JudgeInChild.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

namespace {

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

TSample Ring(std::vector<TDoublePoint> points) {
  const int32_t n = int32_t(points.size());
  return TSample{std::move(points), {n}};
}

// The results of a op b; "code N" when it fails with code N, else empty.
std::string Results(const TSample& a, const TSample& b, TOp op, std::vector<TSample>& results) {
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  if (!Apply(engine, op, code)) return "code " + std::to_string(code);
  results = ResultSamples(engine);
  return {};
}

// The results of a op b as text, every coordinate with 17 digits, or the
// failure code.
std::string Answer(const TSample& a, const TSample& b, TOp op) {
  std::vector<TSample> results;
  const std::string failure = Results(a, b, op, results);
  if (!failure.empty()) return failure;
  std::ostringstream text;
  text.precision(17);
  for (const TSample& result : results) {
    text << "(";
    for (const TDoublePoint& p : result.points) text << p.x << " " << p.y << ",";
    text << ")";
  }
  return text.str();
}

// Every finite double is an integer multiple of 2^-1100.
constexpr int Unit = -1100;

TWideInteger Exact(double value) { return TWideInteger::OfDouble(value, Unit); }

// An exact point (x / w, y / w), w > 0.
struct TRational {
  TWideInteger x;
  TWideInteger y;
  TWideInteger w;
};

// The points where an edge of a crosses one of b properly (each computed as
// p + (q - p) num / den, without rounding), and the vertices of both.
std::vector<TRational> ExactPoints(const TSample& a, const TSample& b) {
  const auto edges = [](const TSample& sample) {
    std::vector<std::pair<TDoublePoint, TDoublePoint>> found;
    size_t start = 0;
    for (int32_t size : sample.sizes) {
      for (int32_t i = 0; i < size; ++i)
        found.emplace_back(sample.points[start + size_t(i)], sample.points[start + size_t((i + 1) % size)]);
      start += size_t(size);
    }
    return found;
  };
  std::vector<TRational> points;
  for (const TSample* sample : {&a, &b})
    for (const TDoublePoint& p : sample->points) points.push_back({Exact(p.x), Exact(p.y), TWideInteger(1)});
  const TWideInteger zero(0);
  for (const auto& [p, q] : edges(a)) {
    for (const auto& [r, s] : edges(b)) {
      const TWideInteger dx = Exact(q.x) - Exact(p.x), dy = Exact(q.y) - Exact(p.y);
      const TWideInteger ex = Exact(s.x) - Exact(r.x), ey = Exact(s.y) - Exact(r.y);
      TWideInteger den = dx * ey - dy * ex;
      TWideInteger t = (Exact(r.x) - Exact(p.x)) * ey - (Exact(r.y) - Exact(p.y)) * ex;  // along p-q, times den
      TWideInteger u = (Exact(r.x) - Exact(p.x)) * dy - (Exact(r.y) - Exact(p.y)) * dx;  // along r-s, times den
      if (den < zero) {
        den = -den;
        t = -t;
        u = -u;
      }
      if (den == zero || !(zero < t && t < den && zero < u && u < den)) continue;
      points.push_back({Exact(p.x) * den + dx * t, Exact(p.y) * den + dy * t, den});
    }
  }
  return points;
}

// Whether v lies within half a step of the exact point in x and in y.
bool Within(const TDoublePoint& v, const TRational& exact, double halfX, double halfY) {
  const auto near = [&exact](double value, double half, const TWideInteger& scaled) {
    return (Exact(value) - Exact(half)) * exact.w <= scaled && scaled <= (Exact(value) + Exact(half)) * exact.w;
  };
  return near(v.x, halfX, exact.x) && near(v.y, halfY, exact.y);
}

// Half a unit in the last place of the largest |coordinate| of both operands
// along an axis.
double HalfUlpOfLargest(const TSample& a, const TSample& b, bool x) {
  double largest = 0;
  for (const TSample* sample : {&a, &b})
    for (const TDoublePoint& p : sample->points) largest = std::max(largest, std::fabs(x ? p.x : p.y));
  return (std::nextafter(largest, INFINITY) - largest) / 2;
}

// Empty when every vertex lies within half an ulp of the largest coordinate,
// per axis, of a vertex of the operands or an exact crossing of their edges;
// else the first that does not.
std::string BoundFault(const TSample& a, const TSample& b, const std::vector<TDoublePoint>& vertices) {
  const std::vector<TRational> exact = ExactPoints(a, b);
  const double halfX = HalfUlpOfLargest(a, b, true);
  const double halfY = HalfUlpOfLargest(a, b, false);
  for (const TDoublePoint& v : vertices) {
    if (std::none_of(exact.begin(), exact.end(), [&](const TRational& e) { return Within(v, e, halfX, halfY); })) {
      std::ostringstream text;
      text.precision(17);
      text << "vertex (" << v.x << ", " << v.y << ") is no rounded vertex or crossing";
      return text.str();
    }
  }
  return {};
}

// BoundFault of the engine's results of a op b, or its failure.
std::string EngineBoundFault(const TSample& a, const TSample& b, TOp op) {
  std::vector<TSample> results;
  const std::string failure = Results(a, b, op, results);
  if (!failure.empty()) return "failed with " + failure;
  std::vector<TDoublePoint> vertices;
  for (const TSample& result : results) vertices.insert(vertices.end(), result.points.begin(), result.points.end());
  return BoundFault(a, b, vertices);
}

// BoundFault of the rings of a op b over nodes and faces, whatever path the
// engine would take for them.
std::string NodedBoundFault(const TSample& a, const TSample& b, TOp op) {
  TAttrMetric operandA;
  TAttrMetric operandB;
  operandA.LoadPoints(a.points.data(), a.sizes.data(), a.RingCount());
  operandB.LoadPoints(b.points.data(), b.sizes.data(), b.RingCount());
  const TOverlayOp overlay = op == TOp::Union          ? TOverlayOp::Union
                             : op == TOp::Intersection ? TOverlayOp::Intersection
                                                       : TOverlayOp::Difference;
  TNodedOverlay noded;
  std::vector<std::vector<TAttrVertex>> rings;
  if (!noded.Rings(operandA, operandB, overlay, rings)) return "the noding failed";
  std::vector<TDoublePoint> vertices;
  for (const std::vector<TAttrVertex>& ring : rings)
    for (const TAttrVertex& v : ring) vertices.push_back({v.x, v.y});
  return BoundFault(a, b, vertices);
}

// The reported case: A's edge (0.01 0.012)-(0 0.008) crosses B's closing
// edge (0.001 0.02)-(0.005 0) at exactly (0.0031481481..., 0.0092592592...);
// the grid's step is 2^-23 in x (B reaches 1e9) and 2^-53 in y, and the
// crossing rounded once is this vertex of the intersection, not one of
// edges rounded first (0.0092592674354944338 in y, 8e-9 off).
TEST(OverlayNodedBound, TheReportedCrossingIsRoundedOnceFromTheEdges) {
  const TSample a = Ring({{0, 0}, {0.01, 0}, {0.01, 0.012}, {0, 0.008}});
  const TSample b = Ring({{0.005, 0}, {1000000000, 0.5}, {1000000000, 0.6}, {0.001, 0.02}});
  const std::string answer = InChild([&] { return Answer(a, b, TOp::Intersection); });
  EXPECT_NE(answer.find("0.003148198127746582 0.0092592592592593004,"), std::string::npos) << answer;
  for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    EXPECT_EQ(InChild([&] { return EngineBoundFault(a, b, op); }), "") << Name(op);
    EXPECT_EQ(InChild([&] { return EngineBoundFault(b, a, op); }), "") << "B " << Name(op) << " A";
  }
}

// A quadrilateral of slanted edges within size of the origin, and one whose
// second vertex lies far away (along x, along y or both, either sign) and
// whose other vertices lie among the first's, so that its edges cross the
// first's at slants on a coarse grid. Sizes from 1e-2 down to 1e-8 make the
// small operand narrower than the grid in the end. Every operation answers
// (the engine overlays some of these by its vertex walk, whose crossings
// the header bounds otherwise), and over nodes and faces every vertex lies
// within the bound.
TEST(OverlayNodedBound, FamiliesWithOneFarVertexHoldEveryPointWithinHalfAStep) {
  std::mt19937 random(105);
  int checked = 0;
  for (double size : {1e-2, 1e-5, 1e-8}) {
    for (int far = 0; far < 6; ++far) {
      for (int sample = 0; sample < 4; ++sample) {
        std::uniform_real_distribution<double> unit(0, 1);
        const auto near = [&](double x0, double x1, double y0, double y1) {
          return TDoublePoint{size * (x0 + (x1 - x0) * unit(random)), size * (y0 + (y1 - y0) * unit(random))};
        };
        const TSample a = Ring({near(0, 0.3, 0, 0.3), near(0.7, 1, 0, 0.3), near(0.7, 1, 0.7, 1), near(0, 0.3, 0.7, 1)});
        const double reach = (far % 2 == 0 ? 1 : -1) * 1e9 * (1 + unit(random));
        const TDoublePoint distant = far < 2 ? TDoublePoint{reach, size * unit(random)}
                                     : far < 4 ? TDoublePoint{size * unit(random), reach}
                                               : TDoublePoint{reach, reach};
        // Beside it on the side that keeps the ring from crossing itself.
        const TDoublePoint beside = far == 2 || far == 3 ? TDoublePoint{distant.x - size, distant.y}
                                                         : TDoublePoint{distant.x, distant.y + size};
        const TSample b = Ring({near(0.4, 0.6, -0.2, 0.2), distant, beside, near(-0.2, 0.2, 0.4, 0.6)});
        for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
          const std::string fault = InChild([&] {
            const std::string answer = Answer(a, b, op);
            return answer.starts_with("code") ? "the engine answered " + answer : NodedBoundFault(a, b, op);
          });
          EXPECT_EQ(fault, "") << "size " << size << ", far vertex " << far << ", sample " << sample << ", " << Name(op);
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 3 * 6 * 4 * 3);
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
