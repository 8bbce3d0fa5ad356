// Tile groups and opening rasters by name as a client sees them: the tile
// files are written byte by byte, the rest goes through the client header.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <velmapi.h>
#include "tests/core/CpuCost.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/SmallDisk.h"
#include "tests/raster/TawsFiles.h"

namespace {

// Two tiles of dimension 1201 side by side: (10, 50)-(11, 51) and
// (11, 50)-(12, 51).
class TwoTileGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"E010N50", "E011N50"}) {
      WriteFileBytes(folder / (std::string(name) + ".taws"), TawsBytes(1201, [](int r, int c) { return r + c; }));
    }
    WriteTileList(list, {"1, 10, 50, 11, 51, E010N50, Bonn", "2, 11, 50, 12, 51, E011N50"});
  }

  int64_t HeadField(const unsigned char* head, size_t offset) {
    int64_t value;
    std::memcpy(&value, head + offset, sizeof value);
    return value;
  }

  TTestFolder folder;
  const std::string list = folder / "group.txt";
};

TEST_F(TwoTileGroup, ReadRasterHeadExMakesUpAHeadForTheList) {
  unsigned char head[300];
  std::memset(head, 0xAB, sizeof head);
  ASSERT_EQ(ReadRasterHeadEx(list.c_str(), head, 264), 264);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 8), "_raster_");
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, fileLength)), 5760264);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, headLength)), 264);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, reserved)), 100);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, width)), 2400);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, height)), 1200);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, tileWidth)), 1200);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, tileHeight)), 1200);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, cellSize)), 2);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, tableOffset)), 0);
  EXPECT_EQ(HeadField(head, offsetof(RASTERHEAD, dataOffset)), 264);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 88, 49), std::string(49, '\0'));
  EXPECT_EQ(head[264], 0xAB);
  EXPECT_FALSE(IsRaster(list.c_str()));
  EXPECT_EQ(ReadRasterHeadEx(list.c_str(), head, 263), 0);
}

TEST_F(TwoTileGroup, OpenRasterFallsBackToTheListAndLeavesItUnchanged) {
  const std::string before = ReadBytes(list);
  IRaster* raster = OpenRaster(list.c_str(), 10, true);
  ASSERT_NE(raster, nullptr);
  raster->AddRef();
  EXPECT_EQ(raster->CellSize(), 2);
  EXPECT_EQ(raster->Width(), 2400);
  EXPECT_EQ(raster->Height(), 1200);
  int16_t cell;
  ASSERT_TRUE(raster->GetPixel(1201, 2, &cell));
  EXPECT_EQ(cell, 3);
  EXPECT_EQ(raster->Release(), 0);
  EXPECT_EQ(ReadBytes(list), before);
}

TEST_F(TwoTileGroup, TheTransformAndTheCornerFileGiveTheSameCellCentres) {
  ITransform* transform = LoadTawsTransform(list.c_str());
  ASSERT_NE(transform, nullptr);
  transform->AddRef();
  const double cells[4] = {0, 0, 2399, 1199};
  double world[4];
  ASSERT_TRUE(transform->Forward(world, cells, 2));
  EXPECT_NEAR(world[0], 10 + 1.0 / 2400, 1e-12);
  EXPECT_NEAR(world[1], 51 - 1.0 / 2400, 1e-12);
  EXPECT_NEAR(world[2], 12 - 1.0 / 2400, 1e-12);
  EXPECT_NEAR(world[3], 50 + 1.0 / 2400, 1e-12);

  ASSERT_TRUE(WriteTawsesBound(list.c_str()));
  const std::string corners = folder / "group.corners";
  const std::string text = ReadBytes(corners);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "       10.0004166667        50.9995833333         0.0000000000         0.0000000000 \r\n");
  ITransform* loaded = LoadAffineTransform(corners.c_str());
  ASSERT_NE(loaded, nullptr);
  loaded->AddRef();
  const double probes[6] = {0, 0, 2399, 1199, 1200.5, 17};
  double fromList[6], fromFile[6];
  ASSERT_TRUE(transform->Forward(fromList, probes, 3));
  ASSERT_TRUE(loaded->Forward(fromFile, probes, 3));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(fromList[i], fromFile[i], 1e-9) << i;
  loaded->Release();
  transform->Release();
}

TEST_F(TwoTileGroup, AMissingFirstTileOpensNothing) {
  std::filesystem::remove(folder / "E010N50.taws");
  unsigned char head[264];
  EXPECT_EQ(ReadRasterHeadEx(list.c_str(), head, 264), 0);
  EXPECT_EQ(OpenRaster(list.c_str(), 10, true), nullptr);
  EXPECT_EQ(OpenTawsesRaster(list.c_str(), true), nullptr);
  EXPECT_EQ(LoadTawsTransform(list.c_str()), nullptr);
  EXPECT_FALSE(WriteTawsesBound(list.c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder / "group.corners"));
  EXPECT_FALSE(std::filesystem::exists(folder / "E010N50.taws"));
}

