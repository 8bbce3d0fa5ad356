// TBoxTree answers which of a fixed set of boxes meet a query box, in time
// that grows with the logarithm of their number and with the boxes met,
// whatever the boxes' shape or the direction in which they line up: a tree
// packed bottom-up from boxes ordered by OrderForPacking. Boxes are on the
// integer grid of the snap-rounding noder, borders included.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct TGridBox {
  int64_t x0;
  int64_t y0;
  int64_t x1;
  int64_t y1;
  bool Meets(const TGridBox& other) const {
    return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
  }
};

class TBoxTree {
 public:
  // The boxes are numbered by their place in the vector.
  explicit TBoxTree(const std::vector<TGridBox>& boxes);

  // Calls visit(number) for every box that meets box.
  template <class Visit>
  void Query(const TGridBox& box, Visit&& visit) const {
    if (FLevels.empty()) return;
    // (level, node) pairs whose boxes meet box, still to descend.
    std::vector<std::pair<size_t, size_t>>& pending = FPending;
    pending.clear();
    const size_t top = FLevels.size() - 1;
    for (size_t node = 0; node < FLevels[top].size(); ++node)
      if (FLevels[top][node].Meets(box)) pending.emplace_back(top, node);
    while (!pending.empty()) {
      const auto [level, node] = pending.back();
      pending.pop_back();
      if (level == 0) {
        visit(FNumbers[node]);
        continue;
      }
      const std::vector<TGridBox>& below = FLevels[level - 1];
      const size_t end = std::min(below.size(), (node + 1) * Fanout);
      for (size_t child = node * Fanout; child < end; ++child)
        if (below[child].Meets(box)) pending.emplace_back(level - 1, child);
    }
  }

  // Calls visit(one, other) once for every pair of different boxes that meet,
  // walking the tree against itself so that only meeting nodes are paired.
  template <class Visit>
  void Pairs(Visit&& visit) const {
    if (FLevels.empty()) return;
    // (level, node, node) triples whose boxes meet, still to descend; the
    // first node never after the second.
    std::vector<std::array<size_t, 3>>& pending = FPendingPairs;
    pending.clear();
    const size_t top = FLevels.size() - 1;
    const auto pairChildren = [&](size_t level, size_t first, size_t firstEnd, size_t second, size_t secondEnd) {
      const std::vector<TGridBox>& boxes = FLevels[level];
      for (size_t i = first; i < firstEnd; ++i)
        for (size_t j = first == second ? i : second; j < secondEnd; ++j)
          if (boxes[i].Meets(boxes[j])) pending.push_back({level, i, j});
    };
    pairChildren(top, 0, FLevels[top].size(), 0, FLevels[top].size());
    while (!pending.empty()) {
      const auto [level, one, other] = pending.back();
      pending.pop_back();
      if (level == 0) {
        if (one != other) visit(FNumbers[one], FNumbers[other]);
        continue;
      }
      const size_t count = FLevels[level - 1].size();
      pairChildren(level - 1, one * Fanout, std::min(count, (one + 1) * Fanout), other * Fanout,
                   std::min(count, (other + 1) * Fanout));
    }
  }

 private:
  static constexpr size_t Fanout = 8;

  std::vector<std::vector<TGridBox>> FLevels;  // the boxes in tree order, then each level's nodes
  std::vector<size_t> FNumbers;                // per leaf, the number of its box
  // Kept between queries; one query at a time.
  mutable std::vector<std::pair<size_t, size_t>> FPending;
  mutable std::vector<std::array<size_t, 3>> FPendingPairs;
};
