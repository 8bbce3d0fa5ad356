#include "overlay/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double PolarAngle(double dx, double dy) {
  if (dx == 0 && dy == 0) return -1;
  if (dx == 0) return dy > 0 ? 90 : 270;
  const double t = std::atan(dy / dx) * 180 / std::numbers::pi;
  if (dx > 0 && dy < 0) return t + 360;
  if (dx < 0) return t + 180;
  return t;
}

double AngleDiff(double from, double to) {
  if (from == -1 || to == -1) return 180;
  const double d = to - from;
  if (d == 180 || d == -180) return 180;
  if (d < -180) return d + 360;
  if (d > 180) return d - 360;
  return d;
}

RingPosition PointInRingByAngle(const TAttrVertex* ring, int32_t n, double px, double py) {
  if (!ring || n < 1) return RingOutside;
  double e = PolarAngle(ring[0].x - px, ring[0].y - py);
  double sum = 0;
  for (int32_t i = 2; i <= n + 1; ++i) {
    const TAttrVertex& v = ring[i <= n ? i - 1 : 0];
    const double f = PolarAngle(v.x - px, v.y - py);
    const double s = AngleDiff(e, f);
    if (s == 180) return RingOnBoundary;
    sum += s;
    e = f;
  }
  return std::fabs(sum) > 10 ? RingInside : RingOutside;
}

RingPosition PointInRingByRay(const TAttrVertex* ring, int32_t n, double px, double py) {
  if (!ring || n < 1) return RingOutside;
  const TDoublePoint p{px, py};
  const TDoublePoint r{RayEndX, py};
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const TAttrVertex& v = ring[i - 1];
    const TAttrVertex& w = ring[i < n ? i : 0];
    if (std::max(v.y, w.y) < py || std::min(v.y, w.y) > py || std::max(v.x, w.x) < px) continue;
    if (v.y == py) return RingUndecided;
    if ((w.x - v.x) * (py - v.y) - (px - v.x) * (w.y - v.y) == 0) return RingUndecided;
    if (px < std::min(v.x, w.x) || SegmentsIntersect({v.x, v.y}, {w.x, w.y}, p, r)) ++count;
  }
  return count % 2 == 1 ? RingInside : RingOutside;
}

RingPosition PointInRing(const TAttrVertex* ring, int32_t n, double px, double py) {
  const RingPosition byRay = PointInRingByRay(ring, n, px, py);
  return byRay == RingUndecided ? PointInRingByAngle(ring, n, px, py) : byRay;
}

bool PointInOrOnRing(const TAttrVertex* ring, int32_t n, double px, double py) {
  return PointInRing(ring, n, px, py) >= RingOnBoundary;
}

RingPosition PointInPolyPolygon(const TAttrMetric& poly, double px, double py) {
  if (poly.VertexCount() < 1) return RingOutside;
  const RingPosition outer = PointInRing(poly.Vertices(), poly.RingSize(1), px, py);
  if (outer != RingInside || poly.RingCount() == 1) return outer;
  // The rings are walked with a running start: finding each ring's start
  // anew would make the test quadratic in the number of holes.
  const TAttrVertex* ring = poly.Vertices() + poly.RingSize(1);
  for (int32_t k = 2; k <= poly.RingCount(); ring += poly.RingSize(k), ++k) {
    const RingPosition hole = PointInRing(ring, poly.RingSize(k), px, py);
    if (hole == RingOnBoundary) return RingOnBoundary;
    if (hole == RingInside) return RingOutside;
  }
  return RingInside;
}

namespace {
// The parameters of the crossing of the lines P1P2 and Q1Q2: t along P, s
// along Q; false for parallel or collinear lines.
bool CrossingParameters(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                        const TDoublePoint& q2, double& t, double& s) {
  const double den = (q2.y - q1.y) * (p2.x - p1.x) - (q2.x - q1.x) * (p2.y - p1.y);
  if (den == 0) return false;
  t = ((q2.x - q1.x) * (p1.y - q1.y) - (q2.y - q1.y) * (p1.x - q1.x)) / den;
  s = ((p2.x - p1.x) * (p1.y - q1.y) - (p2.y - p1.y) * (p1.x - q1.x)) / den;
  return t >= 0 && t <= 1 && s >= 0 && s <= 1;
}
}  // namespace

bool SegmentsIntersect(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                       const TDoublePoint& q2) {
  if (SamePlace(p1, q1) || SamePlace(p1, q2) || SamePlace(p2, q1) || SamePlace(p2, q2)) return true;
  double t = 0;
  double s = 0;
  return CrossingParameters(p1, p2, q1, q2, t, s);
}

bool SegmentIntersection(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2, TDoublePoint& point) {
  if (SamePlace(p1, q1) || SamePlace(p1, q2)) {
    point = p1;
    return true;
  }
  if (SamePlace(p2, q1) || SamePlace(p2, q2)) {
    point = p2;
    return true;
  }
  point = TDoublePoint{0, 0};
  double t = 0;
  double s = 0;
  if (!CrossingParameters(p1, p2, q1, q2, t, s)) return false;
  point = TDoublePoint{q1.x + s * (q2.x - q1.x), q1.y + s * (q2.y - q1.y)};
  return true;
}

PointPosition ClassifyPoint(double px, double py, double ax, double ay, double bx, double by) {
  if (SamePlace(px, py, ax, ay)) return PointAtStart;
  if (SamePlace(px, py, bx, by)) return PointAtEnd;
  const double c = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
  if (c > 0) return PointLeft;
  if (c < 0) return PointRight;
  if (!((bx - ax) * (px - ax) >= 0 && (py - ay) * (by - ay) >= 0)) return PointBehind;
  const double toP = (px - ax) * (px - ax) + (py - ay) * (py - ay);
  const double toB = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
  return toP > toB ? PointBeyond : PointBetween;
}

bool SegmentBoxesOverlap(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2) {
  return std::max(p1.x, p2.x) >= std::min(q1.x, q2.x) && std::min(p1.x, p2.x) <= std::max(q1.x, q2.x) &&
         std::max(p1.y, p2.y) >= std::min(q1.y, q2.y) && std::min(p1.y, p2.y) <= std::max(q1.y, q2.y);
}
