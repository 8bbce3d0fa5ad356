// Walks over the tiles a raster file holds: exact lists on small files of
// both layouts, every tile GetTile delivers among them, a transformed raster
// walking as its raster file does, and heads claiming huge grids over small
// files walked at once.
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "raster/files/TilePresence.h"
#include "raster/files/TransformedRaster.h"
#include "tests/raster/RasterFixture.h"

namespace {

using TTiles = std::vector<std::pair<int64_t, int64_t>>;

TTiles Walk(IRaster* raster, raster::TTileSpan columns, raster::TTileSpan rows) {
  TTiles tiles;
  raster::ForEachTile(raster, columns, rows, [&](int64_t tx, int64_t ty) { tiles.push_back({tx, ty}); });
  return tiles;
}

// Every tile GetTile delivers in the range is among the visited ones.
void ExpectDeliveredAreVisited(IRaster* raster, const TTiles& visited, raster::TTileSpan columns,
                               raster::TTileSpan rows) {
  const int64_t tilesX = (raster->Width() + raster->TileWidth() - 1) / raster->TileWidth();
  const int64_t tilesY = (raster->Height() + raster->TileHeight() - 1) / raster->TileHeight();
  for (int64_t ty = std::max<int64_t>(rows.first, 0); ty <= std::min(rows.last, tilesY - 1); ++ty) {
    for (int64_t tx = std::max<int64_t>(columns.first, 0); tx <= std::min(columns.last, tilesX - 1); ++tx) {
      if (raster->GetTile(int(tx), int(ty))) {
        EXPECT_NE(std::find(visited.begin(), visited.end(), std::pair{tx, ty}), visited.end()) << tx << ", " << ty;
      }
    }
  }
}

struct TWalkCase {
  raster::TTileSpan columns, rows;
  TTiles expected;
};

// 10 x 10 one-byte cells in 4 x 4 tiles, 3 x 3 tiles of 16 bytes, cut after
// four tiles and half the fifth: tiles 0 to 3 lie inside the file.
TEST(TilePresence, ASequentialFileHoldsItsLeadingTiles) {
  TTestFolder folder;
  const std::string path = folder / "cut.raster";
  ASSERT_TRUE(raster::CreateRaster(path.c_str(), 10, 10, 4, 4, 1, 0));
  WriteBytes(path, ReadBytes(path).substr(0, 264 + 4 * 16 + 8));
  TAutoRelease<IRaster> file(new TRaster(path.c_str(), 10, true));
  TAutoRelease<ITransformedRaster> transformed(new TTransformedRaster(path.c_str(), true, false));
  const TWalkCase cases[] = {
      {{0, 2}, {0, 2}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {{-5, 99}, {-5, 99}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {{1, 2}, {0, 2}, {{1, 0}, {2, 0}}},
      {{0, 0}, {1, 1}, {{0, 1}}},
      {{1, 2}, {1, 2}, {}},
      {{2, 1}, {0, 2}, {}},
      {{0, 2}, {2, 0}, {}},
  };
  for (const TWalkCase& c : cases) {
    const TTiles visited = Walk(file.Get(), c.columns, c.rows);
    EXPECT_EQ(visited, c.expected) << c.columns.first << ".." << c.columns.last;
    EXPECT_EQ(Walk(transformed.Get(), c.columns, c.rows), c.expected) << "the transformed raster walks its file";
    ExpectDeliveredAreVisited(file.Get(), visited, c.columns, c.rows);
  }
}

// 24 x 20 cells in 8 x 8 tiles (3 x 3 tiles): a record counts when its
// stored bytes lie inside the file, whatever they hold.
TEST(TilePresence, ATableFileHoldsTheTilesItsRecordsPointInto) {
  TTestFolder folder;
  const std::string path = folder / "table.raster";
  TTableRaster table(24, 20, 8, 8, 1);
  const std::string raw(64, '\x05');
  table.SetStored(0, raw);
  table.SetRecord(1, 0, 0);                                    // absent
  table.SetStored(2, std::string("\x01\x00\x40\x00\x07", 5));  // coded: 64 cells of 7
  table.SetStored(3, std::string("\x02\x00\x40\x00\x07", 5));  // coded with an unknown method
  table.SetRecord(4, -264, 64);                                // a negative offset
  table.SetStored(5, raw);
  table.SetRecord(6, 264, 0);       // no bytes
  table.SetRecord(7, 1 << 20, 64);  // past the file
  table.SetStored(8, raw);
  table.Write(path);
  TAutoRelease<IRaster> file(new TRaster(path.c_str(), 10, true));
  const TWalkCase cases[] = {
      {{0, 2}, {0, 2}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {2, 2}}},
      {{INT64_MIN, INT64_MAX}, {INT64_MIN, INT64_MAX}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {2, 2}}},
      {{1, 2}, {1, 2}, {{2, 1}, {2, 2}}},
      {{1, 1}, {0, 2}, {}},
  };
  for (const TWalkCase& c : cases) {
    const TTiles visited = Walk(file.Get(), c.columns, c.rows);
    EXPECT_EQ(visited, c.expected) << c.columns.first << ".." << c.columns.last;
    ExpectDeliveredAreVisited(file.Get(), visited, c.columns, c.rows);
  }
  EXPECT_EQ(file->GetTile(0, 1), nullptr) << "visited, but its method is unknown";
}

// Heads claiming grids of 2^31 - 1 tiles and of nearly 10^9 tiles over files
// of a few kilobytes: a walk over the whole claim costs the tiles there.
TEST(TilePresence, HugeClaimsOverSmallFilesAreWalkedAtOnce) {
  TTestFolder folder;
  const struct {
    int64_t width, height, tile, cellSize, fileBytes;
    int64_t stored;
  } cases[] = {
      {INT32_MAX, 1, 1, 2, 24840, (24840 - 264) / 2},
      {1000000, 1000000, 32, 2, 264 + 5 * 2048 + 100, 5},
  };
  for (const auto& c : cases) {
    const std::string path = folder / "claim.raster";
    RASTERHEAD head = MakeHead(c.width, c.height, c.tile, c.tile, c.cellSize);
    head.dataOffset = raster::kHeadBytes;
    head.fileLength = INT64_MAX;
    WriteBytes(path, HeadBytes(head) + std::string(size_t(c.fileBytes) - 264, '\0'));
    TAutoRelease<IRaster> file(new TRaster(path.c_str(), 10, true));
    const auto start = std::chrono::steady_clock::now();
    int64_t count = 0, lastColumn = -1;
    raster::ForEachTile(file.Get(), {0, INT32_MAX}, {0, INT32_MAX}, [&](int64_t tx, int64_t ty) {
      ++count;
      lastColumn = tx;
      EXPECT_EQ(ty, 0);
    });
    raster::ForEachTile(file.Get(), {3, 3}, {0, INT32_MAX}, [&](int64_t, int64_t) { ++count; });
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(count, c.stored + 1) << c.width;
    EXPECT_EQ(lastColumn, c.stored - 1);
    EXPECT_NE(file->GetTile(int(c.stored - 1), 0), nullptr);
    EXPECT_EQ(file->GetTile(int(c.stored), 0), nullptr);
    EXPECT_LT(spent, std::chrono::milliseconds(500)) << "a walk bounded by the file";
  }
}

}  // namespace
