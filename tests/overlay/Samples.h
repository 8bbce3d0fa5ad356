// The two built-in operands of the overlay test window, as point arrays and
// ring sizes (ring 1 the outer contour, further rings holes).
#pragma once

#include <cstdint>
#include <vector>

#include "overlay/PointTypes.h"

struct TSample {
  std::vector<TDoublePoint> points;
  std::vector<int32_t> sizes;
  int32_t RingCount() const { return int32_t(sizes.size()); }
};

// Ring 1 is not closed, ring 2 is.
inline TSample SampleA() {
  return {{{15, 10}, {102, 15}, {100, 100}, {5, 100}, {50, 120}, {0, 130}, {10, 10},  //
           {40, 50}, {50, 60}, {60, 40}, {40, 50}},
          {7, 4}};
}

inline TSample SampleB() {
  return {{{10, 10}, {99, -10}, {120, 90}, {10, 120}, {10, 10},  //
           {45, 30}, {70, 70}, {25, 60}, {45, 30},                //
           {80, 40}, {105, 50}, {75, 55}, {80, 40},               //
           {15, 115}, {20, 110}, {15, 110}, {15, 115}},
          {5, 4, 4, 4}};
}

// The same operand with every ring closed, as the overlay engine hands it on.
inline TSample Closed(const TSample& sample) {
  TSample closed;
  auto ring = sample.points.begin();
  for (int32_t size : sample.sizes) {
    const TDoublePoint first = ring[0];
    const TDoublePoint last = ring[size - 1];
    closed.points.insert(closed.points.end(), ring, ring + size);
    int32_t closedSize = size;
    if (first.x != last.x || first.y != last.y) {
      closed.points.push_back(first);
      ++closedSize;
    }
    closed.sizes.push_back(closedSize);
    ring += size;
  }
  return closed;
}
