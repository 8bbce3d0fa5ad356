#include "overlay/BoxTree.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

// Orders the boxes numbered in [begin, end) so that every run of leaves
// lies together: split at a multiple of the leaf size in the middle along the
// axis in which the centres spread farther, each half ordered the same way.
// The split follows the data, so a boundary along x is cut along x and one
// along y along y.
void OrderForLeaves(std::vector<size_t>::iterator begin, std::vector<size_t>::iterator end,
                    const std::vector<TGridBox>& boxes, size_t leafSize) {
  const size_t count = size_t(end - begin);
  if (count <= leafSize) return;
  // Twice the centres, which stay integers.
  const auto centre = [&boxes](size_t i, bool alongX) {
    return alongX ? boxes[i].x0 + boxes[i].x1 : boxes[i].y0 + boxes[i].y1;
  };
  int64_t low[2] = {INT64_MAX, INT64_MAX};
  int64_t high[2] = {INT64_MIN, INT64_MIN};
  for (auto i = begin; i != end; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      low[axis] = std::min(low[axis], centre(*i, axis == 0));
      high[axis] = std::max(high[axis], centre(*i, axis == 0));
    }
  }
  const bool alongX = high[0] - low[0] >= high[1] - low[1];
  const size_t leaves = (count + leafSize - 1) / leafSize;
  const auto middle = begin + std::ptrdiff_t((leaves / 2) * leafSize);
  std::nth_element(begin, middle, end, [&](size_t i, size_t j) { return centre(i, alongX) < centre(j, alongX); });
  OrderForLeaves(begin, middle, boxes, leafSize);
  OrderForLeaves(middle, end, boxes, leafSize);
}

}  // namespace

TBoxTree::TBoxTree(const std::vector<TGridBox>& boxes) {
  if (boxes.empty()) return;
  FNumbers.resize(boxes.size());
  std::iota(FNumbers.begin(), FNumbers.end(), size_t(0));
  OrderForLeaves(FNumbers.begin(), FNumbers.end(), boxes, Fanout);
  std::vector<TGridBox>& leafBoxes = FLevels.emplace_back();
  leafBoxes.reserve(boxes.size());
  for (const size_t number : FNumbers) leafBoxes.push_back(boxes[number]);
  while (FLevels.back().size() > Fanout) {
    const std::vector<TGridBox>& below = FLevels.back();
    std::vector<TGridBox> nodes;
    nodes.reserve((below.size() + Fanout - 1) / Fanout);
    for (size_t start = 0; start < below.size(); start += Fanout) {
      TGridBox node = below[start];
      for (size_t i = start + 1; i < std::min(below.size(), start + Fanout); ++i) {
        node.x0 = std::min(node.x0, below[i].x0);
        node.y0 = std::min(node.y0, below[i].y0);
        node.x1 = std::max(node.x1, below[i].x1);
        node.y1 = std::max(node.y1, below[i].y1);
      }
      nodes.push_back(node);
    }
    FLevels.push_back(std::move(nodes));
  }
}
