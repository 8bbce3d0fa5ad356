/*
 * Checks the corner file, which gives one row for each of the four corner cells of a raster: the
 * world centre of that cell, then its column and row. It also checks reading such rows back as
 * pairs of world (to) and cell (from) points, from a coordinate table or from a file. Writing
 * refuses sizes, bounds and names that would not give finite positions, and it then leaves an
 * existing file as it was. Reading needs at least four columns and three rows, and it takes at
 * most ten rows.
 */
#include "raster/files/CornerFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/Coords.h"
#include "tests/core/FileTestFolder.h"

namespace {

// With 100 x 50 cells each cell is 10 x 10, so the corner centres are 5 and 995 in X and 5 and 495
// in Y.
const double kBound[] = {0, 0, 1000, 500};

// The corner file of 100 x 50 cells over (0, 0, 1000, 500).
const char kCorners[] =
    "        5.0000000000       495.0000000000         0.0000000000         0.0000000000 \r\n"
    "      995.0000000000       495.0000000000        99.0000000000         0.0000000000 \r\n"
    "      995.0000000000         5.0000000000        99.0000000000        49.0000000000 \r\n"
    "        5.0000000000         5.0000000000         0.0000000000        49.0000000000 \r\n";

TEST(CornerFile, WritesTheCentresOfTheCornerCells) {
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  // The older file is longer, so the exact comparison shows that it is replaced whole, with no old
  // tail left.
  WriteBytes(name, "an older file, longer than the corner file that replaces it" + std::string(400, '.'));
  ASSERT_TRUE(WriteCornerFile(name.c_str(), 100, 50, kBound));
  EXPECT_EQ(ReadBytes(name), kCorners);
}

TEST(CornerFile, RefusesWhatWouldWriteRowsThatAreNotPositions) {
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double notFinite[] = {0, nan, 1000, 500};
  const double infinite[] = {0, 0, inf, 500};
  // Both bounds are finite, but the span 1.7e308 - (-1.7e308) exceeds the largest double.
  const double beyondRange[] = {-1.7e308, 0, 1.7e308, 500};
  struct TCase {
    const char* what;
    const char* name;
    int32_t width, height;
    const double* bound;
  } const cases[] = {
      {"width 0", name.c_str(), 0, 50, kBound},       {"height -1", name.c_str(), 100, -1, kBound},
      {"null name", nullptr, 100, 50, kBound},        {"null bound", name.c_str(), 100, 50, nullptr},
      {"NaN", name.c_str(), 100, 50, notFinite},      {"infinity", name.c_str(), 100, 50, infinite},
      {"span beyond double", name.c_str(), 100, 50, beyondRange},
  };
  // Each refused call must leave this existing file as it was.
  WriteBytes(name, "kept");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WriteCornerFile(c.name, c.width, c.height, c.bound));
    EXPECT_EQ(ReadBytes(name), "kept");
  }
  // A path in a missing folder is refused too.
  EXPECT_FALSE(WriteCornerFile((folder / "no-such-folder/map.corners").c_str(), 100, 50, kBound));
}

// A new table (count 0) of the dimension holding the rows given.
ICoords* Table(int32_t dimension, const std::vector<std::vector<double>>& rows) {
  ICoords* table = MakeCoords(nullptr, dimension);
  for (const std::vector<double>& row : rows) table->Add(row.data());
  return table;
}

TEST(CornerFile, ReadsTheFirstTenRowsWorldBeforeCell) {
  std::vector<std::vector<double>> rows;
  // Twelve rows of five columns: world (100 + i, 200 + i), cell (i, 2i), and an extra 99 that does
  // not reach the pairs.
  for (int i = 0; i < 12; ++i) rows.push_back({100.0 + i, 200.0 + i, 1.0 * i, 2.0 * i, 99});
  const TAutoRelease<ICoords> table(Table(5, rows));
  TCornerPairs pairs;
  ASSERT_TRUE(ReadCornerPairs(table.Get(), false, pairs));
  EXPECT_EQ(pairs.count, 10);
  EXPECT_EQ(std::vector<double>(pairs.to, pairs.to + 4), (std::vector<double>{100, 200, 101, 201}));
  // Pair 8 starts at from + 16, two values a pair: (8, 16) then (9, 18).
  EXPECT_EQ(std::vector<double>(pairs.from + 16, pairs.from + 20), (std::vector<double>{8, 16, 9, 18}));

  // With the swap flag the two world values of a row trade places, so (100, 200) reads as (200,
  // 100).
  ASSERT_TRUE(ReadCornerPairs(table.Get(), true, pairs));
  EXPECT_EQ(std::vector<double>(pairs.to, pairs.to + 2), (std::vector<double>{200, 100}));
}

TEST(CornerFile, RefusesTablesTooNarrowOrTooShort) {
  TCornerPairs pairs;
  EXPECT_FALSE(ReadCornerPairs(nullptr, false, pairs));
  const TAutoRelease<ICoords> narrow(Table(3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  const TAutoRelease<ICoords> twoRows(Table(4, {{1, 2, 3, 4}, {5, 6, 7, 8}}));
  const TAutoRelease<ICoords> threeRows(Table(4, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
  EXPECT_FALSE(ReadCornerPairs(narrow.Get(), false, pairs));
  EXPECT_FALSE(ReadCornerPairs(twoRows.Get(), false, pairs));
  // Three rows of four columns are the least that is accepted.
  EXPECT_TRUE(ReadCornerPairs(threeRows.Get(), false, pairs));
  EXPECT_EQ(pairs.count, 3);
}

TEST(CornerFile, LoadsPairsOnlyFromAFileOfThreeFullRowsOrMore) {
  TTestFolder folder;
  TCornerPairs pairs;
  ASSERT_TRUE(WriteCornerFile((folder / "map.corners").c_str(), 100, 50, kBound));
  // The first written row has world point (5, 495), which reads swapped as (495, 5).
  ASSERT_TRUE(LoadCornerPairs((folder / "map.corners").c_str(), true, pairs));
  EXPECT_EQ(pairs.count, 4);
  EXPECT_EQ(std::vector<double>(pairs.to, pairs.to + 2), (std::vector<double>{495, 5}));

  // Files of two rows, or with a row of only three numbers, are refused like a missing file.
  WriteBytes(folder / "two.corners", "1 2 3 4\n5 6 7 8\n");
  WriteBytes(folder / "short-row.corners", "1 2 3 4\n5 6 7\n9 10 11 12\n");
  EXPECT_FALSE(LoadCornerPairs((folder / "two.corners").c_str(), false, pairs));
  EXPECT_FALSE(LoadCornerPairs((folder / "short-row.corners").c_str(), false, pairs));
  EXPECT_FALSE(LoadCornerPairs((folder / "missing.corners").c_str(), false, pairs));
  EXPECT_FALSE(LoadCornerPairs(nullptr, false, pairs));
}

}  // namespace
