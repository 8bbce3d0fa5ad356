// TBoxTree answers which of a fixed set of boxes meet a query box, in time
// that grows with the logarithm of their number and with the boxes met,
// whatever the boxes' shape or the direction in which they line up: a tree
// packed bottom-up from boxes sorted into vertical slices by their centres'
// x and within each slice by their centres' y. Boxes are on the integer grid
// of the snap-rounding noder, borders included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    const std::vector<TGridBox>& top = FLevels.back();
    for (size_t node = 0; node < top.size(); ++node) Descend(FLevels.size() - 1, node, box, visit);
  }

 private:
  static constexpr size_t Fanout = 8;

  template <class Visit>
  void Descend(size_t level, size_t node, const TGridBox& box, Visit& visit) const {
    if (!FLevels[level][node].Meets(box)) return;
    if (level == 0) {
      visit(FNumbers[node]);
      return;
    }
    const size_t end = std::min(FLevels[level - 1].size(), (node + 1) * Fanout);
    for (size_t child = node * Fanout; child < end; ++child) Descend(level - 1, child, box, visit);
  }

  std::vector<std::vector<TGridBox>> FLevels;  // the boxes in tree order, then each level's nodes
  std::vector<size_t> FNumbers;                // per leaf, the number of its box
};
