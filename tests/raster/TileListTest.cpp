/*
 * Checks how tile lists are read. ScanTileRecord parses a line's id and four corners by the C
 * library's "%i, %f, %f, %f, %f" rules. TMapDatabase::Load keeps each record that also names a
 * file, storing its bound ordered and its file resolved against the list's folder. Fixed cases and
 * generated lines pin the scan, while fixture tests pin skipping, paths, reading limits, reloads
 * and a stored huge-grid list.
 */
#include "raster/terrain/TileList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/TawsFiles.h"

namespace {

// Expected corners stay zero and are ignored when matches is false.
struct LineCase {
  const char* line;
  bool matches;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

TEST(TileRecordScan, MatchesTheFiveNumbersAsTheListFormatReadsThem) {
  // Corners are read as float: 10.123456789 compares as its float value, 1e-60 underflows to 0,
  // and 1e39, inf and nan fail because they are not finite. The id follows %i, so "08" reads 0 as
  // octal, then meets 8 instead of a comma. "7 ," fails because no blank may precede the first
  // comma.
  const std::vector<LineCase> cases = {
      {"7, 11.0, 50.0, 10.0, 51.0, E010N51", true, 11, 50, 10, 51},
      {"  7,10,\t51,11,50", true, 10, 51, 11, 50},
      {"7 , 10, 51, 11, 50, E010N51", false},
      {"08, 10, 51, 11, 50, E010N51", false},
      {"07, 10, 51, 11, 50", true, 10, 51, 11, 50},
      {"0x, 10, 51, 11, 50", true, 10, 51, 11, 50},
      {"-0x1F, +1.5, -.5, 2., 3e1junk", true, 1.5, -0.5, 2, 30},
      {"7, 10, 51, 11, 1e, E010N51", true, 10, 51, 11, 1},
      {"7, 10, 51, 11, 1e+, E010N51", true, 10, 51, 11, 1},
      {"7, 10, 51, 11e, 50", true, 10, 51, 11, 50},
      {"7, 10, 51, 11, 50.5.5", true, 10, 51, 11, 50.5},
      {"7, 10.123456789, 51, 11, 50", true, 10.123456789f, 51, 11, 50},
      {"7, 10, 51, 11, 1e-60", true, 10, 51, 11, 0},
      {"7, inf, 51, 11, 50", false},
      {"7, 10, 51, 11, nan", false},
      {"7, 10, 51, 11, 1e39", false},
      {"7, 10, 51, 11, 0x1p3", false},
      {"7, ., 51, 11, 50", false},
      {"7, 10, 51, 11", false},
      {"", false},
  };
  for (const LineCase& c : cases) {
    double corners[4] = {};
    ASSERT_EQ(ScanTileRecord(c.line, corners), c.matches) << c.line;
    if (!c.matches) continue;
    EXPECT_EQ(corners[0], c.x1) << c.line;
    EXPECT_EQ(corners[1], c.y1) << c.line;
    EXPECT_EQ(corners[2], c.x2) << c.line;
    EXPECT_EQ(corners[3], c.y2) << c.line;
  }
}

// Lines made of the pieces a record is built from, mixed and damaged at
// random, so that many match and many fail in every way.
std::string RandomLine(std::mt19937& random) {
  static const std::vector<std::string> blanks = {"", "", " ", "  ", "\t"};
  static const std::vector<std::string> signs = {"", "", "", "+", "-"};
  static const std::vector<std::string> junk = {",", " ,", ".", "e", "E", "-", "+", "0", "ee", "9"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto rarely = [&](const std::vector<std::string>& from) { return random() % 8 ? std::string() : pick(from); };
  auto digits = [&](int most) {
    std::string text;
    for (int n = int(random() % (most + 1)); n > 0; --n) text += char('0' + random() % 10);
    return text;
  };
  auto number = [&] {
    std::string text = pick(signs) + digits(3) + rarely(junk);
    if (random() % 2) text += "." + digits(3);
    if (random() % 3 == 0) text += std::string(random() % 2 ? "e" : "E") + pick(signs) + digits(2);
    return text;
  };
  // One id in four gets a leading 0, which %i reads as octal, so a following 8 or 9 breaks the
  // match.
  std::string line = pick(blanks) + pick(signs) + (random() % 4 == 0 ? "0" + digits(2) : digits(3));
  for (int i = 0; i < 4; ++i) line += rarely(junk) + "," + pick(blanks) + number();
  return line + rarely(junk) + ", T";
}

TEST(TileRecordScan, AgreesWithTheCLibrarysScanOnGeneratedLines) {
  std::mt19937 random(20);
  int matches = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = RandomLine(random);
    int id;
    float v[4];
    // The reference is five sscanf conversions into floats, all of them finite.
    const bool scanned = std::sscanf(line.c_str(), "%i, %f, %f, %f, %f", &id, &v[0], &v[1], &v[2], &v[3]) == 5 &&
                         std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
    double corners[4];
    ASSERT_EQ(ScanTileRecord(line.c_str(), corners), scanned) << line;
    if (!scanned) continue;
    ++matches;
    for (int k = 0; k < 4; ++k) ASSERT_EQ(corners[k], double(v[k])) << line;
  }
  // Both bounds make sure the fixed-seed lines include plenty that match and plenty that fail.
  EXPECT_GT(matches, 2000) << matches;
  EXPECT_LT(matches, 18000);
}

// The constructor keeps corners as given, while the copy constructor orders them so that x1 <= x2
// and y1 <= y2.
TEST(BoundEx, CopiesAreOrdered) {
  const velm::TBoundEx given(11, 51, 10, 50);
  EXPECT_EQ(given.x1, 11);
  const velm::TBoundEx copy(given);
  EXPECT_EQ(copy.x1, 10);
  EXPECT_EQ(copy.y1, 50);
  EXPECT_EQ(copy.x2, 11);
  EXPECT_EQ(copy.y2, 51);
}

// Each test gets a fresh folder, its list's path in it and an empty database.
class TileListFile : public ::testing::Test {
 protected:
  TTestFolder folder;
  const std::string list = folder / "group.txt";
  TMapDatabase database;
};

TEST_F(TileListFile, ReadsRecordsWithOrderedBoundsAndTrimmedFields) {
  // Three lines name a file. The heading fails the scan, and a missing or blank sixth field drops
  // the line. Backslashes become slashes, the field is trimmed and ends at the next comma, and
  // leading empty fields are passed over.
  WriteTileList(list, {"; a heading", "7, 11.0, 50.0, 10.0, 51.0, E010N51", "7, 10, 51, 11, 50,  tiles\\E010N51 , Bonn",
                       "7, 10, 51, 11, 50", "7, 10, 51, 11, 50,   ", "8, 1, 2, 3, 4,,,tiles/T"});
  ASSERT_TRUE(database.Load(list.c_str()));
  ASSERT_EQ(database.GetCount(), 3);
  const velm::TBoundEx bound = database.GetBound(0);
  EXPECT_EQ(bound.x1, 10);
  EXPECT_EQ(bound.y1, 50);
  EXPECT_EQ(bound.x2, 11);
  EXPECT_EQ(bound.y2, 51);
  EXPECT_EQ(database.GetFileName(0), folder / "E010N51");
  EXPECT_EQ(database.GetFileName(1), folder / "tiles/E010N51");
  EXPECT_EQ(database.GetFileName(2), folder / "tiles/T");
  EXPECT_THROW(database.GetFileName(3), std::out_of_range);
}

TEST_F(TileListFile, ResolvesFieldsAgainstTheListsFolderAsItWasAtLoad) {
  WriteTileList(list, {"1, 10, 51, 11, 50, tiles\\E010N51", "2, 10, 51, 11, 50, /other/E010N51",
                       "3, 10, 51, 11, 50, \\other\\E010N51", "4, 10, 51, 11, 50, E010N51.taws",
                       "5, 10, 51, 11, 50, E010N51.TAWS"});
  ASSERT_TRUE(database.Load(list.c_str()));
  EXPECT_EQ(database.GetFileName(0), folder.Path() + "/tiles/E010N51");
  EXPECT_EQ(database.GetFileName(1), "/other/E010N51");
  // A field led by a backslash is not taken as absolute: it becomes /other and is joined after the
  // folder's slash.
  EXPECT_EQ(database.GetFileName(2), folder.Path() + "//other/E010N51");
  // GetTileFile appends .taws unless the name already ends in it; the test is case sensitive, so
  // .TAWS gets a second suffix.
  EXPECT_EQ(database.GetTileFile(0), folder.Path() + "/tiles/E010N51.taws");
  EXPECT_EQ(database.GetTileFile(3), folder.Path() + "/E010N51.taws");
  EXPECT_EQ(database.GetTileFile(4), folder.Path() + "/E010N51.TAWS.taws");

  TMapDatabase here;
  {
    // Fields of a list loaded by a relative name resolve to the folder that was current at load,
    // even after it is restored.
    TCurrentFolder current(folder.Path());
    ASSERT_TRUE(here.Load("group.txt"));
  }
  EXPECT_EQ(here.GetFileName(0), GetFileDir(list.c_str()) + "tiles/E010N51");
}

TEST_F(TileListFile, GivesUpAfterAHundredPiecesWithoutAMatch) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "no record\n";
  WriteBytes(list, lines + "1, 10, 51, 11, 50, late\n");
  ASSERT_TRUE(database.Load(list.c_str()));
  EXPECT_EQ(database.GetCount(), 0);

