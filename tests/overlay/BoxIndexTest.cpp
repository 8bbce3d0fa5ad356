/*
 * Checks a box index against a plain scan of every box. Random boxes with whole coordinates are
 * built into the index. Each point query through Holding and each box query through Overlapping
 * must then give, once sorted, exactly the indices the scan selects with Meet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "overlay/BoxIndex.h"

namespace {

// Intervals are closed, so boxes that share only a border or a corner meet: x ranges [0,5] and
// [5,9] meet because 5 <= 5.
bool Meet(const TDoubleRect& a, const TDoubleRect& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

TDoubleRect RandomBox(std::mt19937& random, double extent) {
  std::uniform_real_distribution<double> at(0, 100);
  std::uniform_real_distribution<double> size(0, extent);
  // Rounding makes many borders coincide exactly, and a size that rounds to 0 gives a flat or
  // point box.
  const double x = std::round(at(random)), y = std::round(at(random));
  return TDoubleRect{x, y, x + std::round(size(random)), y + std::round(size(random))};
}

// Boxes of whole coordinates, many touching at borders, nested and
// degenerate, against a scan of all of them.
TEST(BoxIndex, AnswersTheBoxesAScanFinds) {
  std::mt19937 random(5);
  // Count 0 checks that an empty index answers with nothing.
  for (int count : {0, 1, 15, 16, 17, 300, 5000}) {
    std::vector<TDoubleRect> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(RandomBox(random, i % 7 == 0 ? 60 : 6));
    TBoxIndex index;
    index.Build(boxes);
    EXPECT_EQ(index.Empty(), count == 0);
    for (int query = 0; query < 200; ++query) {
      // Even queries use extent 0, a single point, and pass its corner to Holding; odd queries use
      // boxes up to 10 wide.
      const TDoubleRect box = RandomBox(random, query % 2 == 0 ? 0 : 10);
      std::vector<int32_t> found;
      if (query % 2 == 0) {
        index.Holding(box.xmin, box.ymin, found);
      } else {
        index.Overlapping(box, found);
      }
      // The index's order of answers is not checked, so it is sorted to match the scan's ascending
      // list.
      std::sort(found.begin(), found.end());
      std::vector<int32_t> expected;
      for (int i = 0; i < count; ++i)
        if (Meet(boxes[size_t(i)], box)) expected.push_back(i);
      ASSERT_EQ(found, expected) << count << " boxes, query " << query;
    }
  }
}

}  // namespace
