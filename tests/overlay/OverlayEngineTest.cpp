#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

namespace {

// ---- Reading the engine's results --------------------------------------------

std::vector<int32_t> RingCounts(const TCrossPolyPolygonM& engine) {
  std::vector<int32_t> counts;
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) counts.push_back(engine.Results().GetItem(i)->RingCount());
  std::sort(counts.begin(), counts.end());
  return counts;
}

bool HasRingOfArea(const TCrossPolyPolygonM& engine, double area) {
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) {
    const TAttrMetric& poly = *engine.Results().GetItem(i);
    for (int32_t k = 1; k <= poly.RingCount(); ++k)
      if (std::fabs(RingArea(poly.RingVertices(k), poly.RingSize(k)) - area) < 1e-6) return true;
  }
  return false;
}

bool AllRingsClosed(const TCrossPolyPolygonM& engine) {
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) {
    const TAttrMetric& poly = *engine.Results().GetItem(i);
    for (int32_t k = 1; k <= poly.RingCount(); ++k) {
      const TAttrVertex* ring = poly.RingVertices(k);
      const int32_t n = poly.RingSize(k);
      if (n < 1 || ring[0].x != ring[n - 1].x || ring[0].y != ring[n - 1].y) return false;
    }
  }
  return true;
}

void Load(TCrossPolyPolygonM& engine, const TSample& a, const TSample& b) {
  ASSERT_TRUE(engine.SetA(a.points.data(), a.sizes.data(), a.RingCount()));
  ASSERT_TRUE(engine.SetB(b.points.data(), b.sizes.data(), b.RingCount()));
}

// A square from (x0, y0) to (x1, y1), optionally with a square hole.
TSample Square(double x0, double x1) { return {{{x0, x0}, {x1, x0}, {x1, x1}, {x0, x1}}, {4}}; }
TSample SquareWithHole(double x0, double x1, double h0, double h1) {
  return {{{x0, x0}, {x1, x0}, {x1, x1}, {x0, x1}, {h0, h0}, {h1, h0}, {h1, h1}, {h0, h1}}, {4, 4}};
}

// The small triangle that hole ring 2 of A cuts from hole ring 2 of B has the
// corners (60, 40), (160/3, 130/3) and (505/9, 430/9): area 175/9, so the two
// holes overlap in 150 - 175/9 = 1175/9.
constexpr double HoleOverlap = 1175.0 / 9;

// ---- The built-in samples -----------------------------------------------------

struct TSampleCase {
  TOp op;
  std::vector<int32_t> ringCounts;  // of the result polygons, ascending
  std::vector<double> ringAreas;    // worked out by hand
};

TEST(OverlaySamples, UnionIntersectionAndDifference) {
  const TSample a = SampleA();
  const TSample b = SampleB();
  // Union: one polygon; holes where A's and B's holes overlap, the wedge
  // (5, 100), (10, 100), (10, 2 * 460 / 9) left of B and under A's notch
  // (area 50 / 9), and the tip of B's hole 3 beyond A's right edge.
  // Intersection: the main body with the hole A's hole 2 joined to B's hole 2
  // (150 + 775 - 1175/9), and the sliver under B's top edge in A's notch with
  // B's hole 4 (12.5). Difference: five pieces, none with holes: among them
  // B's hole 2 less A's hole (775 - 1175/9) and B's hole 4.
  const TGeosOverlay geos;
  for (const TSampleCase& c : {TSampleCase{TOp::Union, {4}, {HoleOverlap, 50.0 / 9}},
                               TSampleCase{TOp::Intersection, {2, 2}, {925 - HoleOverlap, 12.5}},
                               TSampleCase{TOp::Difference, {1, 1, 1, 1, 1}, {775 - HoleOverlap, 12.5}}}) {
    TCrossPolyPolygonM engine;
    Load(engine, a, b);
    int32_t code = -1;
    ASSERT_TRUE(Apply(engine, c.op, code)) << int(c.op);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RingCounts(engine), c.ringCounts) << int(c.op);
    EXPECT_NEAR(ResultArea(engine), geos.Area(c.op, a, b).value_or(-1), 1e-6) << int(c.op);
    for (double ringArea : c.ringAreas) EXPECT_TRUE(HasRingOfArea(engine, ringArea)) << int(c.op) << " " << ringArea;
    EXPECT_TRUE(AllRingsClosed(engine));
    EXPECT_EQ(geos.Invalid(engine), "") << int(c.op);
  }
  // GEOS reads the sample as the engine does: A is 8927.5 (outer 9077.5 less
  // its hole of 150).
  EXPECT_NEAR(geos.Area(TOp::Union, a, a).value_or(-1), 8927.5, 1e-9);
}

