// Operands that touch: shared edges and pieces of edges, vertices on the
// other operand's edges or vertices, equal rings written from another start
// or the other way round. GEOS is the oracle for the areas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "overlay/NodedOverlay.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/OverlayOperands.h"
#include "tests/overlay/Samples.h"

namespace {

// Every result ring holds at least three distinct points.
std::string ShortRing(const TCrossPolyPolygonM& engine) {
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) {
    const TAttrMetric& poly = *engine.Results().GetItem(i);
    for (int32_t k = 1; k <= poly.RingCount(); ++k) {
      std::set<std::pair<double, double>> distinct;
      const TAttrVertex* ring = poly.RingVertices(k);
      for (int32_t p = 0; p < poly.RingSize(k); ++p) distinct.insert({ring[p].x, ring[p].y});
      if (distinct.size() < 3 || RingArea(ring, poly.RingSize(k)) == 0)
        return "result " + std::to_string(i) + " ring " + std::to_string(k) + " has " +
               std::to_string(distinct.size()) + " distinct points";
    }
  }
  return {};
}

bool CloseTo(double got, double want) { return std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want)); }

const char* Name(TOp op) {
  return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference";
}

// Each case through union, intersection and difference: the area is GEOS's,
// no result ring is shorter than three points and GEOS finds the results valid.
TEST(OverlaySharedEdges, AreasAreThoseOfGeos) {
  const TGeosOverlay geos;
  for (const TCase& c : TouchingCases()) {
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      const std::optional<double> want = geos.Area(op, c.a, c.b);
      ASSERT_TRUE(want) << c.name;
      TCrossPolyPolygonM engine;
      engine.SetA(c.a.points.data(), c.a.sizes.data(), c.a.RingCount());
      engine.SetB(c.b.points.data(), c.b.sizes.data(), c.b.RingCount());
      int32_t code = 0;
      EXPECT_TRUE(Apply(engine, op, code)) << c.name << ", " << Name(op) << ": code " << code;
      EXPECT_PRED2(CloseTo, ResultArea(engine), *want) << c.name << ", " << Name(op);
      EXPECT_EQ(ShortRing(engine), "") << c.name << ", " << Name(op);
      EXPECT_EQ(geos.Invalid(engine), "") << c.name << ", " << Name(op);
    }
  }
}

// Worked by hand: the adjacent squares' difference is A whole, and the
// covered hole leaves the intersection empty and the difference A as it is.
TEST(OverlaySharedEdges, WorkedExamples) {
  struct Worked {
    TSample a, b;
    TOp op;
    int32_t results;
    int32_t rings;  // of the first result
    double area;
  };
  const TSample holed = RectWithHole(0, 0, 10, 10, {3, 3, 7, 7});
  for (const Worked& w : {Worked{Rect(0, 0, 2, 2), Rect(2, 0, 4, 2), TOp::Difference, 1, 1, 4},
                          Worked{Rect(0, 0, 2, 2), Rect(2, 0, 4, 2), TOp::Union, 1, 1, 8},
                          Worked{Rect(0, 0, 2, 2), Rect(2, 0, 4, 2), TOp::Intersection, 0, 0, 0},
                          Worked{holed, Rect(3, 3, 7, 7), TOp::Intersection, 0, 0, 0},
                          Worked{holed, Rect(3, 3, 7, 7), TOp::Difference, 1, 2, 84},
                          Worked{holed, Rect(3, 3, 7, 7), TOp::Union, 1, 1, 100},
                          Worked{Rect(0, 0, 10, 2), Rect(0, 1, 10, 3), TOp::Union, 1, 1, 30},
                          Worked{Rect(0, 0, 10, 10), {{{5, 0}, {7, 3}, {3, 3}}, {3}}, TOp::Difference, 1, 2, 94}}) {
    TCrossPolyPolygonM engine;
    engine.SetA(w.a.points.data(), w.a.sizes.data(), w.a.RingCount());
    engine.SetB(w.b.points.data(), w.b.sizes.data(), w.b.RingCount());
    int32_t code = 0;
    ASSERT_TRUE(Apply(engine, w.op, code)) << Name(w.op);
    ASSERT_EQ(engine.Results().Count(), w.results) << Name(w.op);
    if (w.results > 0) {
      EXPECT_EQ(engine.Results().GetItem(1)->RingCount(), w.rings) << Name(w.op);
    }
    EXPECT_DOUBLE_EQ(ResultArea(engine), w.area) << Name(w.op);
  }
}

// The union of rings that only touch at a point keeps them apart: two
// rings, each of its own four corners and the closing one.
TEST(OverlaySharedEdges, RingsTouchingAtAPointStayApart) {
  TCrossPolyPolygonM engine;
  const TSample a = Rect(0, 0, 2, 2);
  const TSample b = Rect(2, 2, 4, 4);
  engine.SetA(a.points.data(), a.sizes.data(), 1);
  engine.SetB(b.points.data(), b.sizes.data(), 1);
  int32_t code = 0;
  ASSERT_TRUE(engine.Union(code));
  ASSERT_EQ(engine.Results().Count(), 2);
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(engine.Results().GetItem(i)->RingCount(), 1);
    EXPECT_EQ(engine.Results().GetItem(i)->VertexCount(), 5);
    EXPECT_EQ(RingArea(engine.Results().GetItem(i)->Vertices(), 5), 4);
  }
}

