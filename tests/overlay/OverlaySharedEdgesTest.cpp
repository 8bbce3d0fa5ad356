// Operands that touch: shared edges and pieces of edges, vertices on the
// other operand's edges or vertices, equal rings written from another start
// or the other way round. GEOS is the oracle for the areas.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "overlay/PieceWalk.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

namespace {

TSample Rect(double x0, double y0, double x1, double y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {4}}; }

// A rectangle with a rectangular hole, the hole given as x0, y0, x1, y1.
TSample RectWithHole(double x0, double y0, double x1, double y1, const std::vector<double>& hole) {
  TSample sample = Rect(x0, y0, x1, y1);
  const TSample inner = Rect(hole[0], hole[1], hole[2], hole[3]);
  sample.points.insert(sample.points.end(), inner.points.begin(), inner.points.end());
  sample.sizes.push_back(4);
  return sample;
}

// The same ring started at vertex `start`, reversed when asked.
TSample Rotated(const TSample& ring, size_t start, bool reversed) {
  TSample turned{{}, ring.sizes};
  const size_t n = ring.points.size();
  for (size_t i = 0; i < n; ++i) turned.points.push_back(ring.points[reversed ? (start + n - i) % n : (start + i) % n]);
  return turned;
}

// A comb of `teeth` teeth of width 0.5 at every whole x from 0, standing
// from y 1 to `height` on a spine from y 0 to 1; transposed, x and y swap.
TSample Comb(int teeth, double height, bool transposed) {
  std::vector<TDoublePoint> points{{0, 0}, {double(teeth), 0}, {double(teeth), 1}};
  for (int i = teeth - 1; i >= 0; --i) {
    for (TDoublePoint p : {TDoublePoint{i + 0.5, 1}, {i + 0.5, height}, {double(i), height}, {double(i), 1}})
      points.push_back(p);
  }
  points.pop_back();  // the first tooth's outer edge runs on down to (0, 0)
  if (transposed)
    for (TDoublePoint& p : points) std::swap(p.x, p.y);
  return {points, {int32_t(points.size())}};
}

TSample Shifted(const TSample& sample, double dx, double dy) {
  TSample shifted = sample;
  for (TDoublePoint& p : shifted.points) p = {p.x + dx, p.y + dy};
  return shifted;
}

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

struct TCase {
  const char* name;
  TSample a;
  TSample b;
};

std::vector<TCase> TouchingCases() {
  const TSample square = Rect(0, 0, 10, 10);
  const TSample small = Rect(0, 0, 2, 2);
  return {
      {"strips sharing a collinear stretch", Rect(0, 0, 10, 2), Rect(0, 1, 10, 3)},
      {"square inside sharing a corner", square, Rect(0, 0, 4, 4)},
      {"square inside touching an edge", square, Rect(0, 2, 4, 4)},
      {"square around one that shares its corner", Rect(0, 0, 4, 4), square},
      {"squares touching at a corner", small, Rect(2, 2, 4, 4)},
      {"adjacent squares", small, Rect(2, 0, 4, 2)},
      {"squares sharing part of an edge", small, Rect(2, 1, 4, 3)},
      {"equal rings from another start", square, Rotated(square, 2, false)},
      {"equal rings reversed", square, Rotated(square, 1, true)},
      {"a hole covered exactly", RectWithHole(0, 0, 10, 10, {3, 3, 7, 7}), Rect(3, 3, 7, 7)},
      {"a hole filled by a larger square", RectWithHole(0, 0, 10, 10, {3, 3, 7, 7}), Rect(2, 2, 8, 8)},
      {"holed squares sharing edges", RectWithHole(0, 0, 10, 10, {2, 2, 4, 4}),
       RectWithHole(4, 0, 14, 10, {6, 6, 8, 8})},
      {"collinear runs on both operands", {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 3}, {0, 3}}, {6}},
       {{{1, 0}, {3, 0}, {5, 0}, {5, 2}, {1, 2}}, {5}}},
      {"collinear runs on both sides of the edge", {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 3}, {0, 3}}, {6}},
       {{{1, 0}, {3, 0}, {5, 0}, {5, -2}, {1, -2}}, {5}}},
      {"a triangle touching the inside of an edge", square, {{{5, 0}, {7, 3}, {3, 3}}, {3}}},
      {"a vertex on an edge from outside", square, {{{5, 10}, {8, 14}, {2, 14}}, {3}}},
      {"a shift of 1e-12", small, Shifted(small, 1e-12, 0)},
      {"a comb against its transpose", Comb(200, 20.5, false), Comb(200, 20.5, true)},
  };
}

