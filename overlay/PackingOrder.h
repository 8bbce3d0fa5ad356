// OrderForPacking orders boxes for a tree packed bottom-up from runs of
// leafSize consecutive boxes (TBoxTree, TBoxIndex), so that the boxes of a
// run, and of every node above it, lie together and overlap little: the
// boxes are halved at a multiple of the leaf size along one axis, each half
// ordered the same way. The axis is the one along which the centres spread
// farthest measured in the boxes' mean extent along it, so that boxes long
// across a boundary (the pieces of a wavy cut across a wide box) are cut
// along the boundary, not across it, and a query meets about log n nodes
// whatever the boundary's direction; boxes of no extent (points) are cut
// along the wider spread of their centres.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

// centre(box, axis) and extent(box, axis) answer a box's centre (or any
// fixed multiple of it) and its extent along x (axis 0) or y (axis 1).
template <class Iterator, class Centre, class Extent>
void OrderForPacking(Iterator begin, Iterator end, size_t leafSize, const Centre& centre, const Extent& extent) {
  const size_t count = size_t(end - begin);
  if (count <= leafSize) return;
  double spread[2] = {0, 0};
  double meanExtent[2] = {0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    auto low = centre(*begin, axis);
    auto high = low;
    for (Iterator i = begin; i != end; ++i) {
      low = std::min(low, centre(*i, axis));
      high = std::max(high, centre(*i, axis));
      meanExtent[axis] += double(extent(*i, axis)) / double(count);
    }
    spread[axis] = double(high - low);
  }
  // spread x / extent x against spread y / extent y, without dividing.
  const double acrossX = spread[0] * meanExtent[1];
  const double acrossY = spread[1] * meanExtent[0];
  const int axis = acrossX != acrossY ? (acrossX > acrossY ? 0 : 1) : (spread[0] >= spread[1] ? 0 : 1);
  const size_t leaves = (count + leafSize - 1) / leafSize;
  const Iterator middle = begin + std::ptrdiff_t((leaves / 2) * leafSize);
  using TItem = typename std::iterator_traits<Iterator>::value_type;
  std::nth_element(begin, middle, end,
                   [&](const TItem& a, const TItem& b) { return centre(a, axis) < centre(b, axis); });
  OrderForPacking(begin, middle, leafSize, centre, extent);
  OrderForPacking(middle, end, leafSize, centre, extent);
}
