// The palette file and the histogram file as palette sources: what is refused
// with which text, what loads, and what the writers put on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "raster/palettes/HistogramFile.h"
#include "raster/palettes/Palette.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/PaletteFiles.h"

namespace {

// Answers whatever text ThrownText reports for loading the file, so each refusal can be matched
// exactly.
std::string LoadText(const std::string& path) {
  TPalette palette;
  return ThrownText([&] { palette.LoadFile(path.c_str()); });
}

// The refusal texts differ in their wording and in upper and lower case, so each case pins the
// exact text that is expected.
TEST(PaletteFile, DamagedFilesAreRefusedWithTheirTexts) {
  const std::string rgb3 = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
  struct Case {
    const char* what;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"empty", "", "bad palette file format"},
      {"15 bytes", PaletteFileOf(0, "").substr(0, 15), "bad palette file format"},
      {"16 bytes", PaletteFileOf(0, "", -8).substr(0, 16), "Can't load palette"},
      {"23 bytes", PaletteFileOf(0, "", -1).substr(0, 23), "Can't load palette"},
      {"length one more", PaletteFileOf(3, rgb3, 1), "bad palette file format"},
      {"length one less", PaletteFileOf(3, rgb3, -1), "bad palette file format"},
      {"other magic", PaletteFileOf(3, rgb3, 0, "palette-"), "bad palette file format"},
      {"count 65537", PaletteFileOf(65537, ""), "Can't load palette"},
      {"count -1", PaletteFileOf(-1, ""), "bad palette format"},
      {"3 counted, 2 given", PaletteFileOf(3, rgb3.substr(0, 6)), "bad palette format"},
      {"histogram header 18 bytes", std::string("_hstgrmm\x12\0\0\0\0\0\0\0\x02\0", 18), "can't load palette"},
      {"histogram version 3", HistogramFileOf({{5, 1}}, 3), "can't load palette"},
  };
  // Every case overwrites the same p.pal before it is loaded.
  TTestFolder folder;
  for (const Case& c : cases) {
    WriteBytes(folder / "p.pal", c.bytes);
    EXPECT_EQ(LoadText(folder / "p.pal"), c.text) << c.what;
  }
  EXPECT_EQ(LoadText(folder / "missing.pal"), "can't open file");
  // A folder path gives the same text as a missing file.
  EXPECT_EQ(LoadText(folder.Path()), "can't open file");
}

TEST(PaletteFile, CountsFromNoneToAllLoad) {
  TTestFolder folder;
  TPalette palette;
  WriteBytes(folder / "empty.pal", PaletteFileOf(0, ""));
  palette.LoadFile((folder / "empty.pal").c_str());
  EXPECT_EQ(palette.Count(), 0);

  // Byte i holds i * 7 truncated to 8 bits, so the last colour is made of bytes 196605 to 196607.
  std::string all(3 * 65536, '\0');
  for (size_t i = 0; i < all.size(); ++i) all[i] = char(i * 7);
  const std::string full = PaletteFileOf(65536, all);
  // Those 196608 colour bytes plus a 24-byte header make up 196632 bytes.
  ASSERT_EQ(full.size(), 196632u);
  WriteBytes(folder / "full.pal", full);
  palette.LoadFile((folder / "full.pal").c_str());
  EXPECT_EQ(palette.Count(), 65536);
  EXPECT_EQ(ColourOf(palette, 65535), (TRgb{uint8_t(196605 * 7), uint8_t(196606 * 7), uint8_t(196607 * 7)}));

  // Only the 3 counted colours are loaded from the 12 bytes given, so colour 2 is g, h, i and the
  // rest are ignored.
  WriteBytes(folder / "extra.pal", PaletteFileOf(3, "abcdefghiXYZ"));
  palette.LoadFile((folder / "extra.pal").c_str());
  EXPECT_EQ(palette.Count(), 3);
  EXPECT_EQ(ColourOf(palette, 2), (TRgb{'g', 'h', 'i'}));
}

TEST(PaletteFile, TwoColoursAreSavedByteForByte) {
  TTestFolder folder;
  const uint8_t rgb[] = {1, 2, 3, 250, 251, 252};
  ASSERT_TRUE(SavePaletteRgbFile((folder / "two.pal").c_str(), rgb, 2));
  // 30 bytes are expected, that is 24 header bytes and 2 colours of 3 bytes each. Both writers
  // must produce them.
  const std::string expected("palette_\x1e\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\x01\x02\x03\xfa\xfb\xfc", 30);
  EXPECT_EQ(ReadBytes(folder / "two.pal"), expected);

  TPalette palette;
  palette.FromRgb(rgb, 2);
  ASSERT_TRUE(SavePaletteFile((folder / "again.pal").c_str(), &palette));
  EXPECT_EQ(ReadBytes(folder / "again.pal"), expected);
}

