/*
 * Tests TTaRaster, which reads a text list of tile records and lays the named .taws tiles on one
 * grid of cells. TileGroupFolder writes tiles cut from Formula, so neighbouring tiles repeat their
 * shared edge and every grid cell has a known expected value. The raster drops that repeated edge,
 * so a tile of dimension 5 covers 4 x 4 grid cells. The tests cover reads and writes of single
 * cells and blocks, absent, refused and unreadable tiles, and when written cells and the header's
 * height range reach the file. They also cover writers that share a tile and the answers under I/O
 * faults injected by io_faults. Groups made with new are given AddRef before use, and Release
 * answers 0 when it frees them.
 */
#include "raster/terrain/TileGroupRaster.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/FullDisk.h"
#include "tests/core/IoFaults.h"
#include "tests/core/SmallDisk.h"
#include "tests/raster/TawsFiles.h"

namespace {

// The height of global cell (gx, gy) of a group: what every tile repeats on
// its shared edges.
int16_t Formula(int64_t gx, int64_t gy) { return int16_t((gx * 7 + gy * 131) % 9000 - 200); }

// A group of tiles of one dimension laid on a grid, tile (tx, ty) named
// T<tx>_<ty> and cut from the formula; the list is group.txt.
class TileGroupFolder {
 public:
  // The dimension is the number of cells on a tile file's side; neighbouring tiles overlap by one
  // cell, so the grid step between tiles is dimension - 1.
  explicit TileGroupFolder(int32_t dimension) : FDimension(dimension) {}

  // The path has no .taws extension because the list names tiles that way; WriteTile appends it
  // for the file itself.
  std::string Tile(int tx, int ty) const { return folder / ("T" + std::to_string(tx) + "_" + std::to_string(ty)); }
  void WriteTile(int tx, int ty) const {
    // s is the grid step between tiles: with dimension 5, s = 4, so cell (r, c) of tile (1, 0)
    // holds Formula(4 + c, r), and its column 0 repeats column 4 of tile (0, 0).
    const int32_t s = FDimension - 1;
    WriteFileBytes(Tile(tx, ty) + ".taws",
                   TawsBytes(FDimension, [&](int r, int c) { return Formula(int64_t(tx) * s + c, int64_t(ty) * s + r); }));
  }
  // The list line of tile (tx, ty) of a grid whose north-west corner is
  // (10, 51).
  std::string Line(int tx, int ty, const std::string& field) const {
    // The bounds are west, north, east, south in whole degrees: tile (1, 0) gets 11, 51, 12, 50.
    // Each tile is one degree, and ty grows southwards.
    return "1, " + std::to_string(10 + tx) + ", " + std::to_string(51 - ty) + ", " + std::to_string(11 + tx) + ", " +
           std::to_string(50 - ty) + ", " + field;
  }
  std::string Line(int tx, int ty) const { return Line(tx, ty, "T" + std::to_string(tx) + "_" + std::to_string(ty)); }
  // Tiles (0, 0) and (1, 0), side by side, and their list.
  void WriteTwoTiles() const {
    WriteTile(0, 0);
    WriteTile(1, 0);
    WriteTileList(list, {Line(0, 0), Line(1, 0)});
  }

  TTestFolder folder;
  const std::string list = folder / "group.txt";

 private:
  int32_t FDimension;
};

// Blocks are row-major with rows of w cells, the order in which GetPixelBlock fills them.
int16_t CellAt(const std::vector<int16_t>& block, int w, int x, int y) { return block[size_t(y) * w + x]; }

TEST(TaRaster, EveryBlockMatchesTheCellsOfItsTiles) {
  TileGroupFolder group(5);
  std::vector<std::string> lines;
  for (int ty = 0; ty < 2; ++ty) {
    for (int tx = 0; tx < 3; ++tx) {
      if (tx == 1 && ty == 1) continue;
      group.WriteTile(tx, ty);
      lines.push_back(group.Line(tx, ty));
    }
  }
  // Tile (1, 1) is listed with a field that names no file, so its cells (x 4..7, y 4..7) are a
  // hole in the 12 x 8 grid.
  lines.push_back(group.Line(1, 1, "; no tile of this name"));
  std::ofstream(group.list) << [&] {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }();
  TTaRaster raster(group.list.c_str(), true);
  ASSERT_EQ(raster.Width(), 12);
  ASSERT_EQ(raster.Height(), 8);
  // A fixed seed keeps the 3000 blocks the same on each run. Origins run from -3 to 14 and from -3
  // to 10, and sizes from 0 to 8, so blocks cross the grid's edges, the hole and tile borders.
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) {
    const int x = int(random() % 18) - 3, y = int(random() % 14) - 3;
    const int w = int(random() % 9), h = int(random() % 9);
    // Formula only gives values from -200 to 8799, so 31111 marks cells that the call must leave
    // untouched.
    const int16_t sentinel = 31111;
    std::vector<int16_t> block(size_t(w) * h, sentinel);
    const bool answer = raster.GetPixelBlock(x, y, w, h, block.data());
    bool copied = false;
    for (int by = 0; by < h; ++by) {
      for (int bx = 0; bx < w; ++bx) {
        const int gx = x + bx, gy = y + by;
        // gx / 4 == 1 && gy / 4 == 1 selects the cells of tile (1, 1): (5, 5) is in it, (5, 3) is
        // not.
        const bool present = gx >= 0 && gx < 12 && gy >= 0 && gy < 8 && !(gx / 4 == 1 && gy / 4 == 1);
        copied |= present;
        ASSERT_EQ(CellAt(block, w, bx, by), present ? Formula(gx, gy) : sentinel)
            << x << "," << y << " " << w << "x" << h << " at " << bx << "," << by;
      }
    }
    // An empty block copies nothing, so its answer is checked separately below.
    if (w > 0 && h > 0) {
      ASSERT_EQ(answer, copied) << x << "," << y << " " << w << "x" << h;
    }
  }
  int16_t cell = 0;
  // GetPixel on the hole, and GetTile on the hole or past the three tile columns, answer false or
  // null. (11, 7) is the last cell of the grid, read from tile (2, 1).
  EXPECT_FALSE(raster.GetPixel(5, 5, &cell));
  EXPECT_EQ(raster.GetTile(1, 1), nullptr);
  EXPECT_EQ(raster.GetTile(3, 0), nullptr);
  EXPECT_TRUE(raster.GetPixel(11, 7, &cell));
  EXPECT_EQ(cell, Formula(11, 7));
  // A negative width or a null buffer is refused, while a zero width answers true with nothing to
  // copy.
  EXPECT_FALSE(raster.GetPixelBlock(0, 0, -1, 2, &cell));
  EXPECT_FALSE(raster.GetPixelBlock(0, 0, 1, 1, nullptr));
  EXPECT_TRUE(raster.GetPixelBlock(2, 2, 0, 1, &cell));
}

