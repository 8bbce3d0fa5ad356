#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "overlay/Geometry.h"
#include "tests/overlay/ReferenceOverlay.h"
#include "tests/overlay/Samples.h"

namespace {

std::vector<TAttrVertex> Ring(std::initializer_list<TDoublePoint> points) {
  std::vector<TAttrVertex> ring;
  for (const TDoublePoint& p : points) ring.push_back(TAttrVertex{p.x, p.y, 0, 0, 0});
  return ring;
}

TEST(Angles, PolarAngleAndAngleDiffFollowTheirTables) {
  struct Polar {
    double dx, dy, angle;
  };
  for (const Polar c : {Polar{0, 0, -1}, Polar{0, 5, 90}, Polar{0, -5, 270}, Polar{-1, 0, 180}, Polar{1, -1, 315},
                        Polar{1, 1, 45}, Polar{-1, -1, 225}, Polar{3, 0, 0}})
    EXPECT_DOUBLE_EQ(PolarAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  struct Diff {
    double from, to, diff;
  };
  for (const Diff c : {Diff{350, 10, 20}, Diff{10, 350, -20}, Diff{0, 180, 180}, Diff{180, 0, 180},
                       Diff{-1, 45, 180}, Diff{45, -1, 180}, Diff{90, 45, -45}})
    EXPECT_EQ(AngleDiff(c.from, c.to), c.diff) << c.from << "->" << c.to;
}

// A square 0..10 with a hole 4..6, as a poly-polygon.
void LoadSquareWithHole(TAttrMetric& poly) {
  const TDoublePoint points[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {4, 4}, {6, 4}, {6, 6}, {4, 6}};
  const int32_t sizes[] = {4, 4};
  ASSERT_TRUE(poly.LoadPoints(points, sizes, 2));
}

TEST(PointInRing, DecidesVerticesEdgesAndPointsLevelWithAVertex) {
  const auto square = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const auto* ring = square.data();
  struct Case {
    double x, y;
    RingPosition ray, full;
  };
  for (const Case c : {
           Case{5, 5, RingInside, RingInside},
           Case{15, 5, RingOutside, RingOutside},
           Case{-5, 5, RingOutside, RingOutside},
           Case{10, 5, RingUndecided, RingOnBoundary},   // middle of a vertical edge
           Case{5, 0, RingUndecided, RingOnBoundary},    // middle of a horizontal edge
           Case{10, 10, RingUndecided, RingOnBoundary},  // a vertex
           Case{-5, 0, RingUndecided, RingOutside},      // level with the edge y = 0, left of it
           Case{5, 10.5, RingOutside, RingOutside},
       }) {
    EXPECT_EQ(PointInRingByRay(ring, 4, c.x, c.y), c.ray) << c.x << "," << c.y;
    EXPECT_EQ(PointInRing(ring, 4, c.x, c.y), c.full) << c.x << "," << c.y;
    EXPECT_EQ(PointInOrOnRing(ring, 4, c.x, c.y), c.full >= 0) << c.x << "," << c.y;
  }
  // Level with the apex (5, 10) of a diamond whose edge reaches right of the point.
  const auto diamond = Ring({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
  EXPECT_EQ(PointInRingByRay(diamond.data(), 4, 2, 10), RingUndecided);
  EXPECT_EQ(PointInRing(diamond.data(), 4, 2, 10), RingOutside);
  EXPECT_EQ(PointInRingByRay(diamond.data(), 4, 2, 5), RingUndecided);  // level with the vertex (10, 5)
  EXPECT_EQ(PointInRing(diamond.data(), 4, 2, 5), RingInside);
  EXPECT_EQ(PointInRingByAngle(diamond.data(), 4, 5, 5), RingInside);
  EXPECT_EQ(PointInRingByAngle(diamond.data(), 4, 20, 5), RingOutside);
  EXPECT_EQ(PointInRing(ring, 0, 5, 5), RingOutside);
  // A closed ring's zero-length edge does not disturb the tests.
  const auto closed = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  EXPECT_EQ(PointInRing(closed.data(), 5, 5, 5), RingInside);
  EXPECT_EQ(PointInRing(closed.data(), 5, 0, 0), RingOnBoundary);
}

TEST(PointInPolyPolygon, HolesExcludeTheirInsideAndKeepTheirBoundary) {
  TAttrMetric poly;
  LoadSquareWithHole(poly);
  struct Case {
    double x, y;
    RingPosition answer;
  };
  for (const Case c : {Case{2, 2, RingInside}, Case{5, 5, RingOutside}, Case{4, 5, RingOnBoundary},
                       Case{6, 6, RingOnBoundary}, Case{0, 5, RingOnBoundary}, Case{11, 5, RingOutside}})
    EXPECT_EQ(PointInPolyPolygon(poly, c.x, c.y), c.answer) << c.x << "," << c.y;
  EXPECT_EQ(PointInPolyPolygon(TAttrMetric(), 0, 0), RingOutside);
}

TEST(Segments, CrossingsSharedEndsAndCollinearOverlaps) {
  TDoublePoint at{-1, -1};
  EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}));
  EXPECT_TRUE(SegmentIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, at));
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 5);
  EXPECT_FALSE(SegmentsIntersect({0, 0}, {4, 4}, {0, 10}, {10, 0}));
  EXPECT_FALSE(SegmentIntersection({0, 0}, {4, 4}, {0, 10}, {10, 0}, at));
  EXPECT_EQ(at.x, 0);
  // Collinear overlapping segments meet only through an exactly shared end.
  EXPECT_FALSE(SegmentsIntersect({0, 0}, {10, 0}, {5, 0}, {15, 0}));
  EXPECT_FALSE(SegmentIntersection({0, 0}, {10, 0}, {5, 0}, {15, 0}, at));
  EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 0}, {10, 0}, {15, 0}));
  EXPECT_TRUE(SegmentIntersection({0, 0}, {10, 0}, {15, 0}, {10, 0}, at));
  EXPECT_EQ(at.x, 10);
  EXPECT_TRUE(SegmentIntersection({3, 3}, {10, 0}, {3, 3}, {15, 7}, at));
  EXPECT_EQ(at.x, 3);
  // A T-junction: one segment ends on the other.
  EXPECT_TRUE(SegmentIntersection({0, 0}, {10, 0}, {4, 5}, {4, 0}, at));
  EXPECT_EQ(at.x, 4);
  EXPECT_EQ(at.y, 0);
  EXPECT_TRUE(SegmentBoxesOverlap({0, 0}, {10, 0}, {10, 0}, {20, 5}));
  EXPECT_TRUE(SegmentBoxesOverlap({0, 10}, {10, 0}, {5, 5}, {6, 6}));
  EXPECT_FALSE(SegmentBoxesOverlap({0, 0}, {10, 0}, {10.5, 0}, {20, 5}));
  EXPECT_FALSE(SegmentBoxesOverlap({0, 0}, {10, 1}, {0, 2}, {10, 3}));
}