// Strips that share the pieces on x = 0 and x = 10, both counter-clockwise:
// A's ring (0,0) (10,0) (10,1) (10,2) (0,2) (0,1); B's (0,1) (10,1) (10,2)
// (10,3) (0,3) (0,2). The union keeps each shared piece once and is one
// ring of area 30; the intersection one of area 10.
TEST(OverlaySharedEdges, NodedStripsShareTheirPieces) {
  TAttrMetric a;
  TAttrMetric b;
  const TSample sa{{{0, 0}, {10, 0}, {10, 1}, {10, 2}, {0, 2}, {0, 1}}, {6}};
  const TSample sb{{{0, 1}, {10, 1}, {10, 2}, {10, 3}, {0, 3}, {0, 2}}, {6}};
  a.LoadPoints(sa.points.data(), sa.sizes.data(), 1);
  b.LoadPoints(sb.points.data(), sb.sizes.data(), 1);
  TNodedOverlay noded;
  for (const auto& [op, twice] : {std::pair{TOverlayOp::Union, 60.0}, {TOverlayOp::Intersection, 20.0}}) {
    std::vector<std::vector<TAttrVertex>> rings;
    ASSERT_TRUE(noded.Rings(a, b, op, rings));
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(TwiceSignedArea(rings[0].data(), int32_t(rings[0].size())), twice);
  }
}

// Runs a and b through union, intersection and difference where GEOS judges
// them valid: each result must have GEOS's area, no ring shorter than three
// points and GEOS's judgement valid. Counts the results checked and the
// faults, each reported under the label.
void CheckAgainstGeos(const TGeosOverlay& geos, const TSample& a, const TSample& b, const std::string& label,
                      int& checked, int& failures) {
  for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    const std::optional<double> want = geos.Area(op, a, b);
    if (!want) continue;
    ++checked;
    TCrossPolyPolygonM engine;
    engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
    engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
    int32_t code = 0;
    const bool done = Apply(engine, op, code);
    const std::string shortRing = ShortRing(engine);
    const std::string invalid = geos.Invalid(engine);
    if (!done || !CloseTo(ResultArea(engine), *want) || !shortRing.empty() || !invalid.empty()) {
      ADD_FAILURE() << label << " " << Name(op) << ": answers " << done << "/" << code << std::setprecision(17)
                    << ", area " << ResultArea(engine) << ", GEOS " << *want << " " << shortRing << invalid;
      ++failures;
    }
  }
}

// Pairs of stars of 10 to 40 vertices snapped to the integer grid (fixed
// seed), every third A with a snapped star hole, B moved by moveB, which
// also names the move: every pair that GEOS judges valid gets GEOS's area
// and valid results in all three operations. Answers the results checked.
int SweepGridPairs(uint32_t seed, int pairs, const std::function<TSample(const TSample&, int, std::string&)>& moveB) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> vertices(10, 40);
  std::uniform_int_distribution<int> offset(-4, 4);
  const TGeosOverlay geos;
  int checked = 0;
  int failures = 0;
  for (int pair = 0; pair < pairs && failures < 10; ++pair) {
    const double r = 4 + pair % 9;
    const TSample a = GridStarA(random, vertices, r, pair % 3 == 0);
    std::string label = "pair " + std::to_string(pair);
    const TSample b = moveB(GridStar(random, vertices(random), offset(random), offset(random), r), pair, label);
    CheckAgainstGeos(geos, a, b, label, checked, failures);
  }
  return checked;
}

TEST(OverlaySharedEdges, GridSnappedStarsAgreeWithGeos) {
  const int checked = SweepGridPairs(20261215, 600, [](const TSample& b, int, std::string&) { return b; });
  std::cout << checked << " grid-snapped results checked against GEOS\n";
  EXPECT_GE(checked, 1000);
}

// B moved by a hair, 1e-12 to 1e-6 along x, y or both: vertices of B lie on
// A's edges but for rounding, crossings fall within units in the last place
// of vertices, of each other and of the borders of the finder's cells.
TEST(OverlaySharedEdges, GridPairsMovedByAHairAgreeWithGeos) {
  const int checked = SweepGridPairs(20261219, 900, [](const TSample& b, int pair, std::string& label) {
    const double hairs[] = {1e-12, 3e-11, 1e-9, 1e-8, 1e-7, 1e-6};
    const double hair = hairs[pair % 6];
    std::ostringstream move;
    move << " moved by " << hair << (pair % 3 == 1 ? " along y" : pair % 3 == 2 ? " along x" : "");
    label += move.str();
    return Shifted(b, pair % 3 == 1 ? 0 : hair, pair % 3 == 2 ? 0 : hair);
  });
  std::cout << checked << " grid pairs moved by a hair checked against GEOS\n";
  EXPECT_GE(checked, 2400);
}

}  // namespace