TEST(PaletteFile, SavedThenLoadedKeepsEveryColour) {
  // A fixed seed keeps the 65536 random colours the same on every run.
  std::mt19937 random(7);
  std::vector<uint8_t> rgb(3 * 65536);
  for (uint8_t& byte : rgb) byte = uint8_t(random());
  TPalette saved;
  saved.FromRgb(rgb.data(), 65536);
  TTestFolder folder;
  ASSERT_TRUE(SavePaletteFile((folder / "all.pal").c_str(), &saved));
  TPalette loaded;
  loaded.LoadFile((folder / "all.pal").c_str());
  ASSERT_EQ(loaded.Count(), 65536);
  for (int i = 0; i < 65536; ++i) {
    ASSERT_EQ(ColourOf(loaded, i), (TRgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]})) << i;
  }
}

// A palette whose count or colours cannot be written.
class TBrokenPalette : public TApiObject<IPalette> {
 public:
  // Count answers whatever count is given, and GetColor fails only when it is asked for index
  // failingEntry.
  TBrokenPalette(int count, int failingEntry) : FCount(count), FFailingEntry(failingEntry) {}
  int Map(uint8_t*, const void*, int, int) override { return 0; }
  int Count() override { return FCount; }
  bool SetColor(int, const uint8_t*) override { return false; }
  bool GetColor(uint8_t* rgb, int i) override {
    rgb[0] = rgb[1] = rgb[2] = 9;
    return i != FFailingEntry;
  }

 private:
  int FCount;
  int FFailingEntry;
};

TEST(PaletteFile, WritersRefuseWhatTheyCannotWriteWholeAndLeaveTheFile) {
  TTestFolder folder;
  const std::string path = folder / "kept.pal";
  // Every refusal below must leave these three bytes untouched.
  WriteBytes(path, "old");
  const uint8_t rgb[6] = {};
  TBrokenPalette tooMany(65537, -1), failing(3, 2), negative(-1, -1);
  EXPECT_FALSE(SavePaletteRgbFile(path.c_str(), rgb, 65537));
  EXPECT_FALSE(SavePaletteRgbFile(path.c_str(), rgb, -1));
  EXPECT_FALSE(SavePaletteRgbFile(path.c_str(), nullptr, 1));
  EXPECT_FALSE(SavePaletteRgbFile(nullptr, rgb, 2));
  EXPECT_FALSE(SavePaletteFile(path.c_str(), nullptr));
  EXPECT_FALSE(SavePaletteFile(path.c_str(), &tooMany));
  EXPECT_FALSE(SavePaletteFile(path.c_str(), &failing));
  EXPECT_FALSE(SavePaletteFile(path.c_str(), &negative));
  EXPECT_EQ(ReadBytes(path), "old");

  // A null colour array is accepted with a count of 0 and writes an empty palette.
  EXPECT_TRUE(SavePaletteRgbFile(path.c_str(), nullptr, 0));
  EXPECT_EQ(ReadBytes(path), PaletteFileOf(0, ""));
}

TEST(PaletteFile, SavingOntoAWriteProtectedFileFails) {
  TTestFolder folder;
  const std::string path = folder / "locked.pal";
  WriteBytes(path, "old");
  // A read-only mode makes the save fail, and the old content must survive.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const uint8_t rgb[3] = {1, 2, 3};
  EXPECT_FALSE(SavePaletteRgbFile(path.c_str(), rgb, 1));
  EXPECT_EQ(ReadBytes(path), "old");
}

TEST(PaletteFile, AHistogramFileGivesAHeightPaletteWhateverTheRecordOrder) {
  TTestFolder folder;
  // 30 is counted first and then set to 0 by a later record, so 20 is the
  // highest counted height; the trailing 5 bytes are no record.
  WriteBytes(folder / "h.hst", HistogramFileOf({{20, 4}, {30, 5}, {0, 9}, {10, 2}, {30, 0}}, 2, "\x28\0\x01\0\0"));
  TPalette palette;
  palette.LoadFile((folder / "h.hst").c_str());
  ASSERT_EQ(palette.Count(), 65536);
  EXPECT_EQ(ColourOf(palette, 10), Grey(127));
  EXPECT_EQ(ColourOf(palette, 20), Grey(255));
  EXPECT_EQ(ColourOf(palette, 30), Grey(255));
  EXPECT_EQ(ColourOf(palette, 40), Grey(255));
  EXPECT_EQ(ColourOf(palette, 0), (TRgb{0, 128, 0}));
  EXPECT_EQ(ColourOf(palette, -1), Grey(0));
}

TEST(HistogramFile, ThreeRecordsMakeFiftyBytes) {
  // The length word at offset 8 counts the whole file, which comes to 50 bytes for 3 records.
  const SHORTHISTORECORD records[] = {{1, 2}, {-3, 4}, {5, 6}};
  const std::string bytes = HistogramFileBytes(records, 3);
  EXPECT_EQ(bytes, HistogramFileOf({records[0], records[1], records[2]}));
  EXPECT_EQ(bytes.size(), 50u);
  EXPECT_EQ(LoadLE<uint64_t>(bytes.data() + 8), 50u);
}

}  // namespace
