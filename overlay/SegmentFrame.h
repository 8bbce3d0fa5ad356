// TSegmentFrame is the frame, u = c x + s y and v = c y - s x, in which the
// boxes of a set of segments cover least: the grid's own axes, those turned
// by 26.6, 45 or 63.4 degrees, or those turned to the direction in which
// the segments mostly run. The pieces of a boundary that all slant one way
// (a wavy cut along a diagonal) have large boxes that overlap each other
// along the grid's axes, but thin ones along their own direction, so that a
// box index in the frame meets about as many boxes as one along the axes
// meets for a boundary along an axis. A box in the frame holds every point
// within its reach of the segment, whatever the rounding of the turn. The
// segments' coordinates must be finite.
#pragma once

#include <vector>

#include "overlay/PointTypes.h"

class TSegmentFrame {
 public:
  struct TSegment {
    TDoublePoint a;
    TDoublePoint b;
  };

  // Of the frames above, the one in which the segments' boxes cover least.
  static TSegmentFrame LeastCovering(const std::vector<TSegment>& segments);

  // The box in the frame of every point within reach of the segment a-b
  // (one of the segments, or one within their largest absolute coordinate),
  // reach counted in units in the last place of that coordinate.
  TDoubleRect Box(const TDoublePoint& a, const TDoublePoint& b, double reachUlps) const;

 private:
  TSegmentFrame(double c, double s, double largest) : FCos(c), FSin(s), FLargest(largest) {}
  // The sum of the areas of the segments' boxes, in units of the largest
  // coordinate squared so that it stays finite.
  double Covered(const std::vector<TSegment>& segments) const;
  TDoublePoint Turn(const TDoublePoint& p) const;

  double FCos;
  double FSin;
  double FLargest;  // the segments' largest absolute coordinate
};
