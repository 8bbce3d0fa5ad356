#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "overlay/SegmentFrame.h"

namespace {

bool Meet(const TDoubleRect& a, const TDoubleRect& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Pieces 100 long, all in one direction, side by side 1 apart and far from
// the origin, and beside the first a copy moved across by a gap: in every
// direction the frame turns so that the pieces' boxes are flat, the copy's
// box meets the first one's while the gap is within reach and lies apart
// from it at 16 times the reach.
TEST(SegmentFrame, BoxesMeetWithinReachAndLieApartBeyondInEveryDirection) {
  constexpr double kReachUlps = 4096;
  constexpr double kOrigin = 1e6;
  for (double degrees = 0; degrees < 180; degrees += 7.3) {
    const double angle = degrees * std::numbers::pi / 180;
    const TDoublePoint along{100 * std::cos(angle), 100 * std::sin(angle)};
    const TDoublePoint across{-std::sin(angle), std::cos(angle)};
    std::vector<TSegmentFrame::TSegment> pieces;
    for (int i = 0; i < 10; ++i) {
      const TDoublePoint a{kOrigin + i * across.x, kOrigin + i * across.y};
      pieces.push_back({a, {a.x + along.x, a.y + along.y}});
    }
    double largest = 0;
    for (const auto& [a, b] : pieces) largest = std::max({largest, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    const double reach = kReachUlps * std::numeric_limits<double>::epsilon() * largest;
    const TSegmentFrame frame = TSegmentFrame::LeastCovering(pieces);
    const auto& [a, b] = pieces[0];
    const TDoubleRect first = frame.Box(a, b, kReachUlps);
    for (const double gap : {0.0, 0.5 * reach, 0.99 * reach, -0.99 * reach}) {
      const TDoublePoint shift{gap * across.x, gap * across.y};
      EXPECT_TRUE(Meet(first, frame.Box({a.x + shift.x, a.y + shift.y}, {b.x + shift.x, b.y + shift.y}, kReachUlps)))
          << degrees << " degrees, gap " << gap;
    }
    for (const double gap : {16 * reach, -16 * reach}) {
      const TDoublePoint shift{gap * across.x, gap * across.y};
      EXPECT_FALSE(Meet(first, frame.Box({a.x + shift.x, a.y + shift.y}, {b.x + shift.x, b.y + shift.y}, kReachUlps)))
          << degrees << " degrees, gap " << gap;
    }
  }
}

}  // namespace
