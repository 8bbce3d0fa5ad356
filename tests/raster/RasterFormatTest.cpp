/*
 * Tests how TRaster reads files of both layouts, plus a run-length round trip. TableLayoutTest
 * builds a three-tile table-layout file with TTableRaster, lets each test store or record the
 * middle tile its own way, writes it and opens a TRaster to check tiles, single cells and
 * whole-raster blocks. The sequential tests cut a CreateRaster file short or push its data offset
 * close to INT64_MAX, then check which tiles remain readable.
 */
#include <algorithm>

#include "raster/files/RunLength.h"
#include "tests/raster/RasterFixture.h"

namespace {

using ::testing::Each;

// Three 4 x 4 tiles of 2-byte cells in a row (tileBytes 32): tiles 0 and 2
// raw, tile 1 as each case stores or records it.
class TableLayoutTest : public ::testing::Test {
 protected:
  TableLayoutTest() : file(12, 4, 4, 4, 2) {
    // Tile 1 keeps an empty string and a {0, 0} record unless a test stores something there.
    file.SetStored(0, Filled(16, 0x0101));
    file.SetStored(2, Filled(16, 0x0303));
  }

  static std::string Filled(int cells, uint16_t cell) {
    std::string bytes;
    for (int i = 0; i < cells; ++i) bytes += Cells16({cell});
    return bytes;
  }
  // A coded tile: the method word, then runs of (count, cell).
  static std::string Coded(uint16_t method, std::initializer_list<std::pair<uint16_t, uint16_t>> runs) {
    std::string bytes = Cells16({method});
    for (auto [count, cell] : runs) bytes += Cells16({count, cell});
    return bytes;
  }

  // The whole raster through GetPixelBlock into a buffer filled with 0xEEEE.
  std::vector<uint16_t> ReadAll(IRaster& raster) {
    // Cells that GetPixelBlock leaves untouched keep 0xEEEE, which is how an absent tile shows in
    // ReadAll's result.
    std::vector<uint16_t> cells(48, 0xEEEE);
    EXPECT_TRUE(raster.GetPixelBlock(0, 0, 12, 4, cells.data()));
    return cells;
  }
  static std::vector<uint16_t> TileColumns(const std::vector<uint16_t>& cells, int tx) {
    std::vector<uint16_t> tile;
    // Row y of tile tx is cells y * 12 + tx * 4 up to four further; for tx 2 and y 1 that is cells
    // 20 to 23.
    for (int y = 0; y < 4; ++y) tile.insert(tile.end(), &cells[size_t(y * 12 + tx * 4)], &cells[size_t(y * 12 + tx * 4 + 4)]);
    return tile;
  }