TEST(TaRaster, TwoTilesOfTheFullDimensionMakeOneRasterSideBySide) {
  // Dimension 1201 gives 1200 cells per tile side, so two tiles make 2400 x 1200 cells of 2 bytes
  // each.
  TileGroupFolder group(1201);
  group.WriteTile(0, 0);
  group.WriteTile(1, 0);
  WriteTileList(group.list, {group.Line(0, 0), group.Line(1, 0)});
  TTaRaster raster(group.list.c_str(), true);
  EXPECT_EQ(raster.Width(), 2400);
  EXPECT_EQ(raster.Height(), 1200);
  EXPECT_EQ(raster.TileWidth(), 1200);
  EXPECT_EQ(raster.TileHeight(), 1200);
  EXPECT_EQ(raster.CellSize(), 2);
  // The expected size is the cell bytes of both tiles plus a tenth: 2 * 1200 * 1200 * 2 = 5760000,
  // times 11 / 10 = 6336000.
  EXPECT_EQ(raster.FileSize(), 2 * 1200 * 1200 * 2 * 11 / 10);
  double bound[4];
  raster.GetBound(bound);
  // The bound comes back as west, south, east, north: 10, 50, 12, 51 for the two one-degree tiles.
  EXPECT_EQ(std::vector<double>(bound, bound + 4), (std::vector<double>{10, 50, 12, 51}));
  int16_t cell;
  // Grid column 1200 is column 0 of tile (1, 0), and the first two bytes behind GetTile(1, 0),
  // read little-endian, are that same cell.
  ASSERT_TRUE(raster.GetPixel(1200, 0, &cell));
  EXPECT_EQ(cell, Formula(1200, 0));
  const auto* tile = static_cast<const char*>(raster.GetTile(1, 0));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(LoadLE<int16_t>(tile), cell);
}

TEST(TaRaster, RoundsTheBoundIntoWholeGridCells) {
  TileGroupFolder group(3);
  group.WriteTile(0, 0);
  // Record 2 has a fractional south and east edge, and record 3 lies wholly between 12.2 and 12.9.
  // The bound still ends as whole degrees 10..12 by 50..51, two tiles of 2 cells each, and record
  // 3 adds no tile.
  WriteTileList(group.list, {"1, 10, 51, 11, 50, T0_0", "2, 11, 49.5, 12.5, 51, T0_0", "3, 12.2, 50, 12.9, 51, T0_0"});
  TTaRaster raster(group.list.c_str(), true);
  double bound[4];
  raster.GetBound(bound);
  EXPECT_EQ(std::vector<double>(bound, bound + 4), (std::vector<double>{10, 50, 12, 51}));
  EXPECT_EQ(raster.Width(), 4);
  EXPECT_EQ(raster.Height(), 2);
  EXPECT_NE(raster.GetTile(1, 0), nullptr);
  EXPECT_EQ(raster.GetTile(2, 0), nullptr);
}

TEST(TaRaster, AGroupOfAHundredRecordsEstimatesItsSize) {
  TileGroupFolder group(1201);
  group.WriteTile(0, 0);
  // A hundred records on a 10 x 10 grid all name T0_0. The estimate counts each record: 100 * 1200
  // * 1200 * 2 * 11 / 10 = 316800000.
  std::ofstream list(group.list);
  for (int i = 0; i < 100; ++i) list << group.Line(i % 10, i / 10, "T0_0") << "\n";
  list.close();
  TTaRaster raster(group.list.c_str(), true);
  EXPECT_EQ(raster.FileSize(), 316800000);
}

