// The side of a point against a directed line, decided exactly: Orient2d
// answers the sign of the determinant of (b - a, c - a) as if it were
// computed without rounding. A fast estimate with an error bound answers
// nearly every call inline; only a determinant within that bound of zero is
// summed again exactly: as an expansion of products split by fused
// multiply-add, or, where a product overflows or its rounding error would be
// subnormal, as a wide fixed-point integer. Exact for every finite input; a
// coordinate that is not finite answers 0.
#pragma once

#include <cmath>
#include <limits>

#include "overlay/PointTypes.h"

// Relative bound of the error of the estimate (b - a) x (c - a) computed
// from differences to c, as in Shewchuk's adaptive predicates.
inline constexpr double OrientEstimateBound =
    (3.0 + 8.0 * std::numeric_limits<double>::epsilon()) * std::numeric_limits<double>::epsilon() / 2;

// Below this sum of the products' magnitudes they may have lost bits to
// underflow, which the relative bound does not cover.
inline constexpr double OrientLeastTrusted = 0x1p-900;

// The sign where the estimate could not tell it.
int Orient2dNearZero(double ax, double ay, double bx, double by, double cx, double cy);

// 1 when c lies left of the line a->b (the turn a, b, c is counter-clockwise),
// -1 right of it, 0 on the line.
inline int Orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double estimate = left - right;
  const double magnitude = std::fabs(left) + std::fabs(right);
  const double bound = OrientEstimateBound * magnitude;
  if (magnitude >= OrientLeastTrusted) {
    if (estimate > bound) return 1;
    if (-estimate > bound) return -1;
  }
  return Orient2dNearZero(ax, ay, bx, by, cx, cy);
}
inline int Orient2d(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c) {
  return Orient2d(a.x, a.y, b.x, b.y, c.x, c.y);
}
