/*
 * Tests the growable lists and the NewCapacity rule that sizes them. Add grows geometrically,
 * while SetItem and Grow allocate just what is asked plus any fixed spare. GetItem, Insert and
 * Delete take positions from 1 and answer neutrally, with zero or false, outside the list. The
 * vertex and triple lists also drop runs of near-equal entries, and the triple list sorts rows by
 * one column.
 */
#include <gtest/gtest.h>

#include <vector>

#include "overlay/Containers.h"

namespace {

TEST(NewCapacity, GrowsByTheNeededCountWithinTheSteps) {
  struct Case {
    int32_t needed, capacity, grown;
    bool answer;
  };
  // Every case fits grown = needed + needed × factor, with that step kept between 10 and 10000.
  // For 20000 the step of 20000 is cut to 10000, giving 30000. For 5 it is raised to 10, giving
  // 15. When the capacity already suffices, grown is the capacity and the answer is false.
  for (const Case c : {Case{25, 20, 50, true}, Case{20000, 19999, 30000, true}, Case{5, 0, 15, true},
                       Case{20, 20, 20, false}, Case{0, -1, -1, false}}) {
    int32_t grown = -7;
    EXPECT_EQ(NewCapacity(c.needed, c.capacity, grown, 1.0, 10000, 10), c.answer) << c.needed;
    EXPECT_EQ(grown, c.grown) << c.needed;
  }
  int32_t grown = 0;
  EXPECT_TRUE(NewCapacity(100, 0, grown, 1.0, 0, 0));  // steps raised to at least 1
  EXPECT_EQ(grown, 101);
  // Adding at least ten to INT32_MAX - 5 overflows int32, and the overflow is reported as
  // bad_alloc rather than wrapping.
  EXPECT_THROW(NewCapacity(INT32_MAX - 5, 0, grown, 1.0, 100000, 10), std::bad_alloc);
}

// Adding one element at a time at least doubles a full list, so a list of
// n elements is copied about log n times; Grow keeps its exact rule.
TEST(IntCont, AddingDoublesAFullListAndGrowKeepsTenSpare) {
  TIntCont list;
  std::vector<int32_t> capacities;
  for (int32_t v = 1; v <= 100; ++v) {
    list.Add(v);
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  // A full list doubles: 11 holds 11 Adds, and the twelfth moves it to 22.
  EXPECT_EQ(capacities, (std::vector<int32_t>{11, 22, 44, 88, 176}));
  TRecCont records;
  records.SetRecordSize(8);
  const double record = 1;
  // Inserting records follows the same doubling: 11, then 22 at the twelfth record.
  for (int i = 0; i < 12; ++i) records.Insert(1, &record);
  EXPECT_EQ(records.Capacity(), 22);
  TIntCont grown;
  // Grow adds a fixed ten spare with no doubling: 100 becomes 110.
  grown.Grow(100);
  EXPECT_EQ(grown.Capacity(), 110);
}

TEST(IntCont, AnswersNeutrallyOutsideTheListAndFillsGapsWithZeros) {
  TIntCont list;
  EXPECT_EQ(list.Items(), nullptr);
  for (int32_t v : {4, 5, 6}) list.Add(v);
  EXPECT_EQ(list.Capacity(), 11);  // needed + 10
  // Position 0 and positions past the count read as 0 rather than failing.
  EXPECT_EQ(list.GetItem(0), 0);
  EXPECT_EQ(list.GetItem(4), 0);
  // Writing past the count extends the list and zero-fills the gap, so count 3 becomes 6 with 0 at
  // positions 4 and 5.
  list.SetItem(6, 9);
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ((std::vector<int32_t>(list.Items(), list.Items() + 6)), (std::vector<int32_t>{4, 5, 6, 0, 0, 9}));
  EXPECT_FALSE(list.Delete(7));
  // Deleting position 1 shifts the rest down, so 5 now sits at 1.
  EXPECT_TRUE(list.Delete(1));
  EXPECT_EQ(list.GetItem(1), 5);
  // Assigning zero items is refused and keeps the count at 5.
  EXPECT_FALSE(list.Assign(list.Items(), 0));
  EXPECT_EQ(list.Count(), 5);
  const int32_t values[] = {1, 2};
  EXPECT_TRUE(list.Assign(values, 2));
  EXPECT_EQ(list.Count(), 2);
  // Reset empties the list but keeps its storage, while Clear frees it.
  list.Reset();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_NE(list.Items(), nullptr);
  list.Clear();
  EXPECT_EQ(list.Items(), nullptr);
  EXPECT_EQ(list.Capacity(), 0);
  // Ten spare elements beyond the largest count are more than an int32 holds.
  EXPECT_THROW(list.SetItem(INT32_MAX, 1), std::bad_alloc);
  // The count stays 0 after the throw, so a failed growth leaves the list as it was.
  EXPECT_THROW(list.Grow(INT32_MAX - 3), std::bad_alloc);
  EXPECT_EQ(list.Count(), 0);
}

TEST(RecCont, InsertsDeletesRangesAndRefusesBadRequests) {
  TRecCont list;
  list.SetRecordSize(sizeof(int16_t));
  for (int16_t v : {1, 2, 3, 4, 5}) list.Add(&v);
  // A null record is ignored, leaving the count at 5.
  list.Add(nullptr);
  EXPECT_EQ(list.Count(), 5);
  const int16_t x = 99;
  // Insert accepts positions 1 to count + 1 only and refuses a null record.
  EXPECT_FALSE(list.Insert(7, &x));
  EXPECT_FALSE(list.Insert(0, &x));
  EXPECT_FALSE(list.Insert(2, nullptr));
  EXPECT_TRUE(list.Insert(6, &x));  // count + 1 appends
  EXPECT_TRUE(list.Insert(1, &x));
  int16_t got = 0;
  EXPECT_TRUE(list.GetItem(1, &got));
  EXPECT_EQ(got, 99);
  EXPECT_TRUE(list.GetItem(7, &got));
  EXPECT_EQ(got, 99);
  got = -1;
  // A failed read leaves the output untouched.
  EXPECT_FALSE(list.GetItem(8, &got));
  EXPECT_EQ(got, -1);
  EXPECT_FALSE(list.DeleteRange(0, 3));
  EXPECT_FALSE(list.DeleteRange(3, 2));
  EXPECT_FALSE(list.DeleteRange(8, 9));
  // Positions 3 to 7 are removed from 7 records, leaving 2.
  EXPECT_TRUE(list.DeleteRange(3, 100));  // clamped to the count
  EXPECT_EQ(list.Count(), 2);
  // Writing at 4 on 2 records zero-fills record 3.
  list.SetItem(4, &x);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.GetItem(3, &got));
  EXPECT_EQ(got, 0);
}

TEST(DoubleDoubleCont, GrowsGeometricallyWhenAddingAndExactlyWhenWriting) {
  TDoubleDoubleCont list;
  list.Add({1, 2});
  EXPECT_EQ(list.Capacity(), 11);  // 1 + the smallest step 10
  for (int i = 0; i < 11; ++i) list.Add({0, 0});
  // Twelve elements need 12 + 12 = 24 under the NewCapacity rule, unlike the int list's doubling
  // to 22.
  EXPECT_EQ(list.Capacity(), 24);
  TDoubleDoubleCont written;
  written.SetItem(5, {3, 4});
  EXPECT_EQ(written.Count(), 5);
  // SetItem allocates exactly up to the written position, with no spare.
  EXPECT_EQ(written.Capacity(), 5);
  EXPECT_EQ(written.GetItem(2).x, 0);
  EXPECT_EQ(written.GetItem(6).y, 0);
  EXPECT_EQ(written.GetItem(5).y, 4);
  TDoubleDoubleCont empty;
  // An empty source is refused and leaves the target as it was.
  EXPECT_FALSE(written.AssignFrom(empty));
  EXPECT_EQ(written.Count(), 5);
  EXPECT_TRUE(empty.AssignFrom(written));
  EXPECT_EQ(empty.Capacity(), 5);
  EXPECT_EQ(empty.GetItem(5).x, 3);
}

TEST(AttrContM, RemovesRunsWithinTheToleranceOfTheKeptVertex) {
  struct Case {
    std::vector<double> xs;
    double tolerance;
    int32_t removed;
    std::vector<double> kept;
  };
  // Each vertex is compared with the last kept one, not with its neighbour. With tolerance 1, 0.6
  // lies within 1 of 0 and goes, 1.2 lies 1.2 from 0 and stays, and 1.8 lies within 1 of 1.2 and
  // goes.
  for (const Case& c : {Case{{0, 0, 1, 1, 2}, 0, 2, {0, 1, 2}}, Case{{0, 0.6, 1.2, 1.8}, 1, 2, {0, 1.2}},
                        Case{{0, 0.5, 0.5, 0.5}, 0, 2, {0, 0.5}}, Case{{3, 3, 3}, 0, 2, {3}}}) {
    TAttrContM list;
    for (double x : c.xs) list.Add(TAttrVertex{x, 0, 0, 0, 0});
    int32_t removed = -1;
    ASSERT_TRUE(list.RemoveDuplicates(int32_t(c.xs.size()), 1, c.tolerance, removed));
    EXPECT_EQ(removed, c.removed);
    std::vector<double> kept;
    for (int32_t i = 0; i < list.Count(); ++i) kept.push_back(list.Items()[i].x);
    EXPECT_EQ(kept, c.kept);
  }
  TAttrContM list;
  int32_t removed = 5;
  EXPECT_FALSE(list.RemoveDuplicates(1, 2, 0, removed));
  // removed is reset to 0 even when the call is refused.
  EXPECT_EQ(removed, 0);
  for (int i = 0; i < 3; ++i) list.Add(TAttrVertex{1, 1, 0, 0, 0});
  EXPECT_FALSE(list.RemoveDuplicates(1, 1, 0, removed));
  EXPECT_FALSE(list.RemoveDuplicates(1, 3, -1, removed));
  EXPECT_FALSE(list.RemoveDuplicates(3, 9, 0, removed));  // from must lie below the count
  EXPECT_FALSE(list.RemoveDuplicates(0, 2, 0, removed));
  EXPECT_TRUE(list.RemoveDuplicates(2, 9, 0, removed));  // to is clamped
  EXPECT_EQ(list.Count(), 2);
}

// Runs of several lists compacted into one: each run's kept vertices move
// down to follow the last one written, overlapping runs included, and the
// vertices past them stay until the list is cut.
TEST(AttrContM, KeepsAndMovesRunsDownToAWritePosition) {
  TAttrContM list;
  for (double x : {9.0, 1.0, 1.0, 2.0, 2.0, 2.0, 3.0, 4.0, 4.0}) list.Add(TAttrVertex{x, 0, 0, 0, 0});
  list.Items()[2].link = 7;  // a removed repeat takes its attributes with it
  EXPECT_EQ(list.KeepDistinct(2, 6, 1, 0), 2);  // 1, 1, 2, 2, 2 -> 1, 2 over the 9
  // Each write position is the previous one plus the count just returned: 1 + 2 = 3, then 3 + 1 =
  // 4.
  EXPECT_EQ(list.MoveRange(7, 7, 3), 1);       // the 3 alone
  EXPECT_EQ(list.MoveRange(8, 7, 4), 0);       // an empty run moves nothing
  EXPECT_EQ(list.KeepDistinct(8, 9, 4, 0), 1);
  // This cuts the stale vertices left past the four written.
  ASSERT_TRUE(list.DeleteRange(5, list.Count()));
  std::vector<double> kept;
  for (int32_t i = 0; i < list.Count(); ++i) {
    kept.push_back(list.Items()[i].x);
    EXPECT_EQ(list.Items()[i].link, 0);
  }
  EXPECT_EQ(kept, (std::vector<double>{1, 2, 3, 4}));
}

TEST(AttrContM, AssignsPointsWithClearedAttributesAndGivesBounds) {
  TAttrContM list;
  TDoubleRect box{1, 1, 1, 1};
  EXPECT_FALSE(list.GetBounds(box));
  // An empty list refuses and zeroes the box.
  EXPECT_EQ(box.xmax, 0);
  list.Add(TAttrVertex{0, 0, 7, 1, 1});
  const TDoublePoint points[] = {{3, -1}, {-2, 5}};
  EXPECT_FALSE(list.AssignPoints(points, 0));
  EXPECT_FALSE(list.AddMany(nullptr, 1));
  ASSERT_TRUE(list.AssignPoints(points, 2));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items()[0].link, 0);
  EXPECT_EQ(list.Items()[0].inside, 0);
  EXPECT_TRUE(list.GetBounds(box));
  EXPECT_EQ(box.xmin, -2);
  EXPECT_EQ(box.ymin, -1);
  EXPECT_EQ(box.xmax, 3);
  EXPECT_EQ(box.ymax, 5);
}

