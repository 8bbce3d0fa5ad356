#include "overlay/Geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "overlay/Orientation.h"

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
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const TAttrVertex& v = ring[i - 1];
    const TAttrVertex& w = ring[i < n ? i : 0];
    const RayEdgeAnswer answer = RayAgainstEdge({v.x, v.y}, {w.x, w.y}, px, py);
    if (answer == RayUndecided) return RingUndecided;
    if (answer == RayCrosses) ++count;
  }
  return count % 2 == 1 ? RingInside : RingOutside;
}

RayEdgeAnswer RayAgainstEdge(const TDoublePoint& v, const TDoublePoint& w, double px, double py) {
  if (std::max(v.y, w.y) < py || std::min(v.y, w.y) > py || std::max(v.x, w.x) < px) return RayMisses;
  if (v.y == py) return RayUndecided;
  // An edge that spans py wholly right of the point crosses the ray.
  if (px < std::min(v.x, w.x)) return RayCrosses;
  const int side = Orient2d(v.x, v.y, w.x, w.y, px, py);
  if (side == 0) return RayUndecided;
  // The edge spans py with its start off it: the ray to +x meets it (at its
  // end too) where the point lies left of it taken upwards.
  return (w.y > v.y) == (side > 0) ? RayCrosses : RayMisses;
}

RingPosition PointInRing(const TAttrVertex* ring, int32_t n, double px, double py) {
  const RingPosition byRay = PointInRingByRay(ring, n, px, py);
  return byRay == RingUndecided ? PointInRingByAngle(ring, n, px, py) : byRay;
}

bool OnEdgeOrWinding(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p, int32_t& winding) {
  if (SamePlace(a, p)) return true;
  if (a.y == p.y && b.y == p.y) return (a.x < p.x) != (b.x < p.x);
  if ((a.y <= p.y) == (b.y <= p.y)) return false;
  // The edge spans p's y, its lower end level with p or below.
  const int side = Orient2d(a, b, p);
  if (side == 0) return true;
  if (b.y > a.y && side > 0) ++winding;
  if (b.y < a.y && side < 0) --winding;
  return false;
}

RingPosition PointInRingExactly(const TAttrVertex* ring, int32_t n, const TDoublePoint& p) {
  int32_t winding = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TDoublePoint a{ring[i].x, ring[i].y};
    const TDoublePoint b{ring[(i + 1) % n].x, ring[(i + 1) % n].y};
    if (OnEdgeOrWinding(a, b, p, winding)) return RingOnBoundary;
  }
  return winding != 0 ? RingInside : RingOutside;
}

bool PointInOrOnRing(const TAttrVertex* ring, int32_t n, double px, double py) {
  return PointInRing(ring, n, px, py) >= RingOnBoundary;
}

double TwiceSignedArea(const TAttrVertex* ring, int32_t n) {
  // A fan of triangles from the first vertex: the products are of
  // differences, which do not grow with the distance from the origin, and the
  // two edges at the first vertex add nothing.
  double twice = 0;
  for (int32_t i = 1; i + 1 < n; ++i) {
    const double px = ring[i].x - ring[0].x;
    const double py = ring[i].y - ring[0].y;
    const double qx = ring[i + 1].x - ring[0].x;
    const double qy = ring[i + 1].y - ring[0].y;
    twice += px * qy - qx * py;
  }
  return twice;
}

bool IsRealRing(const TAttrVertex* ring, int32_t n) {
  if (!ring || n < 3) return false;
  const auto at = [ring](int32_t i) { return TDoublePoint{ring[i].x, ring[i].y}; };
  int32_t second = 1;
  while (second < n && SamePlace(at(second), at(0))) ++second;
  int32_t third = second + 1;
  while (third < n && (SamePlace(at(third), at(0)) || SamePlace(at(third), at(second)))) ++third;
  return third < n && TwiceSignedArea(ring, n) != 0;
}

TRingBox RingBox(const TAttrVertex* ring, int32_t n) {
  if (!ring || n < 1) return TRingBox{{0, 0, 0, 0}, false};
  TRingBox made{{ring[0].x, ring[0].y, ring[0].x, ring[0].y}, true};
  for (int32_t i = 0; i < n; ++i) {
    made.finite = made.finite && std::isfinite(ring[i].x) && std::isfinite(ring[i].y);
    made.box.xmin = std::min(made.box.xmin, ring[i].x);
    made.box.ymin = std::min(made.box.ymin, ring[i].y);
    made.box.xmax = std::max(made.box.xmax, ring[i].x);
    made.box.ymax = std::max(made.box.ymax, ring[i].y);
  }
  return made;
}

