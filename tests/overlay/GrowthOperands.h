// Operands whose size the growth tests and the overlay benchmark scale:
// a square with many holes, two halves of a box that share a long cut, and
// a comb beside a shifted copy of itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "tests/overlay/OverlayOperands.h"
#include "tests/overlay/Samples.h"

// The square (0, 0)-(m, m) with m x m square holes of side 0.5, one in the
// middle of each unit cell.
inline TSample HoledSquare(int m) {
  TSample square = Rect(0, 0, m, m);
  for (int row = 0; row < m; ++row) {
    for (int column = 0; column < m; ++column) {
      const TSample hole = Rect(column + 0.25, row + 0.25, column + 0.75, row + 0.75);
      square.points.insert(square.points.end(), hole.points.begin(), hole.points.end());
      square.sizes.push_back(4);
    }
  }
  return square;
}

// A box over the lower half of HoledSquare(m), wider than the square, whose
// top edge cuts the middle row of holes in half.
inline TSample LowerHalfBox(int m) { return Rect(-1, -1, m + 1, m / 2 + 0.5); }

// The two halves of a box `width` wide and `height` tall, cut from south to
// north by a wavy line of n vertices round the middle; every piece of the
// cut is a piece of both halves.
inline std::pair<TSample, TSample> Halves(int n, double width, double height) {
  std::mt19937 random(43);
  std::uniform_real_distribution<double> wiggle(-0.25, 0.25);
  std::vector<TDoublePoint> cut;
  for (int i = 0; i < n; ++i) cut.push_back({width / 2 + wiggle(random) * width / 2, height * i / (n - 1)});
  TSample west{cut, {}};
  west.points.push_back({0, height});
  west.points.push_back({0, 0});
  west.sizes.push_back(int32_t(west.points.size()));
  TSample east{{cut.rbegin(), cut.rend()}, {}};
  east.points.push_back({width, 0});
  east.points.push_back({width, height});
  east.sizes.push_back(int32_t(east.points.size()));
  return {west, east};
}

// A comb of `teeth` teeth 100 units long side by side across 100 units,
// and a copy shifted across by a quarter of their spacing and up by 0.3:
// each tooth of one crosses the spine and the tip of a tooth of the other.
// The more teeth, the finer the crossing finder's grid, and the more of
// its cells each tooth crosses.
inline std::pair<TSample, TSample> CombPair(int teeth) {
  TSample comb = Comb(teeth, 101, false);
  const double spacing = 100.0 / teeth;
  for (TDoublePoint& p : comb.points) p.x *= spacing;
  return {comb, Shifted(comb, 0.25 * spacing, 0.3)};
}

// A comb of `teeth` teeth 10 units long (Comb) and a thin box across all of
// them, wider than the comb: each long edge of the box crosses both edges of
// every tooth, 2 x teeth crossings on one edge, as a road across parcels.
inline std::pair<TSample, TSample> CombCrossedByBox(int teeth) {
  return {Comb(teeth, 11, false), Rect(-1, 5.25, teeth + 1, 5.75)};
}

// A slab teeth units long with a square hole of side 0.5 in the middle of
// each unit, and a thin box along the slab, longer than it, through every
// hole: each long edge of the box crosses two edges of every hole.
inline std::pair<TSample, TSample> HolesCrossedByBox(int holes) {
  TSample slab = Rect(0, 0, holes, 1);
  for (int i = 0; i < holes; ++i) {
    const TSample hole = Rect(i + 0.25, 0.25, i + 0.75, 0.75);
    slab.points.insert(slab.points.end(), hole.points.begin(), hole.points.end());
    slab.sizes.push_back(4);
  }
  return {slab, Rect(-1, 0.4, holes + 1, 0.6)};
}