TEST(ClassifyPoint, AnswersAllSevenPositions) {
  struct Case {
    double px, py;
    PointPosition answer;
  };
  // Against A(0, 0) -> B(10, 0).
  for (const Case c : {Case{5, 1, PointLeft}, Case{5, -1, PointRight}, Case{12, 0, PointBeyond},
                       Case{-2, 0, PointBehind}, Case{5, 0, PointBetween}, Case{0, 0, PointAtStart},
                       Case{10, 0, PointAtEnd}})
    EXPECT_EQ(ClassifyPoint(c.px, c.py, 0, 0, 10, 0), c.answer) << c.px << "," << c.py;
  EXPECT_EQ(ClassifyPoint(3, 3, 0, 0, 10, 10), PointBetween);
  EXPECT_EQ(ClassifyPoint(-1, -1, 0, 0, 10, 10), PointBehind);
  EXPECT_EQ(ClassifyPoint(5, 5, 1, 1, 1, 1), PointBeyond);  // a segment of length 0
  EXPECT_TRUE(OnClosedSegment(PointAtEnd));
  EXPECT_FALSE(OnClosedSegment(PointBehind));
}

// Rings whose y-range cannot be cut into bands: a few subnormals high (the
// bands per unit of y overflow) or wider than the largest double (they
// vanish). The locator answers them with the plain test.
const TSample ThinStrip{{{0, 0}, {10, 0}, {10, 5e-324}, {0, 5e-324}}, {4}};
const TSample TallStrip{{{-1, -1e308}, {1, -1e308}, {1, 1e308}, {-1, 1e308}}, {4}};