TEST(OverlaySamples, UnionLeavesBEmptySoASecondUnionFails) {
  TCrossPolyPolygonM engine;
  Load(engine, SampleA(), SampleB());
  int32_t code = -1;
  ASSERT_TRUE(engine.Union(code));
  EXPECT_EQ(engine.OperandB().VertexCount(), 0);
  EXPECT_EQ(engine.OperandA().RingCount(), 3) << "A keeps the holes of the union";
  EXPECT_FALSE(engine.Union(code));
  EXPECT_EQ(code, OverlayCloseFailed);
  EXPECT_FALSE(engine.Intersection(code));
  EXPECT_EQ(code, 11);
}

// ---- Failures -----------------------------------------------------------------

TEST(OverlayFailures, EachCodeHasItsCause) {
  int32_t code = 0;
  {
    TCrossPolyPolygonM engine;  // no operands
    EXPECT_FALSE(engine.Difference(code));
    EXPECT_EQ(code, 11);
    EXPECT_FALSE(engine.WalkUnion(code));
    EXPECT_EQ(code, OverlayNoVertex);
    EXPECT_FALSE(engine.TagVertices());
    int32_t count = 5;
    EXPECT_FALSE(engine.InsertCrossings(count));
    EXPECT_EQ(count, 0);
  }
  {
    TCrossPolyPolygonM engine;
    const TSample one{{{1, 1}}, {1}};
    Load(engine, one, Square(0, 10));
    EXPECT_FALSE(engine.Union(code));
    EXPECT_EQ(code, OverlayDedupFailed);
  }
  {
    TCrossPolyPolygonM engine;  // both on one horizontal line
    const TSample line{{{0, 5}, {10, 5}, {20, 5}}, {3}};
    const TSample other{{{5, 5}, {15, 5}, {30, 5}}, {3}};
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      Load(engine, line, other);
      EXPECT_FALSE(Apply(engine, op, code));
      EXPECT_EQ(code, OverlayCrossingFailed);
    }
  }
  {
    // The same square started at another vertex shares every edge: its
    // union is the square, not a failure.
    TCrossPolyPolygonM engine;
    const TSample turned{{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, {4}};
    Load(engine, Square(0, 10), turned);
    EXPECT_TRUE(engine.Union(code));
    EXPECT_EQ(ResultArea(engine), 100);
  }
  EXPECT_FALSE(TCrossPolyPolygonM().SetA(Square(0, 1).points.data(), Square(0, 1).sizes.data(), 0));
}

// Rings whose points are all equal shrink to one vertex in the first
// duplicate removal, which still succeeds; without edges they have no
// crossing, and the later steps find too few vertices.
TEST(OverlayFailures, RingsOfOneRepeatedPointReachTheLaterCodes) {
  const TSample dot{{{1, 1}, {1, 1}, {1, 1}}, {3}};
  const TSample twoDots{{{1, 1}, {1, 1}, {5, 5}, {5, 5}}, {2, 2}};
  struct Case {
    TSample a, b;
    TOp op;
    int32_t code;
  };
  for (const Case& c : {Case{dot, Square(0, 10), TOp::Difference, OverlayRededupFailed},
                        Case{twoDots, Square(0, 10), TOp::Difference, OverlayTagFailed},
                        Case{dot, SquareWithHole(0, 10, 2, 4), TOp::Intersection, OverlayTagFailed}}) {
    TCrossPolyPolygonM engine;
    Load(engine, c.a, c.b);
    int32_t code = -1;
    EXPECT_FALSE(Apply(engine, c.op, code));
    EXPECT_EQ(code, c.code);
  }
}

