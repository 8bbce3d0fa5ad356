/*
 * Checks how TArray grows with headroom and refuses sizes it cannot hold, how TBuffer sizes to the
 * request exactly, and how TMin and TMax track extremes.
 */
#include <gtest/gtest.h>

#include <new>

#include "core/Array.h"
#include "core/Buffer.h"
#include "core/MinMax.h"

namespace {

// Capacity is the request plus a quarter of it, rounded down: 10 gives 10 + 2 = 12, and 1 gives 1.
TEST(Array, GrowsToFiveQuartersOfTheRequest) {
  struct Case {
    int32_t request, capacity;
  };
  for (const Case c : {Case{1, 1}, Case{4, 5}, Case{10, 12}, Case{100, 125}}) {
    TArray<int> array;
    array.Resize(c.request);
    EXPECT_EQ(array.count, c.request);
    EXPECT_EQ(array.capacity, c.capacity) << "request " << c.request;
  }
}

// A smaller Resize lowers only the count. The two-argument form sets the count and fills every
// element with the value.
TEST(Array, NeverShrinksAndFillsEveryElement) {
  TArray<int> array;
  array.Resize(100);
  array.Resize(3);
  EXPECT_EQ(array.capacity, 125);
  EXPECT_EQ(array.count, 3);
  array.Resize(7, 5);
  ASSERT_EQ(array.count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array[i], 7);
}

TEST(Array, KeepsItsContentsWhenGrowing) {
  TArray<int64_t> array;
  array.Resize(int64_t(-1), 3);
  array.Resize(50);
  EXPECT_EQ(array[2], -1);
}

TEST(Array, RefusesImpossibleSizesAndStaysUnchanged) {
  TArray<int> array;
  array.Resize(9, 4);
  // INT32_MAX / 5 * 4 + 8 is 1717986924, and its five quarters, 2147483655, pass INT32_MAX. Each
  // refusal leaves the count, the capacity and the elements as they were.
  for (int32_t request : {-1, INT32_MAX, INT32_MAX / 5 * 4 + 8}) {
    EXPECT_THROW(array.Resize(request), std::bad_alloc) << request;
    EXPECT_EQ(array.count, 4);
    EXPECT_EQ(array.capacity, 5);
    EXPECT_EQ(array[3], 9);
  }
}

// There is no headroom here: the capacity equals the largest request so far.
TEST(Buffer, GrowsToExactlyTheRequestAndNeverShrinks) {
  TBuffer buffer;
  EXPECT_EQ(buffer.capacity, 0);
  EXPECT_EQ(buffer.size, 0);
  struct Step {
    int32_t request, capacity, size;
  };
  for (const Step s : {Step{10, 10, 10}, Step{5, 10, 5}, Step{11, 11, 11}}) {
    EXPECT_TRUE(buffer.Resize(s.request));
    EXPECT_EQ(buffer.capacity, s.capacity);
    EXPECT_EQ(buffer.size, s.size);
  }
}

TEST(Buffer, RefusesANegativeSize) {
  TBuffer buffer;
  ASSERT_TRUE(buffer.Resize(8));
  EXPECT_FALSE(buffer.Resize(-1));
  EXPECT_EQ(buffer.size, 8);
  EXPECT_EQ(buffer.capacity, 8);
}

TEST(MinMax, FirstValueCountsThenTheExtremeWins) {
  TMin<short> low;
  TMax<short> high;
  EXPECT_TRUE(low.empty);
  EXPECT_TRUE(high.empty);
  for (short v : {3, 1, 2}) {
    low.Add(v);
    high.Add(v);
  }
  EXPECT_FALSE(low.empty);
  EXPECT_EQ(low.value, 1);
  EXPECT_EQ(high.value, 3);

  // The first Add stores even 1e300, so no starting bound limits a TMin.
  TMin<double> first;
  first.Add(1e300);
  EXPECT_EQ(first.value, 1e300);
}

}  // namespace
