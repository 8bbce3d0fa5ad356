#include "overlay/SegmentFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

TSegmentFrame TSegmentFrame::LeastCovering(const std::vector<TSegment>& segments) {
  double largest = 0;
  for (const TSegment& segment : segments)
    largest = std::max({largest, std::fabs(segment.a.x), std::fabs(segment.a.y), std::fabs(segment.b.x),
                        std::fabs(segment.b.y)});
  TSegmentFrame best(1, 0, largest);
  // Turned coordinates reach up to twice the largest.
  if (!(largest > 0) || !(largest < std::numeric_limits<double>::max() / 4)) return best;
  // The main direction: the axis of least inertia of the segments taken as
  // vectors, where a piece and one running back along it count alike. It
  // leans towards the longer pieces, so the frames turned by 26.6, 45 and
  // 63.4 degrees are tried as well.
  double cosines = 0;
  double sines = 0;
  for (const TSegment& segment : segments) {
    const double dx = (segment.b.x - segment.a.x) / largest;
    const double dy = (segment.b.y - segment.a.y) / largest;
    cosines += dx * dx - dy * dy;
    sines += 2 * dx * dy;
  }
  double least = best.Covered(segments);
  for (const double angle : {std::atan2(1.0, 2.0), std::atan2(1.0, 1.0), std::atan2(2.0, 1.0), std::atan2(sines, cosines) / 2}) {
    const TSegmentFrame turned(std::cos(angle), std::sin(angle), largest);
    const double covered = turned.Covered(segments);
    if (covered < least) {
      best = turned;
      least = covered;
    }
  }
  return best;
}

TDoublePoint TSegmentFrame::Turn(const TDoublePoint& p) const {
  return TDoublePoint{FCos * p.x + FSin * p.y, FCos * p.y - FSin * p.x};
}

double TSegmentFrame::Covered(const std::vector<TSegment>& segments) const {
  double covered = 0;
  for (const TSegment& segment : segments) {
    const TDoublePoint a = Turn(segment.a);
    const TDoublePoint b = Turn(segment.b);
    covered += (std::fabs(b.x - a.x) / FLargest) * (std::fabs(b.y - a.y) / FLargest);
  }
  return covered;
}

TDoubleRect TSegmentFrame::Box(const TDoublePoint& a, const TDoublePoint& b, double reachUlps) const {
  // A point within reach moves u and v by at most |c| + |s| <= 1.5 times
  // reach; each turned coordinate of an end is off by under 2.1 units in
  // the last place of the largest coordinate (two products and a sum), or
  // by half the least double where the products underflow, and widening
  // rounds by at most one more.
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double margin = (1.5 * reachUlps + 4) * eps * FLargest + 2 * std::numeric_limits<double>::denorm_min();
  const TDoublePoint p = Turn(a);
  const TDoublePoint q = Turn(b);
  return TDoubleRect{std::min(p.x, q.x) - margin, std::min(p.y, q.y) - margin, std::max(p.x, q.x) + margin,
                     std::max(p.y, q.y) + margin};
}
