// What the raster window and raster view tests share: table-layout raster
// files whose cells come from a formula (any tile left absent), and a raster
// whose tile reads throw or are counted.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "core/ObjectModel.h"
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