TEST(TaRaster, MissingTilesAndTilesOfAnotherDimensionLeaveTheCachedTile) {
  TileGroupFolder group(5);
  group.WriteTile(0, 0);
  // Tile (2, 0) has dimension 6 where the group uses 5. Record (3, 0) names e010n51 while the file
  // on disk is E010N51.taws. Neither gives a tile.
  WriteFileBytes(group.Tile(2, 0) + ".taws", TawsBytes(6, [](int, int) { return 1; }));
  WriteFileBytes(group.folder / "E010N51.taws", TawsBytes(5, [](int, int) { return 2; }));
  WriteTileList(group.list, {group.Line(0, 0), group.Line(1, 0), group.Line(2, 0), group.Line(3, 0, "e010n51")});
  // The group is writable, yet it creates no file for the absent tile (1, 0).
  TTaRaster raster(group.list.c_str(), false);
  const void* first = raster.GetTile(0, 0);
  ASSERT_NE(first, nullptr);
  // Removing the loaded tile's file does not lose its cells: the later GetPixel(3, 3) and
  // GetTile(0, 0) are answered from the same loaded tile, at the same address.
  std::filesystem::remove(group.Tile(0, 0) + ".taws");
  EXPECT_EQ(raster.GetTile(1, 0), nullptr);
  EXPECT_FALSE(std::filesystem::exists(group.Tile(1, 0) + ".taws"));
  EXPECT_EQ(raster.GetTile(2, 0), nullptr);
  EXPECT_EQ(raster.GetTile(3, 0), nullptr);
  int16_t cell;
  ASSERT_TRUE(raster.GetPixel(3, 3, &cell));
  EXPECT_EQ(cell, Formula(3, 3));
  EXPECT_EQ(raster.GetTile(0, 0), first);
}

// Tile (2, 0) lies in a folder of its own whose every open, status and read
// call fails (EIO), tile (1, 0) is listed but has no file: the tile that
// cannot be read fails every call that needs it, a block over it included,
// while the absent one leaves its part of a block as it was; the cached tile
// stays through both, in a read-only and in a writable group.
TEST(TaRaster, ATileThatCannotBeReadFailsTheCallWhileAnAbsentOneIsSkipped) {
  // RunUnderFault runs the lambda with the faults injected and reports whether it was reached and
  // what it answered, so all checks are folded into one returned boolean.
  for (const bool readOnly : {true, false}) {
    TileGroupFolder group(5);
    std::filesystem::create_directory(group.folder / "far");
    group.WriteTile(0, 0);
    WriteFileBytes(group.folder / "far/T2_0.taws", TawsBytes(5, [](int r, int c) { return Formula(8 + c, r); }));
    WriteTileList(group.list, {group.Line(0, 0), group.Line(1, 0), group.Line(2, 0, "far/T2_0")});
    const auto run = io_faults::RunUnderFault(
        {.folder = group.folder / "far", .kinds = io_faults::kOpen | io_faults::kRead | io_faults::kStat,
         .action = io_faults::TFaultAction::FailFromThenOn},
        [&] {
          TTaRaster raster(group.list.c_str(), readOnly);
          int16_t cell = 0;
          std::vector<int16_t> block(12, -1);
          // Cell (9, 1) and the 12-cell row from x 0 both touch tile (2, 0), whose reads fail, so
          // each call fails even though tile (0, 0) is readable.
          const bool unreadFails = !raster.GetPixel(9, 1, &cell) && !raster.GetPixelBlock(0, 1, 12, 1, block.data()) &&
                                   raster.GetTile(2, 0) == nullptr;
          std::vector<int16_t> skipping(8, -1);
          // The 8-cell row covers tiles 0 and 1 only: cell 1 comes from tile 0, cell 5 in the
          // absent tile keeps its -1, and the block still answers true.
          const bool absentSkipped = raster.GetPixelBlock(0, 1, 8, 1, skipping.data()) &&
                                     skipping[1] == Formula(1, 1) && skipping[5] == -1 && !raster.GetPixel(5, 1, &cell);
          // Tile (0, 0) stays loaded through both failures, so (2, 1) still reads its Formula
          // value.
          return unreadFails && absentSkipped && raster.GetPixel(2, 1, &cell) && cell == Formula(2, 1);
        });
    EXPECT_TRUE(run.reached) << readOnly;
    EXPECT_EQ(run.answer, TChildAnswer::True) << readOnly;
  }
}

