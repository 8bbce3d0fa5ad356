// TNodedOverlay answers the overlay of two poly-polygons whose boundaries
// touch, share pieces or run within rounding of each other, by nodes and
// faces instead of a vertex walk.
//
// Noding: the edges of both operands are noded by snap rounding
// (TSnapRounding) on a grid whose step in x (in y) is 1 unit in the last
// place of the largest x (y) (2^-53 of the power of two above it): every
// vertex and every point where the operands' own edges cross, computed
// exactly, is rounded once to a hot pixel, and every edge is split at the
// centre of each hot pixel it passes through, once, so edges that run along
// each other within rounding come to share their pieces, whatever their
// direction. Every vertex of the result lies within half a grid step, in x
// and in y, of a vertex of the operands or of an exact crossing of their
// edges, and every point of it within half a step of the operands'
// boundary (half a unit in the last place of the largest x, and of the
// largest y). The noding is checked exactly; where pieces would still cross
// the overlay answers failure instead of a result.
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
#include "overlay/SnapRounding.h"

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
  // The rings of a op b over the rings of both operands (open or closed);
  // beforeVertex, when given, is called with the size of the ring being
  // linked before each vertex is appended. False, with no rings, for a
  // coordinate that is not finite or a noding that the check refuses.
  bool Rings(const TAttrMetric& a, const TAttrMetric& b, TOverlayOp op, std::vector<std::vector<TAttrVertex>>& rings,
             const std::function<void(size_t)>& beforeVertex = {});
  // Whether snap rounding reduced operand op (0 for a, 1 for b) to nothing
  // in the last Rings: no piece of it bounds anything.
  bool Reduced(int32_t op) const { return FReduced[op]; }
  // The work of the last noding: candidate pairs examined.
  uint64_t NodingWork() const { return FRounding.Examined(); }

 private:
  void AddSegments(const TAttrMetric& operand, int32_t op);
  // The grid's steps from the largest x and y; false when one is not finite.
  bool ChooseGrid();
  TDoublePoint FromGrid(const TGridPoint& point) const;

  std::vector<TDoubleSegment> FSegments;
  TSnapRounding FRounding;
  int FStepExponent[2] = {0, 0};  // the grid's step in x and in y is 2^FStepExponent
  bool FReduced[2] = {false, false};
};
