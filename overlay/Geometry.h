// The plane-geometry questions of the overlay program, as free functions
// without state: directions and turns, where a point lies against a directed
// segment, whether and where two segments meet, and whether a point lies
// inside, on or outside a ring or a poly-polygon with holes. Every comparison
// of coordinates is exact. Left and right are meant with the y axis up.
#pragma once

#include <cstdint>

#include "overlay/PolyMetric.h"
#include "overlay/Tri_Types.h"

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
RingPosition PointInRing(const TAttrVertex* ring, int32_t n, double px, double py);
bool PointInOrOnRing(const TAttrVertex* ring, int32_t n, double px, double py);
// Ring 1 is the outer contour, every further ring a hole.
RingPosition PointInPolyPolygon(const TAttrMetric& poly, double px, double py);

// Segments P1P2 and Q1Q2 meet: a shared endpoint, or a single crossing point;
// parallel and collinear segments never meet otherwise.
bool SegmentsIntersect(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1, const TDoublePoint& q2);
bool SegmentIntersection(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2, TDoublePoint& point);
PointPosition ClassifyPoint(double px, double py, double ax, double ay, double bx, double by);
inline bool OnClosedSegment(PointPosition position) { return position >= PointBetween; }
// The bounding boxes of the two segments overlap, borders included.
bool SegmentBoxesOverlap(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1,
                         const TDoublePoint& q2);