TEST(OverlayFailures, SplitOuterRingsNeedsAnOuterRing) {
  TCrossPolyPolygonM engine;
  cArrAttrMetric list;
  TAttrMetric poly;
  EXPECT_FALSE(engine.SplitOuterRings(poly, list));
  // Two equal rings lie each on the other: neither is an outer ring.
  const TSample twice{{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 0}, {10, 10}}, {3, 3}};
  ASSERT_TRUE(poly.LoadPoints(twice.points.data(), twice.sizes.data(), 2));
  EXPECT_FALSE(engine.SplitOuterRings(poly, list));
  // Two islands, each with a hole, and a ring in neither.
  const TSample islands{{{0, 0}, {10, 0}, {10, 10}, {0, 10},          //
                         {2, 2}, {4, 2}, {4, 4},                       //
                         {20, 0}, {30, 0}, {30, 10}, {20, 10},        //
                         {22, 2}, {24, 2}, {24, 4}},
                        {4, 3, 4, 3}};
  ASSERT_TRUE(poly.LoadPoints(islands.points.data(), islands.sizes.data(), 4));
  ASSERT_TRUE(engine.SplitOuterRings(poly, list));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1)->Vertices()[0].x, 20) << "outer rings in descending ring order";
  EXPECT_EQ(list.GetItem(1)->RingCount(), 2);
  EXPECT_EQ(list.GetItem(1)->RingVertices(2)[0].x, 22);
  EXPECT_EQ(list.GetItem(2)->RingCount(), 2);
  EXPECT_EQ(poly.RingCount(), 2) << "the holes stay";
  // Rings that start on another ring: a kite touching the square from
  // outside is a polygon of its own, a triangle touching it from inside a hole.
  const TSample touching{{{0, 0}, {10, 0}, {10, 10}, {0, 10},           //
                          {10, 10}, {15, 12}, {20, 20}, {12, 15},       //
                          {0, 5}, {5, 4}, {5, 6}},
                         {4, 4, 3}};
  ASSERT_TRUE(poly.LoadPoints(touching.points.data(), touching.sizes.data(), 3));
  ASSERT_TRUE(engine.SplitOuterRings(poly, list));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1)->Vertices()[1].x, 15);
  EXPECT_EQ(list.GetItem(1)->RingCount(), 1);
  EXPECT_EQ(list.GetItem(2)->RingCount(), 2);
  EXPECT_EQ(list.GetItem(2)->RingVertices(2)[1].x, 5);
}

// ---- Operands whose edges do not meet --------------------------------------------

struct TContainmentCase {
  const char* name;
  TSample a, b;
  TOp op;
  std::vector<int32_t> ringCounts;
  double area;
};

