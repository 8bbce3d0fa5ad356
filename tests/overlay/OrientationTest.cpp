// Orient2d answers the exact sign of the determinant for every finite input:
// products that overflow, products in or below the subnormal range, and both
// at once, where a rounded or a scaled estimate answers 0 or the wrong sign.
#include <gtest/gtest.h>

#include <cmath>

#include "overlay/Orientation.h"

namespace {

struct TOrientCase {
  const char* name;
  TDoublePoint a;
  TDoublePoint b;
  TDoublePoint c;
  int want;
};

// Powers of two keep every value exact, so the signs below are worked out by
// hand: for a = 0 the determinant is bx cy - by cx.
const TOrientCase OrientCases[] = {
    // The line y = x through huge points, c just right of it: products
    // overflow, and scaling them down lost c's x.
    {"huge line, tiny point right of it", {-1e200, -1e200}, {1e200, 1e200}, {1e-300, 0}, -1},
    {"huge line, tiny point left of it", {-1e200, -1e200}, {1e200, 1e200}, {0, 1e-300}, 1},
    {"huge line, its own midpoint", {-1e200, -1e200}, {1e200, 1e200}, {0, 0}, 0},
    // 3 2^-540 (2^-539 + 2^-591) - 2^-540 3 2^-539 = 3 2^-1131: every
    // product lies far below the smallest subnormal.
    {"subnormal products, left", {0, 0}, {3 * 0x1p-540, 0x1p-540}, {3 * 0x1p-539, 0x1p-539 + 0x1p-591}, 1},
    {"subnormal products, right", {0, 0}, {3 * 0x1p-540, 0x1p-540}, {3 * 0x1p-539, 0x1p-539 - 0x1p-592}, -1},
    {"subnormal products, on the line", {0, 0}, {3 * 0x1p-540, 0x1p-540}, {3 * 0x1p-539, 0x1p-539}, 0},
    // A subnormal coordinate against the largest: the line from (-2^1020, 0)
    // to (2^1020, 2^-1070) passes 2^-1071 above the origin.
    {"largest and subnormal", {-0x1p1020, 0}, {0x1p1020, 0x1p-1070}, {0, 0}, -1},
    {"largest and subnormal, above", {-0x1p1020, 0}, {0x1p1020, 0x1p-1070}, {0, 0x1p-1070}, 1},
    // Three subnormal points: bx cy - by cx = 2^-2147 - 2^-2146.
    {"subnormal points", {0, 0}, {0x1p-1074, 0x1p-1073}, {0x1p-1073, 0x1p-1073}, -1},
    {"subnormal points, collinear", {0, 0}, {0x1p-1074, 0x1p-1074}, {0x1p-1073, 0x1p-1073}, 0},
};

TEST(Orientation, Orient2dIsExactForEveryFiniteInput) {
  for (const TOrientCase& c : OrientCases) {
    EXPECT_EQ(Orient2d(c.a, c.b, c.c), c.want) << c.name;
    // Swapping a and b turns the sign; a cyclic turn keeps it.
    EXPECT_EQ(Orient2d(c.b, c.a, c.c), -c.want) << c.name << ", a and b swapped";
    EXPECT_EQ(Orient2d(c.b, c.c, c.a), c.want) << c.name << ", turned";
  }
}

TEST(Orientation, Orient2dAnswersZeroForCoordinatesNotFinite) {
  EXPECT_EQ(Orient2d({0, 0}, {1, 1}, {INFINITY, 0}), 0);
  EXPECT_EQ(Orient2d({0, 0}, {NAN, 1}, {1, 0}), 0);
}

}  // namespace