TEST(PointLocator, RingsWithoutBandsAreAnsweredByThePlainTest) {
  struct Case {
    const TSample* sample;
    double x, y;
    RingPosition answer;
  };
  for (const Case c : {Case{&ThinStrip, 5, 0, RingOnBoundary}, Case{&ThinStrip, 5, 5e-324, RingOnBoundary},
                       Case{&ThinStrip, 5, 1, RingOutside}, Case{&ThinStrip, 11, 0, RingOutside},
                       Case{&ThinStrip, 5, -1e-300, RingOutside}, Case{&TallStrip, 0, 0, RingInside},
                       Case{&TallStrip, 0, 1e308, RingOnBoundary}, Case{&TallStrip, -0.5, -1e308, RingOnBoundary},
                       Case{&TallStrip, 2, 0, RingOutside}, Case{&TallStrip, 0, -1.5e308, RingOutside}}) {
    TAttrMetric poly;
    ASSERT_TRUE(poly.LoadPoints(c.sample->points.data(), c.sample->sizes.data(), c.sample->RingCount()));
    TPointLocator locator;
    locator.Build(poly);
    EXPECT_EQ(locator.Locate(c.x, c.y), c.answer) << c.x << "," << c.y;
    EXPECT_EQ(PointInPolyPolygon(poly, c.x, c.y), c.answer) << c.x << "," << c.y;
  }
}

// A region under a wiggly boundary of 2,000 vertices running along x, with a
// hole, and the same turned by 90 degrees: the bands along y list nearly
// the whole boundary near it, so the locator turns its ray there. Points at
// random near the boundary and its vertices are answered as the plain test
// answers them. (A point off an edge by a rounding, as most midpoints of
// slanted edges are, may be answered otherwise: either answer is a rounding.)
TEST(PointLocator, ABoundaryAlongXIsAnsweredAsThePlainTestAnswers) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> wiggle(-1, 1);
  TSample region;
  for (int i = 0; i < 2000; ++i) region.points.push_back({double(i), wiggle(random)});
  region.points.push_back({1999, -50});
  region.points.push_back({0, -50});
  region.sizes.push_back(int32_t(region.points.size()));
  for (const TDoublePoint p : {TDoublePoint{100, -10}, {200, -10}, {200, -20}}) region.points.push_back(p);
  region.sizes.push_back(3);
  for (const bool turned : {false, true}) {
    TSample sample = region;
    if (turned)
      for (TDoublePoint& p : sample.points) p = {-p.y, p.x};
    TAttrMetric poly;
    ASSERT_TRUE(poly.LoadPoints(sample.points.data(), sample.sizes.data(), sample.RingCount()));
    TPointLocator locator;
    locator.Build(poly);
    std::vector<TDoublePoint> probes;
    std::uniform_real_distribution<double> along(-10, 2010);
    std::uniform_real_distribution<double> across(-60, 3);
    for (int i = 0; i < 3000; ++i) probes.push_back({along(random), i % 2 == 0 ? wiggle(random) : across(random)});
    for (int i = 0; i < 2000; ++i) probes.push_back(region.points[size_t(i)]);
    int differing = 0;
    for (TDoublePoint p : probes) {
      if (turned) p = {-p.y, p.x};
      if (locator.Locate(p.x, p.y) != PointInPolyPolygon(poly, p.x, p.y) && ++differing <= 5)
        ADD_FAILURE() << (turned ? "turned, " : "") << p.x << "," << p.y;
    }
  }
}

// What an operation leaves: its answer, code and the result rings' points.
struct TOutcome {
  bool done;
  int32_t code;
  std::vector<std::vector<std::pair<double, double>>> rings;
  bool operator==(const TOutcome&) const = default;
};

using TOperation = bool (TCrossPolyPolygonM::*)(int32_t&);

