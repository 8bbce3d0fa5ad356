// TNodedOverlay answers the overlay of two poly-polygons whose boundaries
// touch, share pieces or run within rounding of each other, by nodes and
// faces instead of a vertex walk.
//
// Noding: the edges of both operands are cut until no two of them cross and
// no vertex lies on another edge. A point where two edges cross is rounded
// once; it and every vertex become a vertex of each edge that passes within
// the snap distance of it, so edges that run along each other within
// rounding come to share their pieces, whatever their direction. Cutting an
// edge moves it by at most the snap distance, which may make it cross
// another edge; the cutting repeats until nothing changes. The snap distance
// is SnapUlps units in the last place of the largest coordinate, the most a
// result moves from where exact arithmetic would put it.
//
// Faces: the cut pieces are the edges of a planar graph; pieces that
// coincide are one edge, which knows by how much each operand's winding
// number changes across it. Every face gets its winding numbers by stepping
// across edges from the face around everything, and the face around a part
// of the graph that touches no other part from an exact count of the other
// parts' edges, so no decision rests on a rounded point and none contradicts
// another. Sides and turns are decided by Orient2d.
//
// Rings: the result's boundary is the edges between a face of the result and
// one outside it, directed with the result on the left and linked by the
// sharpest left turn; a ring that comes back to a point it passed is split
// there. Outer rings come out counter-clockwise, holes clockwise, each
// passing a point once.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "overlay/PointTypes.h"
#include "overlay/PolyMetric.h"

enum class TOverlayOp { Union, Intersection, Difference };

bool PassesAPointTwice(const TAttrVertex* ring, size_t n);
// Appends the ring to rings as rings that each pass a point once, split
// where it comes back to a point it passed; each part runs as the ring ran.
void SplitAtRepeatedPoints(const std::vector<TAttrVertex>& ring, std::vector<std::vector<TAttrVertex>>& rings);

// The orientation of a ring that passes no point twice and crosses nothing,
// decided exactly at its lowest vertex: 1 counter-clockwise, -1 clockwise, 0
// for a ring of no area.
int RingOrientation(const TAttrVertex* ring, int32_t n);

class TNodedOverlay {
 public:
  static constexpr double SnapUlps = 2;

  // The rings of a op b over the rings of both operands (open or closed);
  // beforeVertex, when given, is called with the size of the ring being
  // linked before each vertex is appended.
  std::vector<std::vector<TAttrVertex>> Rings(const TAttrMetric& a, const TAttrMetric& b, TOverlayOp op,
                                              const std::function<void(size_t)>& beforeVertex = {});

 private:
  // A piece of an operand's boundary; winding[op] tells by how much the
  // winding number of operand op is higher left of from->to than right of it.
  struct TSegment {
    TDoublePoint from;
    TDoublePoint to;
    int32_t winding[2];
  };

  void AddSegments(const TAttrMetric& operand, int32_t op);
  // One round of cutting; false when no edge had to be cut.
  bool CutOnce();
  void CutPair(size_t i, size_t j);
  // Adds a cut of segment i at point when the point lies within the snap
  // distance of its inside.
  void CutNear(size_t i, const TDoublePoint& point);

  std::vector<TSegment> FSegments;
  std::vector<std::vector<TDoublePoint>> FCuts;
  double FSnap = 0;
};
