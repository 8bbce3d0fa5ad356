/*
 * Builds a packed box hierarchy over integer grid boxes. The box numbers are reordered by
 * OrderForPacking, and the leaf level copies the boxes in that order, with FNumbers giving each
 * one's input number. Each higher level holds the covering box of up to Fanout consecutive boxes
 * below.
 */
#include "overlay/BoxTree.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "overlay/PackingOrder.h"

TBoxTree::TBoxTree(const std::vector<TGridBox>& boxes) {
  // No boxes leaves both FNumbers and FLevels empty.
  if (boxes.empty()) return;
  FNumbers.resize(boxes.size());
  std::iota(FNumbers.begin(), FNumbers.end(), size_t(0));
  // Twice the centres, which stay integers.
  const auto centre = [&boxes](size_t i, int axis) { return axis == 0 ? boxes[i].x0 + boxes[i].x1 : boxes[i].y0 + boxes[i].y1; };
  const auto extent = [&boxes](size_t i, int axis) { return axis == 0 ? boxes[i].x1 - boxes[i].x0 : boxes[i].y1 - boxes[i].y0; };
  OrderForPacking(FNumbers.begin(), FNumbers.end(), Fanout, centre, extent);
  std::vector<TGridBox>& leafBoxes = FLevels.emplace_back();
  leafBoxes.reserve(boxes.size());
  for (const size_t number : FNumbers) leafBoxes.push_back(boxes[number]);
  // Stops once a level has at most Fanout boxes, so the top level may hold several boxes rather
  // than one root.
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