TEST(OverlayWithoutCrossings, ContainedOperandsRespectHoles) {
  const TSample big = Square(0, 100);
  const TSample small = Square(30, 70);
  const TSample bigHoleInSmall = SquareWithHole(0, 100, 40, 60);
  const TSample bigHoleOutside = SquareWithHole(0, 100, 80, 90);
  const TSample smallHoleAroundBigHole = SquareWithHole(30, 70, 35, 65);
  for (const TContainmentCase& c : {
           TContainmentCase{"plain B in A", big, small, TOp::Union, {1}, 10000},
           TContainmentCase{"plain A in B", small, big, TOp::Union, {1}, 10000},
           TContainmentCase{"plain B in A", big, small, TOp::Intersection, {1}, 1600},
           TContainmentCase{"plain A in B", small, big, TOp::Intersection, {1}, 1600},
           TContainmentCase{"plain B in A", big, small, TOp::Difference, {2}, 8400},
           TContainmentCase{"plain A in B", small, big, TOp::Difference, {}, 0},
           TContainmentCase{"hole covered", bigHoleInSmall, small, TOp::Union, {1}, 10000},
           TContainmentCase{"hole covered, mirrored", small, bigHoleInSmall, TOp::Union, {1}, 10000},
           TContainmentCase{"hole inside", bigHoleInSmall, small, TOp::Intersection, {2}, 1200},
           TContainmentCase{"hole inside, mirrored", small, bigHoleInSmall, TOp::Intersection, {2}, 1200},
           TContainmentCase{"hole elsewhere", bigHoleOutside, small, TOp::Union, {2}, 9900},
           TContainmentCase{"hole elsewhere, mirrored", small, bigHoleOutside, TOp::Union, {2}, 9900},
           TContainmentCase{"hole elsewhere", bigHoleOutside, small, TOp::Intersection, {1}, 1600},
           TContainmentCase{"hole elsewhere, mirrored", small, bigHoleOutside, TOp::Intersection, {1}, 1600},
           TContainmentCase{"holes nested", bigHoleInSmall, smallHoleAroundBigHole, TOp::Union, {2}, 9600},
           TContainmentCase{"holes nested, mirrored", smallHoleAroundBigHole, bigHoleInSmall, TOp::Union, {2}, 9600},
           TContainmentCase{"holes nested", bigHoleInSmall, smallHoleAroundBigHole, TOp::Intersection, {2}, 700},
           TContainmentCase{"holes nested, mirrored", smallHoleAroundBigHole, bigHoleInSmall, TOp::Intersection, {2},
                            700},
           TContainmentCase{"apart", Square(0, 10), Square(20, 30), TOp::Union, {1, 1}, 200},
           TContainmentCase{"apart", Square(0, 10), Square(20, 30), TOp::Intersection, {}, 0},
           TContainmentCase{"B in A's hole", bigHoleInSmall, Square(45, 55), TOp::Union, {1, 2}, 9700},
           TContainmentCase{"B in A's hole", bigHoleInSmall, Square(45, 55), TOp::Intersection, {}, 0},
       }) {
    TCrossPolyPolygonM engine;
    Load(engine, c.a, c.b);
    int32_t code = -1;
    ASSERT_TRUE(Apply(engine, c.op, code)) << c.name << " " << int(c.op);
    EXPECT_EQ(RingCounts(engine), c.ringCounts) << c.name << " " << int(c.op);
    EXPECT_NEAR(ResultArea(engine), c.area, 1e-9) << c.name << " " << int(c.op);
    EXPECT_NEAR(TGeosOverlay().Area(c.op, c.a, c.b).value_or(-1), c.area, 1e-9) << c.name;
    EXPECT_EQ(TGeosOverlay().Invalid(engine), "") << c.name << " " << int(c.op);
    EXPECT_TRUE(AllRingsClosed(engine)) << c.name;
  }
}

// ---- Operands that touch at a vertex -----------------------------------------------

TEST(OverlayTouching, AVertexWhereTheOperandsTouchIsNoCrossing) {
  const TSample square = Square(0, 10);
  const TSample kite{{{10, 10}, {15, 12}, {20, 20}, {12, 15}}, {4}};  // area 30, touching (10, 10)
  struct Case {
    TSample a, b;
    TOp op;
    std::vector<int32_t> ringCounts;
    double area;
  };
  for (const Case& c : {Case{square, kite, TOp::Union, {1, 1}, 130}, Case{kite, square, TOp::Union, {1, 1}, 130},
                        Case{square, kite, TOp::Difference, {1}, 100}, Case{kite, square, TOp::Difference, {1}, 30},
                        Case{square, kite, TOp::Intersection, {}, 0}}) {
    TCrossPolyPolygonM engine;
    Load(engine, c.a, c.b);
    int32_t code = -1;
    ASSERT_TRUE(Apply(engine, c.op, code));
    EXPECT_EQ(RingCounts(engine), c.ringCounts) << int(c.op);
    EXPECT_NEAR(ResultArea(engine), c.area, 1e-9) << int(c.op);
  }
  // The tags behind it, as the difference leaves them: the touching vertex is
  // linked first, then loses its link and counts as outside, since both of its
  // edges run outside the other operand.
  TCrossPolyPolygonM engine;
  Load(engine, square, kite);
  int32_t code = -1;
  ASSERT_TRUE(engine.Difference(code));
  const TAttrMetric& a = engine.OperandA();
  const auto corner = std::find_if(a.Vertices(), a.Vertices() + a.VertexCount(),
                                   [](const TAttrVertex& v) { return v.x == 10 && v.y == 10; });
  ASSERT_NE(corner, a.Vertices() + a.VertexCount());
  EXPECT_EQ(corner->link, 0);
  EXPECT_EQ(corner->inside, 0);
  EXPECT_EQ(a.VertexCount(), 4) << "the crossing found on the vertex is removed as a duplicate";
}

