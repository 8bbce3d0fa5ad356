// What the raster window and raster view tests share: table-layout raster
// files whose cells come from a formula (any tile left absent), a raster
// whose tile reads throw or are counted, and a raster that says which of its
// tiles exist.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "core/ObjectModel.h"
#include "raster/files/TilePresence.h"
#include "tests/raster/RasterFixture.h"

// The cell bytes of column c and row r: value's low cellSize bytes.
using TCellFormula = std::function<uint32_t(int64_t c, int64_t r)>;

// Writes a raster of width x height cells from the formula, every tile
// stored raw except the absent ones (indexes in row order); the padding of
// edge tiles follows the formula too.
inline void WriteFormulaRaster(const std::string& path, int64_t width, int64_t height, int64_t tileWidth,
                               int64_t tileHeight, int64_t cellSize, const TCellFormula& cell,
                               const std::set<size_t>& absent = {}) {
  TTableRaster file(width, height, tileWidth, tileHeight, cellSize);
  const int64_t tilesX = (width + tileWidth - 1) / tileWidth;
  for (size_t index = 0; index < file.tiles.size(); ++index) {
    if (absent.count(index)) continue;
    const int64_t left = int64_t(index) % tilesX * tileWidth, top = int64_t(index) / tilesX * tileHeight;
    std::string bytes;
    for (int64_t r = top; r < top + tileHeight; ++r) {
      for (int64_t c = left; c < left + tileWidth; ++c) {
        const uint32_t value = cell(c, r);
        bytes.append(reinterpret_cast<const char*>(&value), size_t(cellSize));
      }
    }
    file.SetStored(index, bytes);
  }
  file.Write(path);
}

using TRasterRef = TAutoRelease<IRaster>;


// A raster of 2-byte cells without data whose tile reads are counted, or
// throw; block reads throw too when asked.
class TProbeRaster : public TApiObject<IRaster> {
 public:
  TProbeRaster(int width, int height, int tileWidth, int tileHeight, bool throws)
      : FWidth(width), FHeight(height), FTileWidth(tileWidth), FTileHeight(tileHeight), FThrows(throws) {}

  int Width() override { return FWidth; }
  int Height() override { return FHeight; }
  int TileWidth() override { return FTileWidth; }
  int TileHeight() override { return FTileHeight; }
  int CellSize() override { return 2; }
  int64_t FileSize() override { return 0; }
  bool GetPixel(int, int, void*) override { return false; }
  bool SetPixel(int, int, const void*) override { return false; }
  bool GetPixelBlock(int, int, int, int, void*) override {
    if (FThrows) throw "block read failed";
    return false;
  }
  bool SetPixelBlock(int, int, int, int, const void*) override { return false; }
  const void* GetTile(int, int) override {
    ++tileReads;
    if (FThrows) throw "tile read failed";
    return nullptr;
  }
  IRaster* Clone(bool) override { return nullptr; }

  int64_t tileReads = 0;

 private:
  int FWidth, FHeight, FTileWidth, FTileHeight;
  bool FThrows;
};

// A raster of 2-byte cells in tiles of 1 x 1 that claims a grid of width x
// height tiles but holds only the tiles it is given, each cell naming its
// tile; it says which tiles exist, and counts its tile reads.
class TSparseRaster : public TProbeRaster, public raster::TTilePresence {
 public:
  TSparseRaster(int width, int height, const std::map<std::pair<int64_t, int64_t>, uint16_t>& tiles)
      : TProbeRaster(width, height, 1, 1, false), FTiles(tiles) {
    raster::TRasterClass<TSparseRaster>::Record(this);
  }

  const void* GetTile(int tx, int ty) override {
    TProbeRaster::GetTile(tx, ty);
    const auto found = FTiles.find({tx, ty});
    return found == FTiles.end() ? nullptr : &found->second;
  }

  void ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows, const raster::TTileVisit& visit) override {
    // The map is ordered by column first; a walk goes row by row.
    std::set<std::pair<int64_t, int64_t>> byRow;
    for (const auto& [tile, cell] : FTiles) {
      if (tile.first >= columns.first && tile.first <= columns.last && tile.second >= rows.first &&
          tile.second <= rows.last)
        byRow.insert({tile.second, tile.first});
    }
    for (const auto& [row, column] : byRow) visit(column, row);
  }

 private:
  std::map<std::pair<int64_t, int64_t>, uint16_t> FTiles;
};

// A palette that paints every cell one colour, or converts nothing and
// answers 0; it keeps the length of every row it is given.
class TCountingPalette : public TApiObject<IPalette> {
 public:
  explicit TCountingPalette(bool converts) : FConverts(converts) {}

  int Map(uint8_t* dst, const void*, int, int n) override {
    rows.push_back(n);
    if (!FConverts) return 0;
    for (int i = 0; i < 3 * n; ++i) dst[i] = 0x11;
    return n;
  }
  int Count() override { return 0; }
  bool SetColor(int, const uint8_t*) override { return false; }
  bool GetColor(uint8_t*, int) override { return false; }

  std::vector<int> rows;

 private:
  bool FConverts;
};