// A writable group over a first tile of dimension 101 and a sparse second of
// dimension 1001: every call over the second answers false, and the second is
// never opened for writing, so its bytes, its blocks and its times stay; the
// first takes writes as before.
TEST(TaRaster, AWritableGroupRefusesATileOfAnotherDimensionUntouched) {
  TileGroupFolder group(101);
  group.WriteTile(0, 0);
  const std::string other = group.Tile(1, 0) + ".taws";
  // The second file is only a header for dimension 1001. truncate extends it with a hole to the
  // full 2 * 1001 * 1001 cell bytes, and the block check confirms that under 64 KiB is stored.
  WriteFileBytes(other, TawsBytes(1001, [](int, int) { return 0; }, 3, 4).substr(0, sizeof(TAWSHEADER)));
  ASSERT_EQ(truncate(other.c_str(), off_t(sizeof(TAWSHEADER) + 2 * 1001 * 1001)), 0);
  WriteTileList(group.list, {group.Line(0, 0), group.Line(1, 0)});
  const std::string before = ReadBytes(other);
  struct stat old;
  ASSERT_EQ(stat(other.c_str(), &old), 0);
  ASSERT_LT(old.st_blocks * 512, 65536);
  {
    // Dimension 101 gives 100 columns per tile, so x 100 and x 150 fall in the second tile. Every
    // read, write and GetTile there answers false or null, while (50, 50) in the first tile takes
    // the write.
    TTaRaster raster(group.list.c_str(), false);
    const int16_t value = 500;
    int16_t cell = 0;
    EXPECT_FALSE(raster.SetPixel(150, 50, &value));
    EXPECT_FALSE(raster.GetPixel(150, 50, &cell));
    EXPECT_FALSE(raster.SetPixelBlock(100, 0, 10, 10, std::vector<int16_t>(100, value).data()));
    std::vector<int16_t> block(100, 1);
    EXPECT_FALSE(raster.GetPixelBlock(100, 0, 10, 10, block.data()));
    EXPECT_EQ(raster.GetTile(1, 0), nullptr);
    EXPECT_TRUE(raster.SetPixel(50, 50, &value));
    ASSERT_TRUE(raster.GetPixel(50, 50, &cell));
    EXPECT_EQ(cell, value);
    EXPECT_FALSE(raster.GetPixel(100, 0, &cell));
  }
  // The same block count, the same modification time to the nanosecond and the same bytes show
  // that the second tile was neither mapped for writing nor written.
  struct stat now;
  ASSERT_EQ(stat(other.c_str(), &now), 0);
  EXPECT_EQ(now.st_blocks, old.st_blocks);
  EXPECT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
  EXPECT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
  EXPECT_TRUE(ReadBytes(other) == before);
  EXPECT_EQ(TawsCell(ReadBytes(group.Tile(0, 0) + ".taws"), 101, 50, 50), 500);
}

// A writable group writes its cells into the tile file at once; the stored
// height range follows when the group lets the tile go.
TEST(TaRaster, CellsReachTheTileFileAtOnceAndTheRangeOnSwitchAndRelease) {
  TileGroupFolder group(5);
  group.WriteTwoTiles();
  const std::string first = group.Tile(0, 0) + ".taws";
  const std::string second = group.Tile(1, 0) + ".taws";
  // new plus AddRef lets Release, which answers the remaining count, free the raster and let its
  // loaded tile go.
  TTaRaster* raster = new TTaRaster(group.list.c_str(), false);
  raster->AddRef();
  const std::string before = ReadBytes(first);
  // written is the byte offset of cell (3, 3): the header, then 3 rows of 5 cells plus 3 cells, at
  // 2 bytes each.
  const size_t written = sizeof(TAWSHEADER) + 2 * (3 * 5 + 3);
  const int16_t low = -700;
  ASSERT_TRUE(raster->SetPixel(3, 3, &low));
  std::string now = ReadBytes(first);
  EXPECT_EQ(TawsCell(now, 5, 3, 3), low);
  // Putting the old two bytes back must give the old file, so SetPixel changed that cell and
  // nothing else, the header's range included.
  std::memcpy(now.data() + written, before.data() + written, 2);
  EXPECT_EQ(now, before);
  int16_t cell;
  // Reading (4, 0), in tile (1, 0), makes the group switch tiles; only then does tile (0, 0)'s
  // minHeight become -700.
  ASSERT_TRUE(raster->GetPixel(4, 0, &cell));
  std::string after = ReadBytes(first);
  EXPECT_EQ(TawsCell(after, 5, 3, 3), low);
  EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, minHeight)), low);
  std::memcpy(after.data() + written, before.data() + written, 2);
  // Restoring the cell and the eight header bytes from minHeight on gives the old file again, so
  // the switch wrote nothing else.
  std::memcpy(after.data() + offsetof(TAWSHEADER, minHeight), before.data() + offsetof(TAWSHEADER, minHeight), 8);
  EXPECT_EQ(after, before);

  const std::vector<int16_t> block(25, 8000);
  // The block covers x 3..7 and y 0..4. x 3 lands in column 3 of tile (0, 0) and x 4..7 in columns
  // 0..3 of tile (1, 0). y 4 lies past the grid's 4 rows, so only rows 0..3 are written.
  ASSERT_TRUE(raster->SetPixelBlock(3, 0, 5, 5, block.data()));
  EXPECT_EQ(TawsCell(ReadBytes(second), 5, 3, 3), 8000);
  // While tile (1, 0) is still loaded, its cells are already in the file but its maxHeight is not
  // yet 8000.
  EXPECT_NE(TawsHeaderField(ReadBytes(second), offsetof(TAWSHEADER, maxHeight)), 8000);
  // Release writes the loaded tile's range: maxHeight becomes 8000, while the tile's column 4 and
  // row 4 keep their Formula values.
  EXPECT_EQ(raster->Release(), 0);
  const std::string secondAfter = ReadBytes(second);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      const bool inBlock = r < 4 && c < 4;
      EXPECT_EQ(TawsCell(secondAfter, 5, r, c), inBlock ? 8000 : Formula(4 + c, r)) << r << "," << c;
    }
  }
  EXPECT_EQ(TawsHeaderField(secondAfter, offsetof(TAWSHEADER, maxHeight)), 8000);
  EXPECT_EQ(TawsCell(ReadBytes(first), 5, 0, 3), 8000);
}

