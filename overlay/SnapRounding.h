// TSnapRounding nodes segments on an integer grid so that afterwards no two
// of them cross and no end of one lies inside another, in one pass that ends
// by construction (Hobby's snap rounding). The grid's step is a power of two
// per axis. Every segment end and every point where two of the given
// segments cross properly is a hot pixel: the half-open square [c - 1/2,
// c + 1/2) steps in x and in y around its grid point c, the point rounded
// once (exactly, halves upwards) from where the segments themselves cross.
// Every given segment is split at the centre of every hot pixel it meets, in
// its order along the segment. Nothing is cut again, so the pieces number at
// most the segments plus their pixel meetings. Each piece runs within half a
// step, in x and in y, of the segment it came from, and every vertex of the
// pieces lies within half a step of a given end or crossing. Every test is
// exact: on 64-bit coordinates with 128-bit products where the given
// coordinates span few enough bits, on wide integers otherwise. The noding
// is then checked; a piece crossing another or passing through an end of
// another fails the call rather than being answered. Every candidate pair
// (segments, or a segment and a pixel) comes from a box tree, its boxes
// taken in the one of a few turned frames where they cover least, so the
// work grows as n log n plus the pairs met, whatever the direction of the
// boundaries. Grid coordinates must lie within 2^53 of zero.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "overlay/PointTypes.h"

// Wide enough for the exact products of grid coordinate differences.
__extension__ typedef __int128 TGridWide;

struct TGridPoint {
  int64_t x;
  int64_t y;
  bool operator==(const TGridPoint& other) const = default;
  auto operator<=>(const TGridPoint& other) const = default;
};

// A piece of an operand's boundary; winding[op] tells by how much the winding
// number of operand op is higher left of from->to than right of it.
struct TDoubleSegment {
  TDoublePoint from;
  TDoublePoint to;
  int32_t winding[2];
};

// The same on the grid.
struct TGridSegment {
  TGridPoint from;
  TGridPoint to;
  int32_t winding[2];
};

// The given coordinates as integers of a unit fine enough for all of them
// (SnapRounding.cpp).
class TFineGrid;

class TSnapRounding {
 public:
  // The pieces of the segments on the grid of step 2^stepExponent[axis] (those
  // of no length dropped, those that coincide given once with their windings
  // added), each with the winding of the segment it came from; false when
  // the check finds pieces that still cross or touch inside. The
  // coordinates must be finite.
  bool Node(const std::vector<TDoubleSegment>& segments, const int (&stepExponent)[2],
            std::vector<TGridSegment>& pieces);
  // Candidate pairs the box trees handed out in the last Node: the work.
  uint64_t Examined() const { return FExamined; }

 private:
  template <class TCoordinate, class TProduct>
  void Snap(const std::vector<TDoubleSegment>& segments, const TFineGrid& grid, std::vector<TGridSegment>& pieces);
  bool Clean(const std::vector<TGridSegment>& pieces);

  uint64_t FExamined = 0;
  // The pixels met by the segment being split, by their place along it; kept
  // between segments.
  std::vector<TGridPoint> FMet;
};