// Each case through union, intersection and difference: the area is GEOS's
// and no result ring is shorter than three points.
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

// The labels of the strips' pieces once the crossing step has split them:
// A's ring (0,0) (10,0) (10,1) (10,2) (0,2) (0,1); B's (0,1) (10,1) (10,2)
// (10,3) (0,3) (0,2). Both run counter-clockwise, so the pieces on x = 0
// and x = 10 that they share have both interiors on their left; A's top
// runs inside B, B's bottom inside A.
TEST(OverlaySharedEdges, PiecesAreLabelledBySides) {
  TAttrMetric a;
  TAttrMetric b;
  const TSample sa{{{0, 0}, {10, 0}, {10, 1}, {10, 2}, {0, 2}, {0, 1}}, {6}};
  const TSample sb{{{0, 1}, {10, 1}, {10, 2}, {10, 3}, {0, 3}, {0, 2}}, {6}};
  a.LoadPoints(sa.points.data(), sa.sizes.data(), 1);
  b.LoadPoints(sb.points.data(), sb.sizes.data(), 1);
  TPieceWalk walk;
  walk.Label(a, b, [&](int32_t op, double x, double y) { return PointInPolyPolygon(op == 1 ? a : b, x, y); });
  using K = TPieceKind;
  const std::vector<K> wantA{K::Outside, K::Outside, K::SameSide, K::Inside, K::SameSide, K::Outside};
  const std::vector<K> wantB{K::Inside, K::SameSide, K::Outside, K::Outside, K::Outside, K::SameSide};
  for (int32_t g = 1; g <= 6; ++g) {
    EXPECT_EQ(walk.Kind(1, g), wantA[size_t(g - 1)]) << "A piece " << g;
    EXPECT_EQ(walk.Kind(2, g), wantB[size_t(g - 1)]) << "B piece " << g;
  }
  // The union keeps A's outside pieces and the shared piece on the same side
  // once, then B's outside pieces: one ring of area 30.
  const auto rings = walk.Trace(TOverlayOp::Union);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(TwiceSignedArea(rings[0].data(), int32_t(rings[0].size())), 60);
}

// A star of n vertices around (cx, cy) of radius about r, snapped to the
// integer grid: shared vertices, collinear runs and vertices on edges.
TSample GridStar(std::mt19937& random, int n, double cx, double cy, double r) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double spacing = 2 * std::numbers::pi / n;
  TSample star;
  for (int i = 0; i < n; ++i) {
    const double angle = spacing * (i + 0.05 + 0.9 * unit(random));
    const double radius = r * (0.7 + 0.6 * unit(random));
    const TDoublePoint p{std::round(cx + radius * std::cos(angle)), std::round(cy + radius * std::sin(angle))};
    if (star.points.empty() || p.x != star.points.back().x || p.y != star.points.back().y) star.points.push_back(p);
  }
  star.sizes.push_back(int32_t(star.points.size()));
  return star;
}

// Stars of 10 to 40 vertices snapped to the integer grid (fixed seed), every
// third A with a snapped star hole: every pair that GEOS judges valid gets
// GEOS's area in all three operations.
TEST(OverlaySharedEdges, GridSnappedStarsAgreeWithGeos) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> vertices(10, 40);
  std::uniform_int_distribution<int> offset(-4, 4);
  const TGeosOverlay geos;
  int checked = 0;
  int failures = 0;
  for (int pair = 0; pair < 600 && failures < 10; ++pair) {
    const double r = 4 + pair % 9;
    TSample a = GridStar(random, vertices(random), 0, 0, r);
    if (pair % 3 == 0) {  // a hole that B's edges may share or touch
      const TSample hole = GridStar(random, vertices(random) / 2, 1, 0, r / 3);
      a.points.insert(a.points.end(), hole.points.begin(), hole.points.end());
      a.sizes.push_back(hole.sizes[0]);
    }
    const TSample b = GridStar(random, vertices(random), offset(random), offset(random), r);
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
      if (!done || !CloseTo(ResultArea(engine), *want) || !shortRing.empty()) {
        ADD_FAILURE() << "pair " << pair << " " << Name(op) << ": answers " << done << "/" << code
                      << std::setprecision(17) << ", area " << ResultArea(engine) << ", GEOS " << *want << " "
                      << shortRing;
        ++failures;
      }
    }
  }
  std::cout << checked << " grid-snapped results checked against GEOS\n";
  EXPECT_GE(checked, 1000);
}

}  // namespace