// Two writable groups holding one tile, the second a clone of the first or
// another open of the list, write different cells of it in turn: each reads
// the other's writes at once, every write that answered true is in the file
// whichever is released first, and the stored range covers the writes of
// both.
TEST(TaRaster, WritersOfOneTileShareItsCells) {
  struct Kind {
    const char* what;
    std::function<IRaster*(IRaster& first, const std::string& list)> open;
  };
  // Each kind makes a second writer over the same list: either a writable Clone of the first, or a
  // separate TTaRaster opened on the list.
  const std::vector<Kind> kinds = {
      {"clone", [](IRaster& first, const std::string&) { return first.Clone(false); }},
      {"second open", [](IRaster&, const std::string& list) { return new TTaRaster(list.c_str(), false); }},
  };
  for (const Kind& kind : kinds) {
    for (const bool firstReleasedFirst : {true, false}) {
      SCOPED_TRACE(std::string(kind.what) +
                   (firstReleasedFirst ? ", first released first" : ", second released first"));
      TileGroupFolder group(5);
      group.WriteTwoTiles();
      const std::string tile = group.Tile(0, 0) + ".taws";
      IRaster* first = new TTaRaster(group.list.c_str(), false);
      first->AddRef();
      IRaster* second = kind.open(*first, group.list);
      ASSERT_NE(second, nullptr);
      second->AddRef();
      // The tile's 4 x 4 cells as both groups must read them.
      std::vector<int16_t> cells;
      // The expected cells start as Formula over the tile's 4 x 4 grid cells and are updated next
      // to every write.
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) cells.push_back(Formula(x, y));
      }
      auto expectBothRead = [&](const char* after) {
        for (IRaster* reader : {first, second}) {
          std::vector<int16_t> block(16);
          ASSERT_TRUE(reader->GetPixelBlock(0, 0, 4, 4, block.data()));
          EXPECT_EQ(block, cells) << after << (reader == first ? ", read by the first" : ", read by the second");
          for (int i = 0; i < 16; ++i) {
            int16_t cell = 0;
            ASSERT_TRUE(reader->GetPixel(i % 4, i / 4, &cell));
            EXPECT_EQ(cell, cells[size_t(i)]) << after << " at " << i % 4 << "," << i / 4;
          }
          // The first 32 bytes behind GetTile are compared as the 16 cells in rows of four, the
          // same order as the block.
          const void* tileCells = reader->GetTile(0, 0);
          ASSERT_NE(tileCells, nullptr);
          std::memcpy(block.data(), tileCells, 32);
          EXPECT_EQ(block, cells) << after << ", GetTile";
        }
      };
      expectBothRead("the loads");
      const int16_t low = -1111;
      ASSERT_TRUE(first->SetPixel(0, 0, &low));
      cells[0] = low;
      expectBothRead("the first's SetPixel");
      // The second writer sets cells (1, 1) and (2, 1), which are indices 5 and 6 of the row-major
      // vector.
      const int16_t pair[2] = {2222, 2223};
      ASSERT_TRUE(second->SetPixelBlock(1, 1, 2, 1, pair));
      cells[5] = 2222;
      cells[6] = 2223;
      expectBothRead("the second's SetPixelBlock");
      const int16_t middle = 500;
      ASSERT_TRUE(first->SetPixelBlock(3, 3, 1, 1, &middle));
      cells[15] = middle;
      expectBothRead("the first's SetPixelBlock");

      auto expectInTheFile = [&](const char* after) {
        const std::string bytes = ReadBytes(tile);
        for (int i = 0; i < 16; ++i) {
          EXPECT_EQ(TawsCell(bytes, 5, i / 4, i % 4), cells[size_t(i)]) << after << " at " << i % 4 << "," << i / 4;
        }
        // The range must cover both writers: the lowest write -1111 and the highest 2223, both
        // outside these cells' Formula values of -200 to 214.
        EXPECT_EQ(TawsHeaderField(bytes, offsetof(TAWSHEADER, minHeight)), low) << after;
        EXPECT_EQ(TawsHeaderField(bytes, offsetof(TAWSHEADER, maxHeight)), 2223) << after;
      };
      // Whichever writer is released first, the file must already hold every write and the range,
      // and the writer still kept must read the same cells.
      IRaster* kept = firstReleasedFirst ? second : first;
      EXPECT_EQ((firstReleasedFirst ? first : second)->Release(), 0);
      expectInTheFile("the first release");
      std::vector<int16_t> block(16);
      ASSERT_TRUE(kept->GetPixelBlock(0, 0, 4, 4, block.data()));
      EXPECT_EQ(block, cells);
      EXPECT_EQ(kept->Release(), 0);
      expectInTheFile("the second release");
    }
  }
}

// A writable group removes an empty tile file it meets, as a writer of the
// tile does; a read-only group leaves it.
TEST(TaRaster, OnlyAWritableGroupRemovesAnEmptyTile) {
  // An empty .taws file gives no tile either way; only the writable group removes it, so exists()
  // must equal readOnly.
  for (const bool readOnly : {false, true}) {
    TileGroupFolder group(5);
    group.WriteTwoTiles();
    const std::string empty = group.Tile(1, 0) + ".taws";
    WriteFileBytes(empty, "");
    TTaRaster raster(group.list.c_str(), readOnly);
    EXPECT_EQ(raster.GetTile(1, 0), nullptr) << readOnly;
    EXPECT_EQ(std::filesystem::exists(empty), readOnly) << readOnly;
  }
}

