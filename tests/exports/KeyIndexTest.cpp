// The SI and II64 families as a client sees them: only the client header.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A second InsertSI of a key already present answers false and keeps the first value (5, not 7),
// so the count stays at 1.
TEST(StringIndex, AnExistingKeyKeepsItsValue) {
  HSTRINGINDEX index = CreateSI();
  EXPECT_TRUE(InsertSI(index, "a", 5));
  EXPECT_FALSE(InsertSI(index, "a", 7));
  // The value starts at 0, so the check shows that FindSI wrote the stored 5.
  int value = 0;
  EXPECT_TRUE(FindSI(index, "a", &value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(CountSI(index), 1);
  FreeSI(index);
}

TEST(StringIndex, KeysAreExactByteStrings) {
  HSTRINGINDEX index = CreateSI();
  // Keys that differ only in case or in length, the empty key and a key of non-ASCII bytes must
  // each get their own entry; the values 1 to 5 follow the array order.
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
  // 77 serves as a sentinel: a miss must leave the out-value as it was.
  int value = 77;
  EXPECT_FALSE(FindSI(index, "z", &value));
  EXPECT_EQ(value, 77);
  // Deleting a key that is absent changes nothing, so the count stays at 2.
  DeleteSI(index, "z");
  EXPECT_EQ(CountSI(index), 2);
  DeleteSI(index, "x");
  EXPECT_EQ(CountSI(index), 1);
  EXPECT_FALSE(FindSI(index, "x", &value));
  ClearSI(index);
  EXPECT_EQ(CountSI(index), 0);
  EXPECT_FALSE(FindSI(index, "y", &value));
  // After ClearSI the same handle still takes inserts.
  EXPECT_TRUE(InsertSI(index, "y", 3));
  FreeSI(index);
  // FreeSI of a null handle is expected to return without effect.
  FreeSI(nullptr);
}

// Keys that a weak hash files together: every word of "Aa" and "BB" blocks
// has one 31-multiplier hash, and the anagrams one byte-sum hash. Each keeps
// its own value, and deleting some leaves the others.
TEST(StringIndex, KeysThatCollideUnderAWeakHashStayDistinct) {
  std::vector<std::string> keys;
  // Ten blocks, each chosen by one bit, give 1024 distinct 20-byte keys; bits 1, for example,
  // gives "BB" followed by nine "Aa".
  for (int bits = 0; bits < 1024; ++bits) {
    std::string key;
    for (int block = 0; block < 10; ++block) key += (bits >> block & 1) ? "BB" : "Aa";
    keys.push_back(key);
  }
  for (const char* anagram : {"abc", "acb", "bac", "bca", "cab", "cba"}) keys.push_back(anagram);
  HSTRINGINDEX index = CreateSI();
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(InsertSI(index, keys[i].c_str(), int(i)));
  EXPECT_EQ(CountSI(index), int(keys.size()));
  // Only the even indices are deleted: of 1030 keys, 515 remain. Each odd key must still find its
  // value i, and each even key must miss and leave -1.
  for (size_t i = 0; i < keys.size(); i += 2) DeleteSI(index, keys[i].c_str());
  EXPECT_EQ(CountSI(index), int(keys.size() / 2));
  for (size_t i = 0; i < keys.size(); ++i) {
    int value = -1;
    EXPECT_EQ(FindSI(index, keys[i].c_str(), &value), i % 2 == 1) << keys[i];
    EXPECT_EQ(value, i % 2 == 1 ? int(i) : -1);
  }
  FreeSI(index);
}

// Keys that differ only in the bits an identity hash modulo a power of two drops.
TEST(Int64Index, KeysThatCollideUnderAWeakHashStayDistinct) {
  HINT64INDEX index = CreateII64();
  // Shifting by 40 leaves the low 40 bits of every key zero, so the 2000 keys differ only in their
  // upper bits.
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(InsertII64(index, uint64_t(i) << 40, i));
  EXPECT_EQ(CountII64(index), 2000);
  for (int i = 0; i < 2000; ++i) {
    int value = -1;
    EXPECT_TRUE(FindII64(index, uint64_t(i) << 40, &value));
    EXPECT_EQ(value, i);
  }
  FreeII64(index);
}

TEST(Int64Index, ExtremeAndUpperHalfKeysAreDistinct) {
  HINT64INDEX index = CreateII64();
  // The key (1 << 32) | 1 has the same lower 32 bits as key 1, so the upper half must count.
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
  // 7 << 41 equals 14 << 40, which was never inserted.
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