bool RayMissesBox(const TRingBox& box, double px, double py) {
  return box.finite && (py < box.box.ymin || py > box.box.ymax || px > box.box.xmax);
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
// The segments P1P2 and Q1Q2 cross or an end of one lies on the other,
// decided exactly; segments on one line never meet here.
bool SegmentsMeet(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1, const TDoublePoint& q2) {
  const int q1Side = Orient2d(p1, p2, q1);
  const int q2Side = Orient2d(p1, p2, q2);
  if ((q1Side == 0 && q2Side == 0) || q1Side * q2Side > 0) return false;
  return Orient2d(q1, q2, p1) * Orient2d(q1, q2, p2) <= 0;
}
}  // namespace

bool SegmentsIntersect(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                       const TDoublePoint& q2) {
  if (SamePlace(p1, q1) || SamePlace(p1, q2) || SamePlace(p2, q1) || SamePlace(p2, q2)) return true;
  return SegmentsMeet(p1, p2, q1, q2);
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
  if (!SegmentsMeet(p1, p2, q1, q2)) return false;
  point = CrossingOnQ(p1, p2, q1, q2);
  return true;
}

TDoublePoint CrossingOnQ(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2) {
  const double den = (q2.y - q1.y) * (p2.x - p1.x) - (q2.x - q1.x) * (p2.y - p1.y);
  const double s = den == 0 ? 0.5 : ((p2.x - p1.x) * (p1.y - q1.y) - (p2.y - p1.y) * (p1.x - q1.x)) / den;
  const double along = std::clamp(s, 0.0, 1.0);
  return TDoublePoint{q1.x + along * (q2.x - q1.x), q1.y + along * (q2.y - q1.y)};
}

PointPosition ClassifyPoint(double px, double py, double ax, double ay, double bx, double by) {
  if (SamePlace(px, py, ax, ay)) return PointAtStart;
  if (SamePlace(px, py, bx, by)) return PointAtEnd;
  const int side = Orient2d(ax, ay, bx, by, px, py);
  if (side > 0) return PointLeft;
  if (side < 0) return PointRight;
  // A coordinate that is not a number lies nowhere on the line.
  if (!std::isfinite(px + py + ax + ay + bx + by)) return PointBehind;
  // On the line: behind A, between A and B or beyond B, told by the
  // coordinate along which the segment runs.
  const bool alongX = ax != bx;
  const double a = alongX ? ax : ay;
  const double b = alongX ? bx : by;
  const double p = alongX ? px : py;
  if (a == b || (p < a) != (b < a) || p == a) return a == b ? PointBeyond : PointBehind;
  return (b > a ? p > b : p < b) ? PointBeyond : PointBetween;
}

bool SegmentBoxesOverlap(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2) {
  return std::max(p1.x, p2.x) >= std::min(q1.x, q2.x) && std::min(p1.x, p2.x) <= std::max(q1.x, q2.x) &&
         std::max(p1.y, p2.y) >= std::min(q1.y, q2.y) && std::min(p1.y, p2.y) <= std::max(q1.y, q2.y);
}

void TPointLocator::Build(const TAttrMetric& poly) {
  FPoly = &poly;
  FPlain = false;
  const TAttrVertex* v = poly.Vertices();
  for (int32_t i = 0; i < poly.VertexCount(); ++i) {
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) {
      FPlain = true;
      return;
    }
  }
  FRows.edges.clear();  // the capacity stays for the next build
  int64_t start = 0;
  for (int32_t k = 1; k <= poly.RingCount(); ++k) {
    const int32_t n = poly.RingSize(k);
    if (start + n > poly.VertexCount()) break;
    for (int32_t i = 0; i < n; ++i) {
      const TAttrVertex& from = v[start + i];
      const TAttrVertex& to = v[start + (i + 1 < n ? i + 1 : 0)];
      FRows.edges.push_back(TEdge{{from.x, from.y}, {to.x, to.y}, std::min(from.y, to.y), std::max(from.y, to.y), k});
    }
    start += n;
  }
  FPlain = !FRows.Build();
  FColumnsState = TColumnsState::NotBuilt;
}

// Built at the first point that needs it: most poly-polygons have none.
const TPointLocator::TBandTree* TPointLocator::Columns() const {
  if (FColumnsState == TColumnsState::NotBuilt) {
    FColumns.edges.clear();
    for (const TEdge& e : FRows.edges)
      FColumns.edges.push_back(TEdge{{e.from.y, e.from.x}, {e.to.y, e.to.x}, std::min(e.from.x, e.to.x),
                                     std::max(e.from.x, e.to.x), e.ring});
    FColumnsState = FColumns.Build() ? TColumnsState::Built : TColumnsState::Unusable;
  }
  return FColumnsState == TColumnsState::Built ? &FColumns : nullptr;
}