TEST(TaRaster, AReadOnlyGroupTakesNoWrites) {
  TileGroupFolder group(5);
  group.WriteTile(0, 0);
  WriteTileList(group.list, {group.Line(0, 0)});
  const std::string tile = group.Tile(0, 0) + ".taws";
  const std::string before = ReadBytes(tile);
  {
    TTaRaster raster(group.list.c_str(), true);
    const int16_t value = 1;
    // The read-only group refuses both writes but still reads, and a writable Clone of it writes
    // into the same file.
    EXPECT_FALSE(raster.SetPixel(1, 1, &value));
    EXPECT_FALSE(raster.SetPixelBlock(0, 0, 1, 1, &value));
    int16_t cell;
    ASSERT_TRUE(raster.GetPixel(1, 1, &cell));
    EXPECT_EQ(cell, Formula(1, 1));
    IRaster* writable = raster.Clone(false);
    ASSERT_NE(writable, nullptr);
    EXPECT_TRUE(writable->SetPixel(1, 1, &value));
    writable->Release();
  }
  // The clone's write of 1 at (1, 1) is in the file once the scope has ended.
  EXPECT_EQ(TawsCell(ReadBytes(tile), 5, 1, 1), 1);
}

TEST(TaRaster, RefusesListsThatMakeNoGrid) {
  TileGroupFolder group(5);
  group.WriteTile(0, 0);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* text;
  };
  // ThrownText returns the text the constructor threw. A list with no records, with less than one
  // cell of width, wider than 32 bits of cells, or whose only tile file is missing each stops
  // construction.
  const std::vector<Case> cases = {
      {"no records", {"no record"}, "can't load tawslist"},
      {"less than one cell wide", {"1, 10.2, 50, 10.9, 51, T0_0"}, "can't load tawslist"},
      {"wider than 32 bits of cells", {"1, -1e9, 50, 1e9, 51, T0_0"}, "can't load tawslist"},
      {"first tile missing", {"1, 10, 50, 11, 51, nothing"}, "Can't open file"},
  };
  for (const Case& c : cases) {
    std::ofstream list(group.list);
    for (const std::string& line : c.lines) list << line << "\n";
    list.close();
    EXPECT_EQ(ThrownText([&] { TTaRaster raster(group.list.c_str(), true); }), c.text) << c.what;
  }
  // A list file that does not exist gives the same text as a list without records.
  EXPECT_EQ(ThrownText([&] { TTaRaster raster((group.folder / "missing.txt").c_str(), true); }), "can't load tawslist");
}

// The signed 16-bit cell (row, column) of a tile file of dimension 5 read
// through a descriptor, which reaches the file wherever its name went.
int16_t CellThrough(int fd, int row, int column) {
  int16_t value = 0;
  // The cell offset is the header size plus 2 * (row * 5 + column); exactly two bytes must come
  // back.
  EXPECT_EQ(pread(fd, &value, 2, off_t(sizeof(TAWSHEADER) + 2 * (row * 5 + column))), 2);
  return value;
}

int32_t FieldThrough(int fd, size_t offset) {
  // Reads a 4-byte header field, such as minHeight or maxHeight, at its offset in TAWSHEADER.
  int32_t value = 0;
  EXPECT_EQ(pread(fd, &value, 4, off_t(offset)), 4);
  return value;
}

TEST(TaRaster, ATileReadOnlyBeforeItsLoadIsReadButTakesNoWrites) {
  TileGroupFolder group(5);
  group.WriteTwoTiles();
  const std::string locked = group.Tile(0, 0) + ".taws";
  // Making the file 0444 before the group loads it leaves tile (0, 0) readable but not writable,
  // while tile (1, 0) stays writable.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string before = ReadBytes(locked);
  {
    TTaRaster raster(group.list.c_str(), false);
    const int16_t value = -700;
    EXPECT_FALSE(raster.SetPixel(1, 1, &value));
    int16_t cell;
    ASSERT_TRUE(raster.GetPixel(1, 1, &cell));
    EXPECT_EQ(cell, Formula(1, 1));
    const std::vector<int16_t> block(4, value);
    EXPECT_FALSE(raster.SetPixelBlock(1, 1, 2, 2, block.data()));
    // A block over both tiles is written into the writable one only.
    EXPECT_TRUE(raster.SetPixelBlock(3, 0, 2, 2, block.data()));
    // Cell (3, 0) in the locked tile keeps its Formula value, while (4, 1), column 0 of tile (1,
    // 0), holds -700.
    ASSERT_TRUE(raster.GetPixel(3, 0, &cell));
    EXPECT_EQ(cell, Formula(3, 0));
    ASSERT_TRUE(raster.GetPixel(4, 1, &cell));
    EXPECT_EQ(cell, value);
  }
  EXPECT_EQ(ReadBytes(locked), before);
  // Grid cell (4, 1) is row 1, column 0 of tile (1, 0)'s file.
  EXPECT_EQ(TawsCell(ReadBytes(group.Tile(1, 0) + ".taws"), 5, 1, 0), -700);
}

