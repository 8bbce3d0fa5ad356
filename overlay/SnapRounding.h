// TSnapRounding nodes segments on an integer grid so that afterwards no two
// of them cross and no end of one lies inside another, in one pass that ends
// by construction. Every segment end and every point where two segments
// cross properly (rounded exactly, halves upwards) is a hot pixel, the
// half-open unit square [c - 1/2, c + 1/2) in x and in y around its grid
// point c; every segment is split at the centre of every hot pixel it meets,
// in its order along the segment. Nothing is cut again, so the pieces number
// at most the segments plus their pixel meetings. A piece runs within half a
// grid unit, in x and in y, of the segment it came from. The noding is then
// checked with exact tests; a piece crossing another or passing through an
// end of another fails the call rather than being answered. Every candidate
// pair (segments, or a segment and a pixel) comes from a box tree, so the
// work grows as n log n plus the pairs met, whatever the direction of the
// boundaries. Grid coordinates must lie within 2^53 of zero.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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
struct TGridSegment {
  TGridPoint from;
  TGridPoint to;
  int32_t winding[2];
};

class TSnapRounding {
 public:
  // The pieces of the segments (those of no length dropped, those that
  // coincide given once with their windings added), each with the winding
  // of the segment it came from; false when the check finds pieces
  // that still cross or touch inside.
  bool Node(const std::vector<TGridSegment>& segments, std::vector<TGridSegment>& pieces);
  // Candidate pairs the box trees handed out in the last Node: the work.
  uint64_t Examined() const { return FExamined; }

 private:
  std::vector<TGridPoint> HotPixels(const std::vector<TGridSegment>& segments);
  void Split(const TGridSegment& segment, const std::vector<TGridPoint>& pixels, const class TBoxTree& index,
             std::vector<TGridSegment>& pieces);
  bool Clean(const std::vector<TGridSegment>& pieces);

  uint64_t FExamined = 0;
  // The pixels met by the segment being split, by their place along it; kept
  // between segments.
  std::vector<std::pair<TGridWide, TGridPoint>> FMet;
};