  lines = "1, 10, 51, 11, 50\n";
  for (int i = 0; i < 200; ++i) lines += "no record\n";
  WriteBytes(list, lines + "2, 10, 51, 11, 50, late");
  ASSERT_TRUE(database.Load(list.c_str()));
  ASSERT_EQ(database.GetCount(), 1);
  EXPECT_EQ(database.GetFileName(0), folder / "late");
}

// Pieces are 1022 bytes, so the x run fills one piece and the first record starts the next. The y
// run leaves "2" at its piece's end, and the rest starts with a comma and fails.
TEST_F(TileListFile, ReadsALongLineInPiecesOf1022Bytes) {
  WriteBytes(list, std::string(1022, 'x') + "1, 10, 51, 11, 50, second\n" + std::string(1021, 'y') +
                       "2, 10, 51, 11, 50, split\r\n");
  ASSERT_TRUE(database.Load(list.c_str()));
  ASSERT_EQ(database.GetCount(), 1);
  EXPECT_EQ(database.GetFileName(0), folder / "second");
}

TEST_F(TileListFile, AMissingListLoadsNothingAndASecondLoadReplaces) {
  WriteTileList(list, {"1, 10, 51, 11, 50, a"});
  ASSERT_TRUE(database.Load(list.c_str()));
  // A failed load returns false and leaves the database empty, and a repeated load replaces the
  // records rather than adding to them.
  EXPECT_FALSE(database.Load((folder / "missing.txt").c_str()));
  EXPECT_EQ(database.GetCount(), 0);
  ASSERT_TRUE(database.Load(list.c_str()));
  ASSERT_TRUE(database.Load(list.c_str()));
  EXPECT_EQ(database.GetCount(), 1);
}

// The 41-byte list of the huge-grid fixture: one record whose corners, exact
// in single precision, span 2e9 degrees each way.
TEST(MapDatabase, ReadsTheHugeGridFixtureExactly) {
  const std::string list = VELM_TEST_DATA "/huge-grid/group.txt";
  ASSERT_EQ(FileLength(list), 41u);
  TMapDatabase database;
  ASSERT_TRUE(database.Load(list.c_str()));
  ASSERT_EQ(database.GetCount(), 1);
  const velm::TBoundEx bound = database.GetBound(0);
  // The value 2e9 is exact in float, so the float scan stores these corners unchanged.
  EXPECT_EQ(std::vector<double>({bound.x1, bound.y1, bound.x2, bound.y2}), std::vector<double>({0, 0, 2e9, 2e9}));
  EXPECT_EQ(database.GetTileFile(0), VELM_TEST_DATA "/huge-grid/E010N51.taws");
}

}  // namespace
