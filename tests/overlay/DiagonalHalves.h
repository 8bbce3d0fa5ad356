// The halves of a box (Halves) turned by 45 degrees, so that their shared
// cut runs along a diagonal: every piece of the cut slants, and the boxes
// of the pieces, square rather than flat, overlap many others along the
// grid's axes. Both halves turn each point of the cut alike, so it stays
// shared.
#pragma once

#include <numbers>
#include <utility>

#include "tests/overlay/GrowthOperands.h"

inline std::pair<TSample, TSample> DiagonalHalves(int n, double width, double height) {
  auto halves = Halves(n, width, height);
  const double turn = std::numbers::sqrt2 / 2;
  for (TSample* half : {&halves.first, &halves.second})
    for (TDoublePoint& p : half->points) p = {turn * (p.x - p.y), turn * (p.x + p.y)};
  return halves;
}
