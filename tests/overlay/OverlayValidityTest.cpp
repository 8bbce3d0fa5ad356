// Results that GEOS calls valid where a result ring would pass a point twice:
// holes of A that touch each other or A's outer ring at a point, cut by B.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/OverlayOperands.h"

namespace {

const char* Name(TOp op) {
  return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference";
}

// The square (0, 0)-(10, 10) with the holes (2, 2)-(4, 4) and (4, 4)-(6, 6),
// which touch at (4, 4), and a triangle hole that touches the outer ring
// inside its edge, at (8, 0).
TSample TouchingHoles() {
  TSample holed = RectWithHole(0, 0, 10, 10, {2, 2, 4, 4}, {4, 4, 6, 6});
  for (const TDoublePoint p : {TDoublePoint{7, 1}, {8, 0}, {9, 1}}) holed.points.push_back(p);
  holed.sizes.push_back(3);
  return holed;
}

// B = (3, 3)-(5, 5) meets both touching holes: the intersection is two unit
// squares touching at (4, 4), each a polygon of its own.
TEST(OverlayValidity, TouchingHolesCutByASquare) {
  const TSample a = TouchingHoles();
  const TSample b = Rect(3, 3, 5, 5);
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  ASSERT_TRUE(engine.Intersection(code));
  ASSERT_EQ(engine.Results().Count(), 2);
  for (int32_t i = 1; i <= 2; ++i) {
    const TAttrMetric& square = *engine.Results().GetItem(i);
    EXPECT_EQ(square.RingCount(), 1);
    EXPECT_EQ(square.VertexCount(), 5) << "four corners and the closing one";
    EXPECT_EQ(RingArea(square.Vertices(), square.VertexCount()), 1);
  }
  const TGeosOverlay geos;
  for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    EXPECT_EQ(GeosFault(geos, a, b, op), "") << Name(op);
    EXPECT_EQ(GeosFault(geos, b, a, op), "") << Name(op) << ", mirrored";
  }
}

// Operands whose edges do not meet, nested every way: a holed square against
// a square around it, in its solid part, in its hole, around its hole and
// apart, and holed squares whose holes nest in each other's rings. Each op
// runs both ways round, so both differences are asked.
TEST(OverlayValidity, NestingWithoutCrossings) {
  const TSample holed = RectWithHole(0, 0, 10, 10, {3, 3, 7, 7});
  const std::vector<TCase> cases = {
      {"A inside B", holed, Rect(-5, -5, 15, 15)},
      {"B inside A", holed, Rect(1, 1, 2, 2)},
      {"B inside A's hole", holed, Rect(4, 4, 6, 6)},
      {"A's hole inside B", holed, Rect(2, 2, 8, 8)},
      {"apart", holed, Rect(20, 20, 25, 25)},
      {"holed B inside A's hole", holed, RectWithHole(4, 4, 6.5, 6.5, {5, 5, 6, 6})},
      {"A inside B's hole", holed, RectWithHole(-5, -5, 15, 15, {-2, -2, 12, 12})},
      {"A's hole inside B's hole", holed, RectWithHole(-5, -5, 15, 15, {2, 2, 8, 8})},
      {"B's hole inside A's hole", holed, RectWithHole(2, 2, 8, 8, {4, 4, 6, 6})},
      {"B's hole inside A's solid part", holed, RectWithHole(-5, -5, 15, 15, {1, 1, 2, 2})},
      {"each inside the other's hole", RectWithHole(-5, -5, 15, 15, {4, 4, 6, 6}), holed},
  };
  const TGeosOverlay geos;
  for (const TCase& c : cases) {
    for (const double offset : {0.0, 1e6}) {
      const TSample a = Shifted(c.a, offset, offset);
      const TSample b = Shifted(c.b, offset, offset);
      for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
        EXPECT_EQ(GeosFault(geos, a, b, op), "") << c.name << " at " << offset << ", " << Name(op);
        EXPECT_EQ(GeosFault(geos, b, a, op), "") << c.name << " at " << offset << ", " << Name(op) << ", mirrored";
      }
    }
  }
}

// Rectangles at random, some with corners on the grid of the holes (they
// touch the holes), most in general position, against A and against A
// moved by 1e6.
TEST(OverlayValidity, RandomRectanglesAgainstTouchingHoles) {
  std::mt19937 random(20261218);
  std::uniform_real_distribution<double> corner(-1, 11);
  std::uniform_int_distribution<int> gridCorner(0, 20);
  const TGeosOverlay geos;
  int checked = 0;
  int faults = 0;
  for (int pair = 0; pair < 300 && faults < 10; ++pair) {
    double x[2];
    double y[2];
    for (int i = 0; i < 2; ++i) {
      x[i] = pair % 4 == 0 ? gridCorner(random) * 0.5 : corner(random);
      y[i] = pair % 4 == 0 ? gridCorner(random) * 0.5 : corner(random);
    }
    if (x[0] == x[1] || y[0] == y[1]) continue;
    const double offset = pair % 3 == 0 ? 1e6 : 0;
    const TSample a = Shifted(TouchingHoles(), offset, offset);
    const TSample b = Shifted(Rect(std::min(x[0], x[1]), std::min(y[0], y[1]), std::max(x[0], x[1]), std::max(y[0], y[1])),
                              offset, offset);
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      for (const bool mirrored : {false, true}) {
        ++checked;
        const std::string fault = mirrored ? GeosFault(geos, b, a, op) : GeosFault(geos, a, b, op);
        if (fault.empty()) continue;
        ADD_FAILURE() << "rectangle " << pair << std::setprecision(17) << " (" << x[0] << " " << y[0] << ", " << x[1]
                      << " " << y[1] << "), " << Name(op) << (mirrored ? ", mirrored: " : ": ") << fault;
        ++faults;
      }
    }
  }
  EXPECT_GE(checked, 1700);
}

}  // namespace
