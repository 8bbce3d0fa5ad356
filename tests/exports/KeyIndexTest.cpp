// The SI and II64 families as a client sees them: only the client header.
#include "include/velmapi.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(StringIndex, AnExistingKeyKeepsItsValue) {
  HSTRINGINDEX index = CreateSI();
  EXPECT_TRUE(InsertSI(index, "a", 5));
  EXPECT_FALSE(InsertSI(index, "a", 7));
  int value = 0;
  EXPECT_TRUE(FindSI(index, "a", &value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(CountSI(index), 1);
  FreeSI(index);
}

TEST(StringIndex, KeysAreExactByteStrings) {
  HSTRINGINDEX index = CreateSI();
  const char* keys[] = {"abc", "ABC", "ab", "", "\xC0\xFF\x80"};
  int n = 0;
  for (const char* key : keys) EXPECT_TRUE(InsertSI(index, key, ++n)) << key;
  EXPECT_EQ(CountSI(index), 5);
  n = 0;
  for (const char* key : keys) {
    int value = -1;
    EXPECT_TRUE(FindSI(index, key, &value));
    EXPECT_EQ(value, ++n);
  }
  FreeSI(index);
}

TEST(StringIndex, MissesLeaveTheValueAndDeleteAndClearRemove) {
  HSTRINGINDEX index = CreateSI();
  InsertSI(index, "x", 1);
  InsertSI(index, "y", 2);
  int value = 77;
  EXPECT_FALSE(FindSI(index, "z", &value));
  EXPECT_EQ(value, 77);
  DeleteSI(index, "z");
  EXPECT_EQ(CountSI(index), 2);
  DeleteSI(index, "x");
  EXPECT_EQ(CountSI(index), 1);
  EXPECT_FALSE(FindSI(index, "x", &value));
  ClearSI(index);
  EXPECT_EQ(CountSI(index), 0);
  EXPECT_FALSE(FindSI(index, "y", &value));
  EXPECT_TRUE(InsertSI(index, "y", 3));
  FreeSI(index);
  FreeSI(nullptr);
}

TEST(Int64Index, ExtremeAndUpperHalfKeysAreDistinct) {
  HINT64INDEX index = CreateII64();
  const uint64_t keys[] = {0, UINT64_MAX, 1, (uint64_t(1) << 32) | 1, uint64_t(7) << 40};
  int n = 0;
  for (uint64_t key : keys) EXPECT_TRUE(InsertII64(index, key, ++n));
  EXPECT_FALSE(InsertII64(index, 0, 99));
  EXPECT_EQ(CountII64(index), 5);
  n = 0;
  for (uint64_t key : keys) {
    int value = -1;
    EXPECT_TRUE(FindII64(index, key, &value));
    EXPECT_EQ(value, ++n);
  }
  int value = 55;
  EXPECT_FALSE(FindII64(index, uint64_t(7) << 41, &value));
  EXPECT_EQ(value, 55);
  DeleteII64(index, UINT64_MAX);
  EXPECT_EQ(CountII64(index), 4);
  ClearII64(index);
  EXPECT_EQ(CountII64(index), 0);
  FreeII64(index);
  FreeII64(nullptr);
}

}  // namespace