TOutcome Overlay(TCrossPolyPolygonM& engine, const TSample& a, const TSample& b, TOperation operation) {
  TOutcome outcome{};
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  outcome.done = (engine.*operation)(outcome.code);
  for (int32_t r = 1; r <= engine.Results().Count(); ++r) {
    const TAttrMetric& result = *engine.Results().GetItem(r);
    const TAttrVertex* v = result.Vertices();
    for (int32_t k = 1; k <= result.RingCount(); ++k) {
      outcome.rings.emplace_back();
      for (int32_t i = 0; i < result.RingSize(k); ++i, ++v) outcome.rings.back().emplace_back(v->x, v->y);
    }
  }
  return outcome;
}

std::ostream& operator<<(std::ostream& out, const TOutcome& o) {
  out << o.done << "/" << o.code;
  for (const auto& ring : o.rings) {
    out << " [";
    for (const auto& [x, y] : ring) out << " (" << x << "," << y << ")";
    out << " ]";
  }
  return out;
}

// The engine answers as it does with the plain test. The crossing finder
// refuses a box of infinite area, so operands as tall as the tall strip stop
// there (code 13) or before; the nearly tall one reaches the locators.
TEST(PointLocator, TheEngineOverlaysRingsWithoutBandsAsThePlainTestDoes) {
  const TSample crossing{{{2, -1}, {8, -1}, {8, 1}, {2, 1}}, {4}};
  const TSample within{{{-0.5, -2}, {0.5, -2}, {0.5, 2}, {-0.5, 2}}, {4}};
  const TSample across{{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {4}};
  // As tall as the crossing finder's box allows (its area stays finite),
  // with a square over its top edge.
  const TSample nearlyTall{{{-0.5, -8e307}, {0.5, -8e307}, {0.5, 8e307}, {-0.5, 8e307}}, {4}};
  const TSample overTop{{{-0.25, 7e307}, {0.25, 7e307}, {0.25, 9e307}, {-0.25, 9e307}}, {4}};
  for (const auto& [a, b] : {std::pair(&ThinStrip, &crossing), std::pair(&crossing, &ThinStrip),
                             std::pair(&TallStrip, &within), std::pair(&TallStrip, &across),
                             std::pair(&across, &TallStrip), std::pair(&nearlyTall, &overTop),
                             std::pair(&overTop, &nearlyTall)}) {
    for (const TOperation operation :
         {&TCrossPolyPolygonM::Union, &TCrossPolyPolygonM::Intersection, &TCrossPolyPolygonM::Difference}) {
      TCrossPolyPolygonM engine;
      TReferenceOverlay reference;
      const TOutcome got = Overlay(engine, *a, *b, operation);
      const TOutcome want = Overlay(reference, *a, *b, operation);
      EXPECT_EQ(got, want);
      EXPECT_TRUE(got.done || a == &TallStrip || b == &TallStrip) << got;
    }
  }
}

}  // namespace

namespace {

// Twice the signed area, counter-clockwise positive, and which rings count
// as real: three distinct points that enclose an area.
TEST(Rings, SignedAreaAndRealRings) {
  struct Case {
    std::vector<TAttrVertex> ring;
    double twiceArea;
    bool real;
  };
  for (const Case& c : {Case{Ring({{0, 0}, {4, 0}, {4, 3}}), 12, true},
                        Case{Ring({{0, 0}, {4, 3}, {4, 0}}), -12, true},
                        Case{Ring({{0, 0}, {4, 0}, {4, 3}, {0, 0}}), 12, true},    // closed
                        Case{Ring({{0, 0}, {4, 0}, {8, 0}}), 0, false},            // on one line
                        Case{Ring({{1, 1}, {2, 2}, {1, 1}, {2, 2}}), 0, false},    // two points
                        Case{Ring({{1, 1}, {1, 1}, {1, 1}}), 0, false},            // one point
                        Case{Ring({{0, 0}, {2, 0}, {2, 2}, {0, 0}, {0, 0}}), 4, true},
                        Case{Ring({{0, 0}, {2, 0}}), 0, false},
                        Case{Ring({}), 0, false}}) {
    EXPECT_EQ(TwiceSignedArea(c.ring.data(), int32_t(c.ring.size())), c.twiceArea) << c.ring.size();
    EXPECT_EQ(IsRealRing(c.ring.data(), int32_t(c.ring.size())), c.real) << c.ring.size();
  }
}

}  // namespace
