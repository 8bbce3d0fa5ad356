// The plane-geometry questions of the overlay program, as free functions
// without state: directions and turns, where a point lies against a directed
// segment, whether and where two segments meet, and whether a point lies
// inside, on or outside a ring or a poly-polygon with holes. They compare
// coordinates exactly, with no tolerance, and decide sides exactly
// (Orient2d); only a crossing point is rounded. Left and right are meant
// with the y axis up.
#pragma once

#include <cstdint>
#include <vector>

#include "overlay/PointTypes.h"
#include "overlay/PolyMetric.h"

// Answers of the point-in-ring tests.
enum RingPosition : int32_t {
  RingUndecided = -2,  // only the ray test answers it
  RingOutside = -1,
  RingOnBoundary = 0,
  RingInside = 1,
};

// Answers of ClassifyPoint for P against the directed segment A->B; 5, 6 and 7
// together mean P lies on the closed segment.
enum PointPosition : int32_t {
  PointLeft = 1,
  PointRight = 2,
  PointBeyond = 3,
  PointBehind = 4,
  PointBetween = 5,
  PointAtStart = 6,
  PointAtEnd = 7,
};

// End of the horizontal ray of the ray test.
constexpr double RayEndX = 3.4e38;

// Direction of (dx, dy) in degrees, 0 along +x, counter-clockwise, below 360;
// -1 for the zero vector.
double PolarAngle(double dx, double dy);
// Turn from one direction to another, in (-180, 180) or exactly 180 (also when
// either direction is undefined).
double AngleDiff(double from, double to);

// A ring is n vertices from ring[0]; vertex n joins back to vertex 1.
RingPosition PointInRingByAngle(const TAttrVertex* ring, int32_t n, double px, double py);
RingPosition PointInRingByRay(const TAttrVertex* ring, int32_t n, double px, double py);
// The part of the edge v->w in the ray test: the ray misses it (the edge lies
// wholly above or below py, or left of px), crosses it, or cannot decide.
enum RayEdgeAnswer : int32_t { RayMisses, RayCrosses, RayUndecided };
RayEdgeAnswer RayAgainstEdge(const TDoublePoint& v, const TDoublePoint& w, double px, double py);
RingPosition PointInRing(const TAttrVertex* ring, int32_t n, double px, double py);
// Where p lies against the ring, every side decided exactly (Orient2d):
// on an edge or a vertex, inside (a non-zero winding number) or outside.
RingPosition PointInRingExactly(const TAttrVertex* ring, int32_t n, const TDoublePoint& p);
// The part of the edge a->b in that test: true when p lies on it (at a
// included); otherwise adds to winding how the edge winds round p (+1 or -1
// where it crosses the ray from p to +x upwards or downwards). Only an edge
// whose y-range holds p's y takes part.
bool OnEdgeOrWinding(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p, int32_t& winding);
bool PointInOrOnRing(const TAttrVertex* ring, int32_t n, double px, double py);
// The box of a ring; finite is false for no vertex or a coordinate that is
// not finite.
struct TRingBox {
  TDoubleRect box;
  bool finite;
};
TRingBox RingBox(const TAttrVertex* ring, int32_t n);
// A point above, below or right of a finite ring box: the ray test misses
// every edge of the ring, so PointInRing answers RingOutside.
bool RayMissesBox(const TRingBox& box, double px, double py);
// Twice the signed area of a ring: positive when it runs counter-clockwise.
// Computed from the differences to the first vertex, so a ring moved by an
// offset that keeps its coordinates exact has the same area.
double TwiceSignedArea(const TAttrVertex* ring, int32_t n);
// A ring of at least three distinct vertices that encloses an area; a
// closing vertex that repeats the first counts once.
bool IsRealRing(const TAttrVertex* ring, int32_t n);
// Ring 1 is the outer contour, every further ring a hole.
RingPosition PointInPolyPolygon(const TAttrMetric& poly, double px, double py);

