// TBoxIndex files boxes once and answers which of them hold a point. The
// boxes are packed bottom up in the order of OrderForPacking, sixteen to a
// node, each node keeping the box around its children, so that a query
// descends about log n nodes and looks at the boxes near the point only,
// whatever the boxes' shape or the direction in which they line up. Boxes are closed: a point on a border is held. The
// boxes must be finite.
#pragma once

#include <cstdint>
#include <vector>

#include "overlay/PointTypes.h"

class TBoxIndex {
 public:
  // Files boxes[i] under the number i.
  void Build(const std::vector<TDoubleRect>& boxes);
  bool Empty() const { return FLevels.empty(); }
  // Appends to held the numbers of the boxes that hold (px, py), in no
  // particular order.
  void Holding(double px, double py, std::vector<int32_t>& held) const;
  // Appends to met the numbers of the boxes that meet box, borders included.
  void Overlapping(const TDoubleRect& box, std::vector<int32_t>& met) const;
  // The nodes and entries whose boxes the queries so far compared: the work.
  uint64_t Compared() const { return FCompared; }

 private:
  static constexpr int32_t Fanout = 16;
  struct TNode {
    TDoubleRect box;
    int32_t first;  // first child: a node of the level below, or an entry
    int32_t count;
  };
  struct TEntry {
    TDoubleRect box;
    int32_t number;
  };

  // The nodes over count children, Fanout consecutive ones to a node;
  // boxOf(i) answers child i's box.
  template <class BoxOf>
  static std::vector<TNode> Pack(size_t count, BoxOf boxOf);
  void Visit(size_t level, const TNode& node, const TDoubleRect& box, std::vector<int32_t>& met) const;

  std::vector<TEntry> FEntries;
  std::vector<std::vector<TNode>> FLevels;  // FLevels[0] over the entries, the last level one root
  mutable uint64_t FCompared = 0;
};
