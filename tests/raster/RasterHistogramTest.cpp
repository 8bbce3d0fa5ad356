// The histogram file of a whole raster, counted tile by tile.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "raster/palettes/Palette.h"
#include "raster/terrain/TileGroupRaster.h"
#include "tests/core/CpuCost.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/PaletteFiles.h"

namespace {

// A raster of 5 x 3 cells of 2 bytes in tiles of 4 x 2 cells: cell (x, y)
// holds 10 y + x, the padding of the edge tiles 777. Tiles listed as absent
// are not delivered.
class TFakeRaster : public TApiObject<IRaster> {
 public:
  TFakeRaster(int cellSize, int tileWidth, std::vector<int> absentTiles)
      : FCellSize(cellSize), FTileWidth(tileWidth), FAbsent(std::move(absentTiles)) {}
  int Width() override { return 5; }
  int Height() override { return 3; }
  int TileWidth() override { return FTileWidth; }
  int TileHeight() override { return 2; }
  int CellSize() override { return FCellSize; }
  int64_t FileSize() override { return 0; }
  bool GetPixel(int, int, void*) override { return false; }
  bool SetPixel(int, int, const void*) override { return false; }
  bool GetPixelBlock(int, int, int, int, void*) override { return false; }
  bool SetPixelBlock(int, int, int, int, const void*) override { return false; }
  const void* GetTile(int tx, int ty) override {
    for (int absent : FAbsent) {
      if (absent == ty * 2 + tx) return nullptr;
    }
    FTile.clear();
    for (int y = ty * 2; y < ty * 2 + 2; ++y) {
      for (int x = tx * 4; x < tx * 4 + 4; ++x) FTile.push_back(uint16_t(x < 5 && y < 3 ? 10 * y + x : 777));
    }
    return FTile.data();
  }
  IRaster* Clone(bool) override { return nullptr; }

 private:
  int FCellSize, FTileWidth;
  std::vector<int> FAbsent;
  std::vector<uint16_t> FTile;
};

TEST(RasterHistogram, EveryCellOfEveryDeliveredTileIsCountedPaddingIncluded) {
  TTestFolder folder;
  const std::string path = folder / "r.hst";
  TFakeRaster raster(2, 4, {});
  ASSERT_TRUE(WriteRasterHistogramFile(path.c_str(), &raster));
  std::vector<SHORTHISTORECORD> expected;
  for (int16_t value : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}) expected.push_back({value, 1});
  expected.push_back({777, 17});
  EXPECT_EQ(ReadBytes(path), HistogramFileOf(expected));

  TFakeRaster rightTilesAbsent(2, 4, {1, 3});
  ASSERT_TRUE(WriteRasterHistogramFile(path.c_str(), &rightTilesAbsent));
  EXPECT_EQ(ReadBytes(path), HistogramFileOf({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1},
                                              {20, 1}, {21, 1}, {22, 1}, {23, 1}, {777, 4}}));

  TFakeRaster noTiles(2, 4, {0, 1, 2, 3});
  ASSERT_TRUE(WriteRasterHistogramFile(path.c_str(), &noTiles));
  EXPECT_EQ(ReadBytes(path), HistogramFileOf({}));
  EXPECT_EQ(FileLength(path), 20u);
}

TEST(RasterHistogram, RastersItCannotCountWriteNoFile) {
  TTestFolder folder;
  const std::string path = folder / "r.hst";
  TFakeRaster bytes(1, 4, {}), noTileWidth(2, 0, {});
  EXPECT_FALSE(WriteRasterHistogramFile(path.c_str(), &bytes));
  EXPECT_FALSE(WriteRasterHistogramFile(path.c_str(), &noTileWidth));
  EXPECT_FALSE(WriteRasterHistogramFile(path.c_str(), nullptr));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A 41-byte list naming one 2 x 2 tile at the corner of a grid of 2e9 x 2e9
// tiles: the count asks for the one tile the list names, not for every tile
// of the grid, and costs what the count of a list naming the same tile in a
// grid of its own does (within a few times).
TEST(RasterHistogram, AGroupClaimingAHugeGridIsCountedByTheTilesItLists) {
  TTestFolder folder;
  const std::string path = folder / "huge.hst";
  TTaRaster group(VELM_TEST_DATA "/huge-grid/group.txt", true), own(VELM_TEST_DATA "/huge-grid/one-tile.txt", true);
  ASSERT_EQ(group.Width(), 2000000000);
  ASSERT_EQ(group.Height(), 2000000000);
  ASSERT_EQ(group.TileWidth(), 1);
  ASSERT_TRUE(WriteRasterHistogramFile(path.c_str(), &group));
  EXPECT_EQ(ReadBytes(path), HistogramFileOf({{5, 1}}));
  const double cost = CostRatio([&] { ASSERT_TRUE(WriteRasterHistogramFile(path.c_str(), &group)); },
                                [&] { ASSERT_TRUE(WriteRasterHistogramFile(path.c_str(), &own)); });
  EXPECT_LT(cost, 10) << "against the tile in a grid of its own";
}

}  // namespace