bool TPointLocator::TBandTree::Build() {
  yMin = xMin = std::numeric_limits<double>::infinity();
  yMax = xMax = -std::numeric_limits<double>::infinity();
  for (const TEdge& e : edges) {
    xMin = std::min(xMin, e.from.x);
    xMax = std::max(xMax, e.from.x);
    yMin = std::min(yMin, e.yLow);
    yMax = std::max(yMax, e.yHigh);
  }
  bands = int32_t(std::bit_ceil(std::clamp<size_t>(edges.size() / 2, 1, size_t(1) << 22)));
  bandsPerUnit = yMax > yMin ? bands / (yMax - yMin) : 1;
  // A y-range of a few subnormals makes the scale infinite, one wider than
  // the largest double makes it 0; either turns an offset of 0 or infinity
  // into NaN, which has no band.
  if (!std::isfinite(bandsPerUnit) || bandsPerUnit == 0) return false;
  starts.assign(size_t(bands) * 2 + 1, 0);
  for (const TEdge& e : edges) ForEachCover(Band(e.yLow), Band(e.yHigh), [&](int32_t node) { ++starts[size_t(node) + 1]; });
  for (size_t j = 1; j < starts.size(); ++j) starts[j] += starts[j - 1];
  entries.resize(size_t(starts.back()));
  std::vector<int32_t> filled(starts.begin(), starts.end() - 1);
  for (int32_t number = 0; number < int32_t(edges.size()); ++number) {
    const TEdge& e = edges[size_t(number)];
    ForEachCover(Band(e.yLow), Band(e.yHigh), [&](int32_t node) { entries[size_t(filled[size_t(node)]++)] = number; });
  }
  return true;
}

int32_t TPointLocator::TBandTree::Band(double y) const {
  // Any rule that keeps the order of y serves: an edge meets the bands from
  // that of its lowest to that of its highest y.
  return int32_t(std::clamp(std::floor((y - yMin) * bandsPerUnit), 0.0, double(bands - 1)));
}

size_t TPointLocator::TBandTree::PathLoad(int32_t band) const {
  size_t load = 0;
  for (int32_t node = band + bands; node >= 1; node >>= 1) load += size_t(starts[size_t(node) + 1] - starts[size_t(node)]);
  return load;
}

template <class Visit>
void TPointLocator::TBandTree::ForEachCover(int32_t first, int32_t last, Visit visit) const {
  for (int32_t low = first + bands, high = last + bands + 1; low < high; low >>= 1, high >>= 1) {
    if (low & 1) visit(low++);
    if (high & 1) visit(--high);
  }
}

template <class Visit>
void TPointLocator::TBandTree::ForEachOnPath(int32_t band, double low, double high, Visit visit) const {
  for (int32_t node = band + bands; node >= 1; node >>= 1) {
    for (int32_t k = starts[size_t(node)]; k < starts[size_t(node) + 1]; ++k) {
      const TEdge& e = edges[size_t(entries[size_t(k)])];
      if (e.yLow <= high && e.yHigh >= low && !visit(e)) return;
    }
  }
}

// The edges whose y-range meets [low, high], each once (an edge covering
// several bands is listed on several paths), in ring order, as the holes
// are taken in order.
void TPointLocator::FindNear(const TBandTree& tree, double low, double high) const {
  FNear.clear();
  const int32_t first = tree.Band(low);
  const int32_t last = tree.Band(high);
  for (int32_t band = first; band <= last; ++band) {
    tree.ForEachOnPath(band, low, high, [&](const TEdge& e) {
      FNear.push_back(int32_t(&e - tree.edges.data()));
      return true;
    });
  }
  std::sort(FNear.begin(), FNear.end());
  FNear.erase(std::unique(FNear.begin(), FNear.end()), FNear.end());
}

// PointInRingByAngle sums the turns of all edges; each turn is its raw
// difference of directions plus a whole turn where the edge passes the +x
// direction, and the raw differences sum to nothing round a ring. So the sum
// is far from 0 exactly when those passes do not cancel, and only edges near
// the point's y can pass it or turn by exactly half a turn. Swapping x and y
// mirrors the plane, which changes the sign of the passes, not whether they
// cancel.
template <class ForEdges>
RingPosition TPointLocator::RingOf(ForEdges forEdges, double px, double py) {
  int32_t crossings = 0;
  bool undecided = false;
  forEdges([&](const TEdge& e) {
    const RayEdgeAnswer answer = RayAgainstEdge(e.from, e.to, px, py);
    if (answer == RayCrosses) ++crossings;
    undecided = answer == RayUndecided;
    return !undecided;
  });
  if (!undecided) return crossings % 2 == 1 ? RingInside : RingOutside;
  int32_t passes = 0;
  bool onBoundary = false;
  forEdges([&](const TEdge& e) {
    const double from = PolarAngle(e.from.x - px, e.from.y - py);
    const double to = PolarAngle(e.to.x - px, e.to.y - py);
    onBoundary = AngleDiff(from, to) == 180;
    const double raw = to - from;
    passes += raw < -180 ? 1 : raw > 180 ? -1 : 0;
    return !onBoundary;
  });
  if (onBoundary) return RingOnBoundary;
  return passes != 0 ? RingInside : RingOutside;
}