  TTestFolder folder;
  std::string path = folder / "table.raster";
  TTableRaster file;
};

TEST_F(TableLayoutTest, DamagedMiddleTileIsAbsentAndTheOthersStayReadable) {
  // Tile 0's bytes begin here, after the 264-byte head and three 12-byte records. With three
  // 32-byte tiles the file ends at afterTable + 96, so "past the end" runs from afterTable + 72 to
  // afterTable + 104, 8 bytes beyond it.
  const int64_t afterTable = 264 + 3 * 12;
  struct Case {
    const char* what;
    std::string stored;
    bool record;
    int64_t offset;
    uint32_t size;
  } cases[] = {
      {"offset 0", Filled(16, 0x0202), true, 0, 32},
      {"negative offset", Filled(16, 0x0202), true, -32, 32},
      {"size 0", Filled(16, 0x0202), true, afterTable + 32, 0},
      {"size 1", "\x01", false, 0, 0},
      {"method 2", Coded(2, {{16, 0x0202}}), false, 0, 0},
      {"runs a cell short", Coded(1, {{15, 0x0202}}), false, 0, 0},
      {"runs a cell long", Coded(1, {{17, 0x0202}}), false, 0, 0},
      {"run cut off", Coded(1, {{16, 0x0202}}).substr(0, 5), false, 0, 0},
      {"past the end", Filled(16, 0x0202), true, afterTable + 64 + 8, 32},
      {"offset near 2^63", Filled(16, 0x0202), true, INT64_MAX - 8, 32},
  };
  for (const Case& c : cases) {
    file.SetStored(1, c.stored);
    // A forced record is set only in cases that have one; in the others, Write records the stored
    // bytes at their real place.
    if (c.record) file.SetRecord(1, c.offset, c.size);
    // The cases share one file, and SetRecord leaves overrides[1] true; resetting it stops an
    // earlier case's record from carrying over.
    file.overrides[1] = c.record;
    file.Write(path);
    TAutoRelease<IRaster> raster(new TRaster(path.c_str(), 1, true));
    EXPECT_EQ(raster->GetTile(1, 0), nullptr) << c.what;
    uint16_t cell = 0;
    EXPECT_FALSE(raster->GetPixel(5, 1, &cell)) << c.what;
    // The block read still succeeds, and tile 1's columns keep the 0xEEEE fill.
    const std::vector<uint16_t> cells = ReadAll(*raster.Get());
    EXPECT_THAT(TileColumns(cells, 0), Each(0x0101)) << c.what;
    EXPECT_THAT(TileColumns(cells, 1), Each(0xEEEE)) << c.what;
    EXPECT_THAT(TileColumns(cells, 2), Each(0x0303)) << c.what;
  }
}

TEST_F(TableLayoutTest, CodedTileIsDecoded) {
  // Seven cells of 7, one of 9, then eight of 5: three runs, 2 + 12 = 14 bytes.
  file.SetStored(1, Coded(1, {{7, 7}, {1, 9}, {8, 5}}));
  file.Write(path);
  TAutoRelease<IRaster> raster(new TRaster(path.c_str(), 1, true));
  const auto* tile = static_cast<const uint8_t*>(raster->GetTile(1, 0));
  ASSERT_NE(tile, nullptr);
  std::vector<uint16_t> cells(16);
  std::memcpy(cells.data(), tile, 32);
  EXPECT_EQ(cells, std::vector<uint16_t>({7, 7, 7, 7, 7, 7, 7, 9, 5, 5, 5, 5, 5, 5, 5, 5}));
  uint16_t cell = 0;
  // Cell (7, 1) is tile 1's column 3, row 1, so index 1 * 4 + 3 = 7 in the decoded tile, which
  // holds 9.
  EXPECT_TRUE(raster->GetPixel(7, 1, &cell));
  EXPECT_EQ(cell, 9);
  const std::vector<uint16_t> all = ReadAll(*raster.Get());
  EXPECT_EQ(TileColumns(all, 1), cells);
  EXPECT_THAT(TileColumns(all, 2), Each(0x0303));
}

TEST_F(TableLayoutTest, StoredFormAsLongAsTheTileIsReadRaw) {
  // Method word and runs padded to exactly 32 bytes: the record says raw.
  std::string stored = Coded(1, {{16, 0x0202}});
  stored.resize(32, '\x11');
  file.SetStored(1, stored);
  file.Write(path);
  TAutoRelease<IRaster> raster(new TRaster(path.c_str(), 1, true));
  const auto* tile = static_cast<const char*>(raster->GetTile(1, 0));
  ASSERT_NE(tile, nullptr);
  // The method word and runs come back as stored, not decoded.
  EXPECT_EQ(std::string(tile, 32), stored);
}

TEST_F(TableLayoutTest, WritesSkipCodedTilesAndReachRawOnes) {
  const std::string coded = Coded(1, {{16, 0x0202}});
  file.SetStored(1, coded);
  file.Write(path);
  TAutoRelease<IRaster> raster(new TRaster(path.c_str(), 1, false));
  const uint16_t cell = 0x0909;
  // Cell (5, 1) lies in the coded tile, so the single write is refused.
  EXPECT_FALSE(raster->SetPixel(5, 1, &cell));
  const std::vector<uint16_t> block(48, 0x0808);
  // The block write reports success though it only reaches tiles 0 and 2.
  EXPECT_TRUE(raster->SetPixelBlock(0, 0, 12, 4, block.data()));
  const std::vector<uint16_t> cells = ReadAll(*raster.Get());
  EXPECT_THAT(TileColumns(cells, 0), Each(0x0808));
  EXPECT_THAT(TileColumns(cells, 1), Each(0x0202));
  EXPECT_THAT(TileColumns(cells, 2), Each(0x0808));
  const std::string bytes = ReadBytes(path);
  // Tile 1's stored bytes start after the head, the 36-byte table and tile 0's 32 bytes, and they
  // must still hold the coded form.
  EXPECT_EQ(bytes.substr(264 + 36 + 32, coded.size()), coded);
}

TEST_F(TableLayoutTest, TableOutsideTheFileIsRefused) {
  file.Write(path);
  std::string bytes = ReadBytes(path);
  StoreLE(bytes.data() + 72, int64_t(bytes.size()) - 30);
  WriteBytes(path, bytes);
  EXPECT_EQ(ThrownText([&] { TRaster raster(path.c_str(), 1, true); }), "can't open raster file");
  // A head claiming more than the file holds: the table is judged by the real end.
  file.Write(path, 10000);
  bytes = ReadBytes(path);
  // The file is cut to 280 bytes, the head plus 16, too short for the 36-byte table, while the
  // head still claims 10000.
  WriteBytes(path, bytes.substr(0, 280));
  EXPECT_EQ(ThrownText([&] { TRaster raster(path.c_str(), 1, true); }), "can't open raster file");
}

// A sequential file whose head claims more than was kept: the tiles past the
// real end are absent, the others read, and the head's length is still told.
TEST(SequentialLayout, TilesPastTheRealEndAreAbsent) {
  TTestFolder folder;
  const std::string path = folder / "cut.raster";
  ASSERT_TRUE(raster::CreateRaster(path.c_str(), 12, 4, 4, 4, 2, 0));
  // The file is cut at 338 bytes: tile 1 ends at 328, and tile 2 keeps only 10 of its 32 bytes.
  WriteBytes(path, ReadBytes(path).substr(0, 264 + 2 * 32 + 10));
  TAutoRelease<IRaster> raster(new TRaster(path.c_str(), 1, false));
  // The head's 264 + 3 * 32 = 360 is reported, not the 338 on disk.
  EXPECT_EQ(raster->FileSize(), 264 + 3 * 32);
  EXPECT_NE(raster->GetTile(1, 0), nullptr);
  EXPECT_EQ(raster->GetTile(2, 0), nullptr);
  const uint16_t cell = 5;
  // Column 7 is in tile 1, which is whole; column 8 is in the cut tile 2.
  EXPECT_TRUE(raster->SetPixel(7, 3, &cell));
  EXPECT_FALSE(raster->SetPixel(8, 0, &cell));
}

TEST(SequentialLayout, TilePositionsPastSixtyFourBitsAreAbsent) {
  TTestFolder folder;
  const std::string path = folder / "far.raster";
  RASTERHEAD head = MakeHead(8, 4, 4, 4, 1);
  head.fileLength = INT64_MAX;
  // Tiles are 16 bytes here. Tile 0 would span INT64_MAX - 20 to INT64_MAX - 4, far past the
  // file's 328 bytes, and tile 1 would end 12 bytes beyond INT64_MAX.
  head.dataOffset = INT64_MAX - 20;
  WriteBytes(path, HeadBytes(head) + std::string(64, '\0'));
  TAutoRelease<IRaster> raster(new TRaster(path.c_str(), 1, true));
  EXPECT_EQ(raster->GetTile(0, 0), nullptr);
  EXPECT_EQ(raster->GetTile(1, 0), nullptr);
  uint8_t cells[32];
  EXPECT_FALSE(raster->GetPixelBlock(0, 0, 8, 4, cells));
}

TEST(RunLength, CompressedTilesDecodeToThemselves) {
  std::vector<uint8_t> cells(3 * 1000);
  // Each value from 0 to 9 fills 300 bytes, that is 100 three-byte cells, so the data falls into
  // ten long runs.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i / 300);
  std::vector<uint8_t> runs(cells.size());
  const int64_t length = raster::RleCompress(runs.data(), cells.data(), int64_t(cells.size()), 3);
  ASSERT_GT(length, 0);
  std::vector<uint8_t> back(cells.size());
  EXPECT_TRUE(raster::RleFills(int64_t(back.size()), runs.data(), length, 3));
  EXPECT_TRUE(raster::RleDecompress(back.data(), int64_t(back.size()), runs.data(), length, 3));
  EXPECT_EQ(back, cells);
}

}  // namespace