TEST(T3DoubleCont, KeepsTheFirstOfEachRunAndSortsByAColumn) {
  T3DoubleCont triples;
  for (double x : {0.0, 0.6, 1.2, 1.8}) triples.Add(TDoubleTriple{{x, 0, 0}});
  // Unlike the vertex list, the triples chain: each of 0.6, 1.2 and 1.8 lies within 1 of its
  // predecessor, so only the first remains.
  triples.RemoveDuplicates(1);
  ASSERT_EQ(triples.Count(), 1);
  EXPECT_EQ(triples.GetItem(1).v[0], 0);
  EXPECT_EQ(triples.GetItem(2).v[0], 0);

  T3DoubleCont list;
  const std::vector<double> keys = {5, 3, 9, 1, 3, 7, 2, 8, 0, 6};
  for (size_t i = 0; i < keys.size(); ++i) list.Add(TDoubleTriple{{double(i), keys[i], -keys[i]}});
  // Columns run from 1 to 3, and a refused sort leaves the order untouched.
  EXPECT_FALSE(list.SortByColumn(4));
  EXPECT_FALSE(list.SortByColumn(0));
  EXPECT_EQ(list.GetItem(1).v[1], 5);
  ASSERT_TRUE(list.SortByColumn(2));
  for (int32_t i = 2; i <= list.Count(); ++i) EXPECT_LE(list.GetItem(i - 1).v[1], list.GetItem(i).v[1]);
  ASSERT_TRUE(list.SortByColumn(3));
  for (int32_t i = 2; i <= list.Count(); ++i) EXPECT_LE(list.GetItem(i - 1).v[2], list.GetItem(i).v[2]);
  // Whole rows move together, so each key stays paired with its negation.
  for (int32_t i = 1; i <= list.Count(); ++i) EXPECT_EQ(list.GetItem(i).v[1], -list.GetItem(i).v[2]);
  list.RemoveDuplicates(0);  // the two rows with key 3 differ in column 1
  EXPECT_EQ(list.Count(), 10);
}

}  // namespace