TEST(OpenRasterByName, OpensARasterFileAndRefusesWhatIsNeither) {
  TTestFolder folder;
  const std::string file = folder / "image.rst";
  ASSERT_TRUE(CreateRaster(file.c_str(), 100, 60, 32, 32, 1, 0));
  IRaster* raster = OpenRaster(file.c_str(), 10, false);
  ASSERT_NE(raster, nullptr);
  raster->AddRef();
  EXPECT_EQ(raster->Width(), 100);
  EXPECT_EQ(raster->CellSize(), 1);
  raster->Release();
  EXPECT_TRUE(IsRaster(file.c_str()));
  unsigned char head[264];
  EXPECT_EQ(ReadRasterHeadEx(file.c_str(), head, 264), 264);

  const std::string text = folder / "notes.txt";
  WriteBytes(text, "neither a raster file nor a tile list\n");
  EXPECT_EQ(OpenRaster(text.c_str(), 10, true), nullptr);
  EXPECT_EQ(ReadRasterHeadEx(text.c_str(), head, 264), 0);
  EXPECT_EQ(ReadRasterHeadEx((folder / "missing").c_str(), head, 264), 0);
  EXPECT_FALSE(IsRaster(text.c_str()));
  EXPECT_EQ(OpenTawsesRaster(nullptr, true), nullptr);
}