// Results hold only real rings: a hole of no area goes, and a polygon whose
// outer ring has no area goes with its holes. Here the union of operands
// apart from each other hands out both as they are, but for those rings.
TEST(OverlayResults, RingsWithoutAreaAreDropped) {
  const TSample flatWithHole{{{0, 0}, {4, 0}, {8, 0}, {1, 1}, {2, 1}, {2, 2}}, {3, 3}};
  const TSample squareWithFlatHole{{{20, 20}, {30, 20}, {30, 30}, {20, 30}, {22, 22}, {24, 24}, {26, 26}}, {4, 3}};
  TCrossPolyPolygonM engine;
  Load(engine, flatWithHole, squareWithFlatHole);
  int32_t code = -1;
  ASSERT_TRUE(engine.Union(code));
  ASSERT_EQ(engine.Results().Count(), 1);
  EXPECT_EQ(engine.Results().GetItem(1)->RingCount(), 1);
  EXPECT_EQ(ResultArea(engine), 100);
}

// ---- Equal operands, drawing, message pump -------------------------------------------

TEST(OverlayEngine, EqualOperandsGiveAOrNothing) {
  for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    TCrossPolyPolygonM engine;
    Load(engine, Square(0, 10), Closed(Square(0, 10)));
    int32_t code = -1;
    ASSERT_TRUE(Apply(engine, op, code));
    EXPECT_EQ(RingCounts(engine), op == TOp::Difference ? std::vector<int32_t>{} : std::vector<int32_t>{1});
    EXPECT_NEAR(ResultArea(engine), op == TOp::Difference ? 0 : 100, 1e-9);
  }
}

TEST(OverlayEngine, HandsOutDrawingArrays) {
  TCrossPolyPolygonM engine;
  const TDrawData* data = reinterpret_cast<const TDrawData*>(&engine);
  EXPECT_FALSE(engine.GetDrawData(data));
  EXPECT_EQ(data, nullptr);
  Load(engine, SampleA(), SampleB());
  ASSERT_TRUE(engine.ResultsFromBoth());
  ASSERT_TRUE(engine.GetDrawData(data));
  ASSERT_EQ(data->count, 2);
  EXPECT_EQ(data->arrays[0].pointCount, 11);
  EXPECT_EQ(data->arrays[0].ringCount, 2);
  EXPECT_EQ(data->arrays[0].ringSizes[0], 7);
  EXPECT_EQ(data->arrays[1].pointCount, 17);
  EXPECT_EQ(data->arrays[1].points[16].x, 15);
  EXPECT_EQ(data->arrays[1].points[16].y, 115);
  engine.Clear();
  EXPECT_FALSE(engine.GetDrawData(data));
  EXPECT_FALSE(engine.ResultsFromBoth());
}

TEST(OverlayEngine, TheIntersectionWalkPumpsMessagesEveryTenVertices) {
  TCrossPolyPolygonM engine;
  int pumped = 0;
  engine.SetMessagePump([&pumped] { ++pumped; });
  Load(engine, SampleA(), SampleB());
  int32_t code = -1;
  ASSERT_TRUE(engine.Intersection(code));
  EXPECT_GE(pumped, 4) << "at least once per traced ring";
  const int before = pumped;
  Load(engine, SampleA(), SampleB());
  ASSERT_TRUE(engine.Union(code));
  EXPECT_EQ(pumped, before) << "only the intersection walk pumps";
}

#ifndef NDEBUG
TEST(OverlayEngineDeathTest, RefusesToBeReenteredFromTheMessagePump) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TCrossPolyPolygonM engine;
        engine.SetMessagePump([&engine] {
          int32_t inner = 0;
          engine.Union(inner);
        });
        Load(engine, SampleA(), SampleB());
        int32_t code = 0;
        engine.Intersection(code);
      },
      "must not call back");
}
#endif

}  // namespace
