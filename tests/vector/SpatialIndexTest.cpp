/*
 * Tests TSpatialIndexEx, which loads entries keyed by id from a binary or a text index file and
 * walks them in ascending id order. Next steps the walk; Current gives the entry under it, or null
 * before the first Next and past the end; Reset returns to the start; and Find jumps to an id. In
 * a binary file the first eight bytes hold its length, little-endian, and bytes 16 to 23 hold a
 * magic, and loading checks both.
 */
#include "vector/SpatialIndex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/vector/IndexFile.h"

namespace velm {
namespace {

using SI = TSpatialIndexEx::SI;

// Walks from wherever the index stands to its end without calling Reset, so it yields every id
// only on a fresh load or after Reset.
std::vector<int32_t> WalkIds(TSpatialIndexEx& index) {
  std::vector<int32_t> ids;
  while (index.Next()) ids.push_back(index.Current()->id);
  return ids;
}

class SpatialIndexTest : public ::testing::Test {
 protected:
  std::string Path(const char* name = "map.bindex") const { return FFolder / name; }

  TTestFolder FFolder;
  TSpatialIndexEx FIndex;
};

TEST_F(SpatialIndexTest, BinaryIndexWalksInIdOrderAndTheFirstDuplicateWins) {
  // Id 3 appears twice. The entry with 300 comes first in the file and is the one kept, which
  // gives a count of 3.
  std::string bytes = BinaryIndex({Entry(7, 700), Entry(-2, 200), Entry(3, 300), Entry(3, 999)});
  bytes.append(87, '\x7f');  // a trailing piece shorter than an entry
  // Rewrites the length field with the size including the 87-byte tail, so the header still
  // matches the file. The tail, too short to be an entry, is dropped.
  StoreLE<uint64_t>(bytes.data(), bytes.size());
  WriteBytes(Path(), bytes);

  ASSERT_TRUE(FIndex.LoadBinary(Path().c_str()));
  EXPECT_EQ(FIndex.Count(), 3u);
  EXPECT_EQ(FIndex.Current(), nullptr);
  EXPECT_EQ(WalkIds(FIndex), (std::vector<int32_t>{-2, 3, 7}));
  EXPECT_EQ(FIndex.Current(), nullptr);
  EXPECT_FALSE(FIndex.Next());  // stays past the end until Reset

  FIndex.Reset();
  ASSERT_TRUE(FIndex.Next());
  ASSERT_TRUE(FIndex.Next());
  const SI three = Entry(3, 300);  // the whole entry as the file holds it
  EXPECT_EQ(std::memcmp(FIndex.Current(), &three, sizeof three), 0);
}

TEST_F(SpatialIndexTest, FindMovesTheWalkAndAMissingKeyChangesNothing) {
  WriteBytes(Path(), BinaryIndex({Entry(1, 10), Entry(3, 30), Entry(5, 50)}));
  ASSERT_TRUE(FIndex.LoadBinary(Path().c_str()));
  ASSERT_TRUE(FIndex.Find(3));
  EXPECT_EQ(FIndex.Current()->spatialPosition, 30);
  EXPECT_FALSE(FIndex.Find(4));
  EXPECT_EQ(FIndex.Current()->id, 3);
  ASSERT_TRUE(FIndex.Next());  // a found entry ends the at-start state
  EXPECT_EQ(FIndex.Current()->id, 5);
  FIndex.Reset();
  ASSERT_TRUE(FIndex.Next());
  EXPECT_EQ(FIndex.Current()->id, 1);
}

TEST_F(SpatialIndexTest, BinaryIndexHeaderRefusals) {
  const std::string good = BinaryIndex({Entry(1, 10)});
  std::vector<std::pair<const char*, std::string>> refused;
  std::string bytes = good;
  StoreLE<uint64_t>(bytes.data(), good.size() + 1);
  refused.emplace_back("size one byte off", bytes);
  // Each of the eight magic bytes is damaged on its own in turn, so a load must compare all of
  // them.
  for (size_t i = 16; i < 24; ++i) {
    bytes = good;
    bytes[i] ^= 0x20;
    refused.emplace_back("magic differs", bytes);
  }
  refused.emplace_back("shorter than its header", good.substr(0, 40));
  refused.emplace_back("empty", "");
  for (const auto& [what, damaged] : refused) {
    SCOPED_TRACE(what);
    WriteBytes(Path(), damaged);
    EXPECT_FALSE(FIndex.LoadBinary(Path().c_str()));
    // A refused file leaves an index that holds nothing and walks nothing.
    EXPECT_EQ(FIndex.Count(), 0u);
    EXPECT_FALSE(FIndex.Next());
  }
  EXPECT_FALSE(FIndex.LoadBinary(Path("missing.bindex").c_str()));

  WriteBytes(Path(), BinaryIndex({}));  // a header alone is an empty index
  EXPECT_TRUE(FIndex.LoadBinary(Path().c_str()));
  EXPECT_FALSE(FIndex.Next());
}

TEST_F(SpatialIndexTest, TextIndexTakesLinesWithAndWithoutLinks) {
  // Accepted lines have 9 fields, or 15 with the six links after them, and blanks around a field
  // are allowed. Lines of 8, 10 or 16 fields, the header line, a hex field and an id beyond int32
  // are refused, which leaves only -4 and 9.
  WriteBytes(Path("map.index"),
             "9,0,4000000000,77,1.5,-2,3e2,4,0,11,12,13,14,15,16\r\n"
             "  -4 , 1 , 20 , 30 , 1 , 2 , 3 , 4 , 5\n"
             "9,0,1,1,0,0,0,0,0\r\n"  // a repeated id: the first line wins
             "id,reserved,spatial,attribute,minX,minY,maxX,maxY,reserved\r\n"
             "5,0,1,2,3,4,5,6\r\n"                  // 8 fields
             "6,0,1,2,3,4,5,6,7,8\r\n"              // 10 fields
             "7,0,1,2,3,4,5,6,7,1,2,3,4,5,6,7\r\n"  // 16 fields
             "8,0,0x10,2,3,4,5,6,7\r\n"
             "99999999999,0,1,2,3,4,5,6,7\r\n"
             "\r\n");
  ASSERT_TRUE(FIndex.LoadText(Path("map.index").c_str()));
  EXPECT_EQ(WalkIds(FIndex), (std::vector<int32_t>{-4, 9}));
  ASSERT_TRUE(FIndex.Find(9));
  const SI& nine = *FIndex.Current();
  // 4000000000 is beyond int32, so spatial positions are read as 64-bit values. bound[2] is 300,
  // read from "3e2", so bounds accept exponent form.
  EXPECT_EQ(nine.spatialPosition, 4000000000);
  EXPECT_EQ(nine.attributePosition, 77);
  EXPECT_EQ(nine.bound[0], 1.5);
  EXPECT_EQ(nine.bound[2], 300);
  EXPECT_EQ(nine.leftFace, 11);
  EXPECT_EQ(nine.rightFace, 12);
  EXPECT_EQ(nine.leftEdge, 13);
  EXPECT_EQ(nine.rightEdge, 14);
  EXPECT_EQ(nine.startPoint, 15);
  EXPECT_EQ(nine.endPoint, 16);
  ASSERT_TRUE(FIndex.Find(-4));
  EXPECT_EQ(FIndex.Current()->spatialPosition, 20);
  // In a nine-field line the ninth field fills reserved2, and the links stay 0.
  EXPECT_EQ(FIndex.Current()->reserved2, 5);
  EXPECT_EQ(FIndex.Current()->leftFace, 0);
  EXPECT_EQ(FIndex.Current()->endPoint, 0);
}

// Lines are read 1023 characters at a time: the rest of a longer line is a
// line of its own, here one of 7 fields that is refused.
TEST_F(SpatialIndexTest, TextIndexLinesLongerThan1023AreCut) {
  std::string line = "1,0,10,20,0,0,0,0,0";
  line.resize(1023, ' ');
  WriteBytes(Path("map.index"), line + ",11,12,13,14,15,16\r\n2,0,30,40,0,0,0,0,0,21,22,23,24,25,26\r\n");
  ASSERT_TRUE(FIndex.LoadText(Path("map.index").c_str()));
  EXPECT_EQ(WalkIds(FIndex), (std::vector<int32_t>{1, 2}));
  ASSERT_TRUE(FIndex.Find(1));
  EXPECT_EQ(FIndex.Current()->spatialPosition, 10);
  // Entry 1 has no links, because they were cut off into the refused piece.
  EXPECT_EQ(FIndex.Current()->leftFace, 0);
  ASSERT_TRUE(FIndex.Find(2));
  EXPECT_EQ(FIndex.Current()->endPoint, 26);
}

TEST_F(SpatialIndexTest, TextIndexWithoutAnAcceptedLineIsNoIndex) {
  // Neither line has an accepted field count, so the file yields no entries and LoadText answers
  // false, as it does for an empty or a missing file.
  WriteBytes(Path("map.index"), "a,b,c\r\n1,2,3\r\n");
  EXPECT_FALSE(FIndex.LoadText(Path("map.index").c_str()));
  WriteBytes(Path("map.index"), "");
  EXPECT_FALSE(FIndex.LoadText(Path("map.index").c_str()));
  EXPECT_FALSE(FIndex.LoadText(Path("missing.index").c_str()));
  EXPECT_EQ(FIndex.Count(), 0u);
}

}  // namespace
}  // namespace velm