// A read-only raster file whose user area holds a tile line, with the tile
// beside it: named as a tile list it opens as a 16 x 16 group. OpenRaster
// answers it as the raster file read-only and null for writing, as root and
// as the unprivileged user; a damaged raster file answers null; a real tile
// list still opens as a group either way. No tile changes.
TEST(OpenRasterByName, ARasterFileIsNeverOpenedAsATileList) {
  TTestFolder folder;
  const std::string tile = folder / "T0.taws";
  WriteFileBytes(tile, TawsBytes(17, [](int r, int c) { return r + c; }));
  const std::string line = "1, 10, 51, 11, 50, T0";
  const std::string file = folder / "image.rst";
  ASSERT_TRUE(CreateRaster(file.c_str(), 100, 60, 32, 32, 1, 1024));
  std::string head(300, '\0');
  head.replace(88, line.size() + 4, "\r\n" + line + "\r\n");
  ASSERT_EQ(WriteRasterHead(file.c_str(), head.data(), int(head.size())), 300);
  IRaster* asList = OpenTawsesRaster(file.c_str(), true);
  ASSERT_NE(asList, nullptr);
  asList->AddRef();
  EXPECT_EQ(asList->Width(), 16);
  asList->Release();
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string damaged = folder / "damaged.rst";
  WriteBytes(damaged, "_raster_\r\n" + line + "\r\n");
  const std::string list = folder / "group.txt";
  WriteTileList(list, {line});
  const std::string before = ReadBytes(tile);

  // Releases the raster and answers what it was: its width and cell size.
  const auto shape = [](IRaster* raster) {
    if (!raster) return std::pair(0, 0);
    raster->AddRef();
    const std::pair answer(raster->Width(), raster->CellSize());
    raster->Release();
    return answer;
  };
  const auto opensAsItIs = [&] {
    return shape(OpenRaster(file.c_str(), 10, true)) == std::pair(100, 1) &&
           shape(OpenRaster(file.c_str(), 10, false)) == std::pair(0, 0) &&
           shape(OpenRaster(damaged.c_str(), 10, true)) == std::pair(0, 0) &&
           shape(OpenRaster(damaged.c_str(), 10, false)) == std::pair(0, 0) &&
           shape(OpenRaster(list.c_str(), 10, true)) == std::pair(16, 2) &&
           shape(OpenRaster(list.c_str(), 10, false)) == std::pair(16, 2);
  };
  EXPECT_TRUE(opensAsItIs());
  {
    const TUnprivilegedFolder theirs(folder.Path(), 0755);
    if (const std::string why = WhyNoChild({.unprivileged = true}); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(AnswerInChild({.unprivileged = true}, opensAsItIs), TChildAnswer::True);
  }
  EXPECT_TRUE(ReadBytes(tile) == before);
}

// A block of cells and whether a raster of 3 x 2 cells has cells in it.
struct TBlock {
  int x, y, w, h;
  bool answer;
};

// The part of [from, from + length) inside [0, end): its start and length.
std::pair<int, int> Cut(int64_t from, int64_t length, int64_t end) {
  const int64_t first = std::clamp<int64_t>(from, 0, end);
  return {int(first), int(std::clamp<int64_t>(from + length, 0, end) - first)};
}

// Reads each block into cell and writes it back from there.
void ReadAndWrite(IRaster* raster, const std::vector<TBlock>& blocks, int16_t& cell) {
  for (const TBlock& b : blocks) {
    raster->GetPixelBlock(b.x, b.y, b.w, b.h, &cell);
    raster->SetPixelBlock(b.x, b.y, b.w, b.h, &cell);
  }
}

// The lists of the huge grid: one 2 x 2 tile in a grid of 2e9 x 2e9 tiles,
// and the same tile in a grid of its own.
constexpr const char* kHugeGrid = VELM_TEST_DATA "/huge-grid/group.txt";
constexpr const char* kOwnGrid = VELM_TEST_DATA "/huge-grid/one-tile.txt";

// Blocks without cells reaching as far as an int goes either way, on a raster
// file and on a group of dimension-2 tiles over the same 3 x 2 grid, every
// tile present: both answer the same, reading and writing, and at once. So
// does the group of a list claiming a grid of 2e9 x 2e9 tiles.
TEST(EmptyBlocks, AnswerTheSameOnARasterFileAndATileGroupAtOnce) {
  TTestFolder folder;
  const std::string file = folder / "image.rst";
  ASSERT_TRUE(CreateRaster(file.c_str(), 3, 2, 1, 1, 2, 0));
  const std::string list = folder / "group.txt";
  {
    std::ofstream lines(list, std::ios::binary);
    for (int ty = 0; ty < 2; ++ty) {
      for (int tx = 0; tx < 3; ++tx) {
        const std::string name = "T" + std::to_string(tx) + "_" + std::to_string(ty);
        WriteFileBytes(folder / (name + ".taws"), TawsBytes(2, [](int, int) { return 7; }));
        lines << "1, " << 10 + tx << ", " << 51 - ty << ", " << 11 + tx << ", " << 50 - ty << ", " << name << "\r\n";
      }
    }
  }
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min() + 1;
  const std::vector<TBlock> cases = {
      {0, 0, 0, kMax, true},      {2, 1, 0, kMax, true},      {0, -5, 0, 6, true},       {0, 0, 0, 1, true},
      {0, 0, kMax, 0, false},     {kMin, 0, kMax, 0, false},  {kMin, kMin, kMax, 0, false},
      {0, kMin, 0, kMax, false},  {2, kMin, 0, kMax, false},  {0, -5, 0, 5, false},      {3, 0, 0, kMax, false},
      {0, 2, kMax, 0, false},     {1, 1, 0, 0, false},        {kMin, 1, 0, kMax, false}, {kMax, 0, 0, kMax, false},
  };
  std::vector<TBlock> near;
  for (const TBlock& c : cases) {
    const auto [left, width] = Cut(c.x, c.w, 3);
    const auto [top, height] = Cut(c.y, c.h, 2);
    near.push_back({left, top, width, height, c.answer});
  }
  struct Opened {
    const char* what;
    IRaster* raster;
    bool compared;
  };
  const std::vector<Opened> rasters = {
      {"raster file", OpenRaster(file.c_str(), 10, false), true},
      {"tile group", OpenTawsesRaster(list.c_str(), false), true},
      {"huge tile group", OpenTawsesRaster(kHugeGrid, true), false},
  };
  for (const Opened& opened : rasters) {
    ASSERT_NE(opened.raster, nullptr) << opened.what;
    opened.raster->AddRef();
    int16_t cell = 0;
    for (const TBlock& c : cases) {
      SCOPED_TRACE(std::string(opened.what) + ": " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                   std::to_string(c.w) + " x " + std::to_string(c.h));
      const bool read = opened.raster->GetPixelBlock(c.x, c.y, c.w, c.h, &cell);
      const bool written = opened.raster->SetPixelBlock(c.x, c.y, c.w, c.h, &cell);
      if (opened.compared) {
        EXPECT_EQ(read, c.answer);
        EXPECT_EQ(written, c.answer);
      }
    }
    // The blocks cost what the same blocks cut to the first 3 x 2 cells do
    // (within a few times): a walk over the 2^31 rows or columns a block
    // claims, or over the tiles of the huge grid, would cost thousands of
    // times as much.
    const double cost =
        CostRatio([&] { ReadAndWrite(opened.raster, cases, cell); }, [&] { ReadAndWrite(opened.raster, near, cell); });
    EXPECT_LT(cost, 10) << opened.what;
    opened.raster->Release();
  }
}

// Tiles without a write bit in a folder that cannot be written (a read-only
// mount where the test may mount one) are read through every call that only
// reads, and their bytes stay as they were.
TEST(ReadOnlyTiles, AreReadByEveryCallThatReadsAndLeftUnchanged) {
  TSmallDisk disk(TRoomEnd::FullDisk, 1024 * 1024);
  const std::string list = disk / "group.txt";
  std::vector<std::string> tiles;
  for (const char* name : {"E010N50", "E011N50"}) {
    tiles.push_back(disk / (std::string(name) + ".taws"));
    WriteFileBytes(tiles.back(), TawsBytes(3, [](int r, int c) { return 10 * r + c; }, 1234, -1234));
    ASSERT_EQ(chmod(tiles.back().c_str(), 0444), 0);
  }
  WriteTileList(list, {"1, 10, 50, 11, 51, E010N50", "2, 11, 50, 12, 51, E011N50"});
  const bool readOnlyMount =
      disk.Mounted() && ::mount(nullptr, (disk / "").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  if (!readOnlyMount) {
    ASSERT_EQ(chmod((disk / "").c_str(), 0555), 0);
  }
  const std::string before = ReadBytes(tiles[0]) + ReadBytes(tiles[1]);

  for (const bool readOnly : {true, false}) {
    for (IRaster* raster : {OpenTawsesRaster(list.c_str(), readOnly), OpenRaster(list.c_str(), 10, readOnly)}) {
      ASSERT_NE(raster, nullptr) << readOnly;
      raster->AddRef();
      EXPECT_EQ(raster->Width(), 4);
      int16_t cell = 0;
      ASSERT_TRUE(raster->GetPixel(3, 1, &cell));
      EXPECT_EQ(cell, 11);
      EXPECT_FALSE(raster->SetPixel(3, 1, &cell));
      raster->Release();
    }
  }
  unsigned char head[264];
  EXPECT_EQ(ReadRasterHeadEx(list.c_str(), head, 264), 264);
  ITransform* transform = LoadTawsTransform(list.c_str());
  ASSERT_NE(transform, nullptr);
  transform->AddRef();
  transform->Release();
  EXPECT_EQ(ReadBytes(tiles[0]) + ReadBytes(tiles[1]), before);
  if (!readOnlyMount) chmod((disk / "").c_str(), 0755);
}

// The histogram counts the tile the list holds, at the cost of counting it
// in a grid of its own (within a few times), not of a walk over the grid.
TEST(HugeTileGrid, BuildRasterHistogrammCountsTheListedTileAtOnce) {
  TTestFolder folder;
  IRaster* raster = OpenTawsesRaster(kHugeGrid, true);
  IRaster* own = OpenTawsesRaster(kOwnGrid, true);
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(own, nullptr);
  raster->AddRef();
  own->AddRef();
  const std::string path = folder / "huge.hst";
  ASSERT_TRUE(BuildRasterHistogramm(path.c_str(), raster));
  // "_hstgrmm", the length 30, the version 2, and the one record (5, 1).
  std::string expected("_hstgrmm\x1e\0\0\0\0\0\0\0\x02\0\0\0\x05\0\x01\0\0\0\0\0\0\0", 30);
  EXPECT_EQ(ReadBytes(path), expected);
  const double cost = CostRatio([&] { EXPECT_TRUE(BuildRasterHistogramm(path.c_str(), raster)); },
                                [&] { EXPECT_TRUE(BuildRasterHistogramm(path.c_str(), own)); });
  EXPECT_LT(cost, 10) << "against the tile in a grid of its own";
  own->Release();
  raster->Release();
}

// Reducing by 10^9 over the same list samples the cells the list holds and
// leaves the rest of the window as the fill gives it, at the cost of the
// same reduction of the tile in a grid of its own (within a few times).
TEST(HugeTileGrid, RasterDownScaleWalksOnlyTheListedTile) {
  IRaster* raster = OpenTawsesRaster(kHugeGrid, true);
  IRaster* own = OpenTawsesRaster(kOwnGrid, true);
  ASSERT_NE(raster, nullptr);
  ASSERT_NE(own, nullptr);
  raster->AddRef();
  own->AddRef();
  int16_t corner = 0;
  ASSERT_TRUE(raster->GetPixel(0, 0, &corner));
  std::vector<int16_t> window(3 * 3, -1);
  EXPECT_TRUE(RasterDownScale(window.data(), 3, 3, raster, 0, 0, -1000000000));
  EXPECT_EQ(window[0], corner);
  const double cost = CostRatio([&] { RasterDownScale(window.data(), 3, 3, raster, 0, 0, -1000000000); },
                                [&] { RasterDownScale(window.data(), 3, 3, own, 0, 0, -1000000000); });
  EXPECT_LT(cost, 10) << "against the tile in a grid of its own";
  own->Release();
  raster->Release();
}

}  // namespace
