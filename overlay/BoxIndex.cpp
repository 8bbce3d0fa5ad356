/*
 * Files boxes under their input positions and answers point and box queries by descending a packed
 * hierarchy. Build tags each box with its number, reorders the entries with OrderForPacking, then
 * has Pack cover them level by level until one root remains. Overlapping starts Visit at that
 * root, prunes every node whose box misses the query, and counts each comparison in FCompared.
 */
#include "overlay/BoxIndex.h"

#include <algorithm>
#include <cstddef>

#include "overlay/PackingOrder.h"

namespace {

bool Overlap(const TDoubleRect& a, const TDoubleRect& b) {
  // Closed intervals on both axes, so boxes touching only at a border or corner meet.
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

TDoubleRect Around(const TDoubleRect& a, const TDoubleRect& b) {
  return TDoubleRect{std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
                     std::max(a.ymax, b.ymax)};
}

// Halving each end before adding keeps the centre finite even when both ends lie near the largest
// double.
double CentreX(const TDoubleRect& box) { return box.xmin / 2 + box.xmax / 2; }
double CentreY(const TDoubleRect& box) { return box.ymin / 2 + box.ymax / 2; }

}  // namespace

void TBoxIndex::Build(const std::vector<TDoubleRect>& boxes) {
  FEntries.clear();
  FLevels.clear();
  // With no boxes FLevels stays empty, so Empty() holds and queries append nothing.
  if (boxes.empty()) return;
  for (size_t i = 0; i < boxes.size(); ++i) FEntries.push_back(TEntry{boxes[i], int32_t(i)});
  const auto centre = [](const TEntry& e, int axis) { return axis == 0 ? CentreX(e.box) : CentreY(e.box); };
  const auto extent = [](const TEntry& e, int axis) { return axis == 0 ? e.box.xmax - e.box.xmin : e.box.ymax - e.box.ymin; };
  OrderForPacking(FEntries.begin(), FEntries.end(), size_t(Fanout), centre, extent);
  FLevels.push_back(Pack(FEntries.size(), [this](size_t i) { return FEntries[i].box; }));
  // Example: 300 entries give 19 nodes, then 2, then 1 root; a single entry already yields a
  // one-node level that serves as root.
  while (FLevels.back().size() > 1) {
    const std::vector<TNode>& below = FLevels.back();
    // Pack finishes reading below before push_back can reallocate FLevels.
    FLevels.push_back(Pack(below.size(), [&below](size_t i) { return below[i].box; }));
  }
}

template <class BoxOf>
std::vector<TBoxIndex::TNode> TBoxIndex::Pack(size_t count, BoxOf boxOf) {
  std::vector<TNode> level;
  for (size_t start = 0; start < count; start += Fanout) {
    const size_t end = std::min(start + Fanout, count);
    // The last node takes the remainder: 35 children give nodes of 16, 16 and 3.
    TNode node{boxOf(start), int32_t(start), int32_t(end - start)};
    for (size_t i = start + 1; i < end; ++i) node.box = Around(node.box, boxOf(i));
    level.push_back(node);
  }
  return level;
}

void TBoxIndex::Holding(double px, double py, std::vector<int32_t>& held) const {
  Overlapping(TDoubleRect{px, py, px, py}, held);
}

void TBoxIndex::Overlapping(const TDoubleRect& box, std::vector<int32_t>& met) const {
  if (!FLevels.empty()) Visit(FLevels.size() - 1, FLevels.back()[0], box, met);
}

void TBoxIndex::Visit(size_t level, const TNode& node, const TDoubleRect& box, std::vector<int32_t>& met) const {
  ++FCompared;
  if (!Overlap(node.box, box)) return;
  for (int32_t i = node.first; i < node.first + node.count; ++i) {
    if (level == 0) {
      ++FCompared;
      if (Overlap(FEntries[size_t(i)].box, box)) met.push_back(FEntries[size_t(i)].number);
    } else {
      Visit(level - 1, FLevels[level - 1][size_t(i)], box, met);
    }
  }
}