RingPosition TPointLocator::Locate(double px, double py) const {
  if (!FPoly || FPoly->VertexCount() < 1) return RingOutside;
  if (FPlain || !std::isfinite(px) || !std::isfinite(py)) return PointInPolyPolygon(*FPoly, px, py);
  // The ray along x misses every edge of a point beyond the box but to the left.
  if (py < FRows.yMin || py > FRows.yMax || px > FRows.xMax || px < FRows.xMin) return RingOutside;
  return Turned(px, py) ? LocateIn(FColumns, py, px) : LocateIn(FRows, px, py);
}

// The bands across a boundary that runs along x list most of its edges;
// the turned ray then takes the bands along x, when they list far fewer.
// A path that lists a fourth of all edges and more is a sign of such a
// boundary; fewer do not pay for building the bands along x.
bool TPointLocator::Turned(double px, double py) const {
  const size_t rowLoad = FRows.PathLoad(FRows.Band(py));
  if (rowLoad <= 64 || rowLoad < FRows.edges.size() / 4) return false;
  const TBandTree* columns = Columns();
  return columns && columns->PathLoad(columns->Band(px)) * 4 < rowLoad;
}

// The winding number does not depend on the ray's direction, and every
// decision on the way is exact, so the edges of the outer ring whose range
// along the turned or the plain ray's axis holds the point answer as all
// of them do.
RingPosition TPointLocator::InOuterRingExactly(const TDoublePoint& p) const {
  if (!FPoly || FPoly->VertexCount() < 1) return RingOutside;
  if (FPlain || !std::isfinite(p.x) || !std::isfinite(p.y)) return PointInRingExactly(FPoly->Vertices(), FPoly->RingSize(1), p);
  if (p.y < FRows.yMin || p.y > FRows.yMax || p.x > FRows.xMax || p.x < FRows.xMin) return RingOutside;
  const bool turned = Turned(p.x, p.y);
  const TBandTree& tree = turned ? FColumns : FRows;
  const TDoublePoint q = turned ? TDoublePoint{p.y, p.x} : p;
  int32_t winding = 0;
  bool onBoundary = false;
  tree.ForEachOnPath(tree.Band(q.y), q.y, q.y, [&](const TEdge& e) {
    onBoundary = e.ring == 1 && OnEdgeOrWinding(e.from, e.to, q, winding);
    return !onBoundary;
  });
  if (onBoundary) return RingOnBoundary;
  return winding != 0 ? RingInside : RingOutside;
}

RingPosition TPointLocator::LocateIn(const TBandTree& tree, double px, double py) const {
  const double reach = std::max(std::fabs(px - tree.xMin), std::fabs(px - tree.xMax)) * 0x1p-40;
  const double low = py - reach;
  const double high = py + reach;
  // One ring within one band, the common case: the edges straight from the tree.
  if (FPoly->RingCount() == 1 && tree.Band(low) == tree.Band(high)) {
    return RingOf([&](auto visit) { tree.ForEachOnPath(tree.Band(low), low, high, visit); }, px, py);
  }
  FindNear(tree, low, high);
  // Ring by ring, in order, as PointInPolyPolygon takes them; a ring with no
  // edge near lies wholly above or below the point, which is outside it.
  bool outerInside = false;
  for (size_t i = 0; i < FNear.size();) {
    const int32_t ring = tree.edges[size_t(FNear[i])].ring;
    size_t end = i;
    while (end < FNear.size() && tree.edges[size_t(FNear[end])].ring == ring) ++end;
    const auto forEdges = [&](auto visit) {
      for (size_t k = i; k < end && visit(tree.edges[size_t(FNear[k])]); ++k) {
      }
    };
    const RingPosition position = RingOf(forEdges, px, py);
    if (ring == 1) {
      if (position != RingInside || FPoly->RingCount() == 1) return position;
      outerInside = true;
    } else {
      if (!outerInside) return RingOutside;
      if (position == RingOnBoundary) return RingOnBoundary;
      if (position == RingInside) return RingOutside;
    }
    i = end;
  }
  return outerInside ? RingInside : RingOutside;
}