// A writable group holds the loaded tile open and mapped for writing, so the
// cells it answered true for reach the file at the next switch or at release,
// whatever happened to the file's name, folder or disk after the load.
TEST(TaRaster, AWriteThatAnsweredTrueReachesTheFileWhateverHappensAfterTheLoad) {
  struct Case {
    const char* what;
    bool fullDisk;
    std::function<void(const std::string& root)> after;
  };
  // Each case disturbs the loaded tile between two writes: its mode, its folder's name, the folder
  // itself, or the free space of a small mounted disk.
  const std::vector<Case> cases = {
      {"tile made read-only", false,
       [](const std::string& root) { chmod((root + "/tiles/T0_0.taws").c_str(), 0444); }},
      {"folder moved", false,
       [](const std::string& root) { std::filesystem::rename(root + "/tiles", root + "/moved"); }},
      {"folder removed", false, [](const std::string& root) { std::filesystem::remove_all(root + "/tiles"); }},
      {"disk filled", true, [](const std::string& root) { FillDisk(root + "/filler"); }},
  };
  for (const Case& c : cases) {
    for (const bool release : {false, true}) {
      TTestFolder folder;
      // The full-disk case needs a small disk of its own; if none can be mounted, that case is
      // skipped with a message and the others still run.
      std::optional<TSmallDisk> disk;
      if (c.fullDisk) {
        disk.emplace(TRoomEnd::FullDisk, 512 * 1024);
        if (!disk->Mounted()) {
          std::printf("skipped '%s': no small disk can be mounted here\n", c.what);
          continue;
        }
      }
      const std::string root = disk ? *disk / "" : folder.Path();
      std::filesystem::create_directory(root + "/tiles");
      for (int tx = 0; tx < 2; ++tx) {
        WriteFileBytes(root + "/tiles/T" + std::to_string(tx) + "_0.taws",
                       TawsBytes(5, [&](int r, int col) { return Formula(tx * 4 + col, r); }));
      }
      const std::string list = root + "/group.txt";
      WriteTileList(list, {"1, 10, 51, 11, 50, tiles/T0_0", "2, 11, 51, 12, 50, tiles/T1_0"});
      // The descriptor is opened before the group loads the tile, so it still reaches the same
      // file after the folder is moved or removed.
      const int fd = open((root + "/tiles/T0_0.taws").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      IRaster* raster = new TTaRaster(list.c_str(), false);
      raster->AddRef();
      const int16_t low = -700, high = 8000;
      ASSERT_TRUE(raster->SetPixel(1, 1, &low)) << c.what;
      c.after(root);
      ASSERT_TRUE(raster->SetPixel(2, 3, &high)) << c.what;
      // Either Release or a read of (4, 0), which switches to tile (1, 0), must bring both cells
      // and the range -700..8000 into the file.
      if (release) {
        EXPECT_EQ(raster->Release(), 0);
      } else {
        int16_t cell;
        raster->GetPixel(4, 0, &cell);
      }
      EXPECT_EQ(CellThrough(fd, 1, 1), low) << c.what << release;
      EXPECT_EQ(CellThrough(fd, 3, 2), high) << c.what << release;
      // An untouched cell keeps its Formula value, so the writes did not spill into neighbouring
      // cells.
      EXPECT_EQ(CellThrough(fd, 0, 0), Formula(0, 0)) << c.what << release;
      EXPECT_EQ(FieldThrough(fd, offsetof(TAWSHEADER, minHeight)), low) << c.what << release;
      EXPECT_EQ(FieldThrough(fd, offsetof(TAWSHEADER, maxHeight)), high) << c.what << release;
      if (!release) raster->Release();
      close(fd);
    }
  }
}

// A sparse tile on a full disk cannot be reserved for writing: the group
// reads it for reading only instead of faulting at the first write.
TEST(TaRaster, ASparseTileOnAFullDiskIsLoadedForReadingOnly) {
  TSmallDisk disk(TRoomEnd::FullDisk, 256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk can be mounted here";
  const std::string tile = disk / "E010N51.taws";
  // The tile is a header followed by a hole of 301 * 301 cells, and the disk is then filled, so
  // there is no room to back a write into the hole.
  WriteFileBytes(tile, TawsBytes(301, [](int, int) { return 0; }).substr(0, sizeof(TAWSHEADER)));
  ASSERT_EQ(truncate(tile.c_str(), sizeof(TAWSHEADER) + 2 * 301 * 301), 0);
  const std::string list = disk / "group.txt";
  WriteTileList(list, {"1, 10, 51, 11, 50, E010N51"});
  FillDisk(disk / "filler");
  EXPECT_TRUE(RunsCleanlyInAChild([&] {
    TTaRaster raster(list.c_str(), false);
    const int16_t value = 5;
    int16_t cell = 1;
    // SetPixel at the last cell (299, 299) and a one-cell block at the origin answer false, while
    // the hole still reads 0.
    return !raster.SetPixel(299, 299, &value) && raster.GetPixel(299, 299, &cell) && cell == 0 &&
           !raster.SetPixelBlock(0, 0, 1, 1, &value);
  }));
}

TEST(TaRaster, WalksOnlyTheListedTilesOfARangeRowByRow) {
  TileGroupFolder group(3);
  group.WriteTile(0, 0);
  // A 4 x 3 grid holding the tiles (1, 0), (3, 0), (0, 2) and (2, 2).
  WriteTileList(group.list, {group.Line(0, 2, "T0_0"), group.Line(3, 0, "T0_0"), group.Line(2, 2, "T0_0"),
                             group.Line(1, 0, "T0_0")});
  // Dimension 3 gives 2 cells per tile, so the 4 x 3 tile grid is 8 x 6 cells.
  TTaRaster raster(group.list.c_str(), true);
  ASSERT_EQ(raster.Width(), 8);
  ASSERT_EQ(raster.Height(), 6);
  using Tiles = std::vector<std::pair<int64_t, int64_t>>;
  struct Case {
    raster::TTileSpan columns, rows;
    Tiles tiles;
  };
  // Spans are inclusive, first..last, in tile units. Spans past the grid are clipped, and a first
  // above its last visits nothing. Tiles come row by row, west to east, whatever the order of the
  // list.
  const std::vector<Case> cases = {
      {{0, 3}, {0, 2}, {{1, 0}, {3, 0}, {0, 2}, {2, 2}}},
      {{-5, 100}, {-9, 9}, {{1, 0}, {3, 0}, {0, 2}, {2, 2}}},
      {{1, 2}, {0, 2}, {{1, 0}, {2, 2}}},
      {{0, 0}, {2, 2}, {{0, 2}}},
      {{1, 1}, {1, 1}, {}},
      {{2, 1}, {0, 2}, {}},
      {{0, 3}, {1, 1}, {}},
      {{3, 9}, {0, 0}, {{3, 0}}},
  };
  for (const Case& c : cases) {
    Tiles visited;
    raster::ForEachTile(&raster, c.columns, c.rows, [&](int64_t tx, int64_t ty) {
      visited.emplace_back(tx, ty);
      // Every tile visited must be one that GetTile can load.
      EXPECT_NE(raster.GetTile(int(tx), int(ty)), nullptr);
    });
    EXPECT_EQ(visited, c.tiles) << c.columns.first << ".." << c.columns.last << " x " << c.rows.first << ".."
                                << c.rows.last;
  }
}

}  // namespace

namespace {

// A writable group of tile (0, 0) and, in the folder "far", tile (1, 0); one
// block written over both while the calls of one kind on the far tile fail
// in turn: the call answers true only with every cell of the block in both
// files, and false leaves the far tile byte for byte and no other file. A
// status that cannot be read or a mapping refused for memory is no
// read-only tile, which a block write would skip.
TEST(TaRaster, ATileThatCannotBeOpenedForWritingByAnErrorFailsTheBlockWrite) {
  constexpr int32_t kDimension = 5;
  const struct {
    const char* label;
    unsigned kinds;
    int error;
  } faults[] = {{"EIO on status", io_faults::kStat, EIO}, {"ENOMEM on mapping", io_faults::kMap, ENOMEM}};
  for (const auto& fault : faults) {
    // nth selects which call of this kind in folder far fails. The loop runs until a run never
    // reaches the nth call, so each such call the run makes fails in some pass.
    for (uint64_t nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(fault.label) + " at call " + std::to_string(nth));
      TileGroupFolder group(kDimension);
      std::filesystem::create_directory(group.folder / "far");
      group.WriteTile(0, 0);
      const std::string far = group.folder / "far/T1_0.taws";
      WriteFileBytes(far, TawsBytes(kDimension, [](int r, int c) { return Formula(4 + c, r); }));
      WriteTileList(group.list, {group.Line(0, 0), group.Line(1, 0, "far/T1_0")});
      const std::string before = ReadBytes(far);
      // The 8 x 4 block of -321 covers all 16 grid cells of each tile: x 0..3 in tile (0, 0) and x
      // 4..7 in tile (1, 0).
      const std::vector<int16_t> block(8 * 4, -321);
      const io_faults::TFaultRun run = io_faults::RunUnderFault(
          {.folder = group.folder / "far", .kinds = fault.kinds, .nth = nth, .error = fault.error}, [&] {
            TTaRaster raster(group.list.c_str(), false);
            return raster.SetPixelBlock(0, 0, 8, 4, block.data());
          });
      // The answer must be a plain true or false; any other answer fails here.
      ASSERT_TRUE(run.answer == TChildAnswer::True || run.answer == TChildAnswer::False) << run.answer;
      const std::string after = ReadBytes(far);
      if (run.answer == TChildAnswer::True) {
        for (int r = 0; r < 4; ++r) {
          for (int c = 0; c < 4; ++c) EXPECT_EQ(TawsCell(after, kDimension, r, c), -321) << r << " " << c;
        }
      } else {
        // A false answer must leave the far tile byte for byte as it was.
        EXPECT_EQ(after, before);
      }
      // The far folder must still hold only the tile, so the write left no other file there.
      EXPECT_EQ(FolderNames(group.folder / "far"), std::set<std::string>{"T1_0.taws"});
      // Stop once the nth call was never reached, which means every call was covered, or at the
      // first failure.
      if (!run.reached || ::testing::Test::HasFailure()) break;
    }
  }
}

}  // namespace
