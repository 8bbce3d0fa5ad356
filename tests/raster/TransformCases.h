// What the tests of the transforms and of their exported factories share:
// the fitted example, point mapping helpers over the client interface, and
// the point sets on which an affine fit must fail (too few points, points on
// one line, also where only rounding keeps them off it, values that are not
// finite).
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "include/velmapi.h"

// The three pairs of the fitted example: X = x + 100, Y = 200 - y.
inline const double kExampleTo[] = {100, 200, 110, 200, 100, 190};
inline const double kExampleFrom[] = {0, 0, 10, 0, 0, 10};

// The points mapped forward, in place.
inline std::vector<double> Forward(ITransform& transform, std::vector<double> points) {
  EXPECT_TRUE(transform.Forward(points.data(), points.data(), static_cast<int>(points.size() / 2)));
  return points;
}

// c0, c1, c2, d0, d1, d2 as the transform maps (1, 0), (0, 1) and (0, 0).
inline std::vector<double> Coefficients(ITransform& transform) {
  const std::vector<double> p = Forward(transform, {1, 0, 0, 1, 0, 0});
  return {p[0] - p[4], p[2] - p[4], p[4], p[1] - p[5], p[3] - p[5], p[5]};
}

struct TFailingFit {
  const char* name;
  std::vector<double> from;
  int n;
};

// Ten points on y = 0.1 x + 0.7 at decimal x: on one line but for rounding.
inline std::vector<double> DecimalLine() {
  std::vector<double> points;
  for (int i = 0; i < 10; ++i) {
    const double x = 0.3 * i + 0.1;
    points.insert(points.end(), {x, 0.1 * x + 0.7});
  }
  return points;
}

inline const std::vector<TFailingFit>& FailingFits() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static const std::vector<TFailingFit> fits = {
      {"no pairs", {0, 0, 10, 0, 0, 10}, 0},
      {"one pair", {0, 0, 10, 0, 0, 10}, 1},
      {"two pairs", {0, 0, 10, 0, 0, 10}, 2},
      {"integers on one line", {0, 0, 1, 1, 2, 2, 5, 5}, 4},
      {"decimals on one line", {0, 0, 1, 0.1, 3, 0.3}, 3},
      {"decimals on one line far from the origin", {1e9, 1e8, 1e9 + 1, 1e8 + 0.1, 1e9 + 3, 1e8 + 0.3}, 3},
      {"x one unit in the last place apart", {1, 0, 1 + 0x1p-52, 1, 1, 2}, 3},
      {"ten decimals on y = 0.1x + 0.7", DecimalLine(), 10},
      {"a repeated point, the rest on one line", {0, 0, 0, 0, 1, 2, 2, 4}, 4},
      {"all equal", {3, 4, 3, 4, 3, 4}, 3},
      {"all x = 0", {0, 1, 0, 2, 0, 5}, 3},
      {"NaN", {0, 0, 10, 0, 0, nan}, 3},
      {"infinity", {0, 0, inf, 0, 0, 10}, 3},
  };
  return fits;
}

// The same pairs with a value of the to points that is not finite.
inline std::vector<std::vector<double>> ToPointsNotFinite() {
  std::vector<std::vector<double>> sets;
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()})
    sets.push_back({100, 200, 110, bad, 100, 190});
  return sets;
}