// Segments P1P2 and Q1Q2 meet: a shared endpoint, or a single crossing point;
// parallel and collinear segments never meet otherwise.
bool SegmentsIntersect(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1, const TDoublePoint& q2);
bool SegmentIntersection(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2, TDoublePoint& point);
// Where the lines of two segments that meet cross, rounded once: the
// parameter along Q is computed and kept within Q.
TDoublePoint CrossingOnQ(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2);
PointPosition ClassifyPoint(double px, double py, double ax, double ay, double bx, double by);
inline bool OnClosedSegment(PointPosition position) { return position >= PointBetween; }
// The bounding boxes of the two segments overlap, borders included.
bool SegmentBoxesOverlap(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2);

// Answers PointInPolyPolygon for one poly-polygon as it does (but for a
// point off an edge by a rounding where the ray is turned, which either
// answer may place on either side), but visits
// only the edges whose y-range comes near the point's y, or, where those are
// many (a boundary running along x), the edges whose x-range comes near the
// point's x, with the ray turned to run along y. The ray misses every edge
// that lies wholly above or below the point (left or right of it for the
// turned ray); such an edge turns the direction to the point by less than
// half a turn, unless it passes within a relative 2^-40 of the point, and
// every edge that near is visited. The edges are kept in a segment tree over
// bands: an edge is listed at the few nodes whose bands it covers together,
// so the lists on the way from a band up to the root hold the edges that
// reach into that band. A poly-polygon or a point with a coordinate that is
// not finite is answered by PointInPolyPolygon itself, and so is a
// poly-polygon whose range cannot be cut into bands (a few subnormals high,
// or wider than the largest double). The trees are valid until the
// poly-polygon's vertices or rings change; Locate builds the tree along x
// when it first needs it and uses a scratch list of the locator, so one
// caller at a time.
class TPointLocator {
 public:
  void Build(const TAttrMetric& poly);
  RingPosition Locate(double px, double py) const;
  // Answers PointInRingExactly against the outer ring alone, as it does,
  // visiting only the ring's edges whose range along the ray's axis holds
  // the point.
  RingPosition InOuterRingExactly(const TDoublePoint& p) const;

 private:
  struct TEdge {
    TDoublePoint from;
    TDoublePoint to;
    double yLow;
    double yHigh;
    int32_t ring;  // 1-based
  };
  // The edges filed by bands of their y; the locator keeps one over the
  // edges as they are and one over the edges with x and y swapped.
  struct TBandTree {
    std::vector<TEdge> edges;
    int32_t bands = 1;             // a power of 2; node 1 the root, band b the leaf bands + b
    std::vector<int32_t> starts;   // node j lists entries[starts[j]] up to starts[j + 1]
    std::vector<int32_t> entries;  // edge numbers, ascending within a node
    double yMin = 0;
    double yMax = 0;
    double bandsPerUnit = 1;  // bands per unit of y
    double xMin = 0;
    double xMax = 0;

    // Files the edges; false when their y-range cannot be cut into bands.
    bool Build();
    int32_t Band(double y) const;
    // The number of edges listed on the way from band up to the root.
    size_t PathLoad(int32_t band) const;
    // Calls visit(node) for each node of the decomposition of bands first..last.
    template <class Visit>
    void ForEachCover(int32_t first, int32_t last, Visit visit) const;
    // Calls visit(edge) for each edge listed on the way from band up to the
    // root whose y-range meets [low, high]; stops when visit answers false.
    template <class Visit>
    void ForEachOnPath(int32_t band, double low, double high, Visit visit) const;
  };

  // The tree over the swapped edges; null where their x-range cannot be cut
  // into bands.
  const TBandTree* Columns() const;
  // Whether a point is best located with the turned ray: the bands along x
  // list far fewer edges near it (built then).
  bool Turned(double px, double py) const;
  RingPosition LocateIn(const TBandTree& tree, double px, double py) const;
  void FindNear(const TBandTree& tree, double low, double high) const;
  // A ring's position from its edges near the point: forEdges(visit) hands
  // them to visit, which answers false to stop.
  template <class ForEdges>
  static RingPosition RingOf(ForEdges forEdges, double px, double py);

  const TAttrMetric* FPoly = nullptr;
  bool FPlain = true;
  enum class TColumnsState { NotBuilt, Built, Unusable };
  TBandTree FRows;              // the edges as they are
  mutable TBandTree FColumns;  // the edges with x and y swapped
  mutable TColumnsState FColumnsState = TColumnsState::NotBuilt;
  mutable std::vector<int32_t> FNear;
};
