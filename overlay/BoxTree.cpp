#include "overlay/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

TBoxTree::TBoxTree(const std::vector<TGridBox>& boxes) {
  if (boxes.empty()) return;
  FNumbers.resize(boxes.size());
  std::iota(FNumbers.begin(), FNumbers.end(), size_t(0));
  // Twice the centres, which stay integers.
  const auto centreX = [&boxes](size_t i) { return boxes[i].x0 + boxes[i].x1; };
  const auto centreY = [&boxes](size_t i) { return boxes[i].y0 + boxes[i].y1; };
  std::sort(FNumbers.begin(), FNumbers.end(), [&](size_t i, size_t j) { return centreX(i) < centreX(j); });
  const size_t leaves = (boxes.size() + Fanout - 1) / Fanout;
  const size_t slices = size_t(std::ceil(std::sqrt(double(leaves))));
  const size_t perSlice = ((leaves + slices - 1) / slices) * Fanout;
  for (size_t start = 0; start < FNumbers.size(); start += perSlice) {
    const auto end = FNumbers.begin() + std::ptrdiff_t(std::min(FNumbers.size(), start + perSlice));
    std::sort(FNumbers.begin() + std::ptrdiff_t(start), end, [&](size_t i, size_t j) { return centreY(i) < centreY(j); });
  }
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
