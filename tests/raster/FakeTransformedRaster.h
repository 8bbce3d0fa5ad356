// A transformed raster in memory for the rasterising tests and benchmark:
// 2-byte cells over whole tiles (the padding of edge tiles included), world
// to pixel by col = sx x + ox, row = sy y + oy, and every write recorded.
// SetPixel and GetPixel refuse cells outside width x height; SetPixelBlock
// writes the part of the block inside the tile grid, as a raster file does.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "include/velmapi.h"

class TFakeTransformedRaster : public ITransformedRaster {
 public:
  struct TBlock {
    int x, y, w, h;
  };

  TFakeTransformedRaster(int width, int height, int tileWidth, int tileHeight, int cellSize = 2)
      : gridWidth((width + tileWidth - 1) / tileWidth * tileWidth),
        gridHeight((height + tileHeight - 1) / tileHeight * tileHeight),
        cells(size_t(gridWidth) * gridHeight),
        FWidth(width),
        FHeight(height),
        FTileWidth(tileWidth),
        FTileHeight(tileHeight),
        FCellSize(cellSize) {}
  virtual ~TFakeTransformedRaster() = default;

  int AddRef() override { return 1; }
  int Release() override { return 1; }
  int Width() override { return FWidth; }
  int Height() override { return FHeight; }
  int TileWidth() override { return FTileWidth; }
  int TileHeight() override { return FTileHeight; }
  int CellSize() override { return FCellSize; }
  int64_t FileSize() override { return 0; }
  bool GetPixel(int x, int y, void* out) override {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return false;
    *static_cast<int16_t*>(out) = Cell(x, y);
    return true;
  }
  bool SetPixel(int x, int y, const void* in) override {
    pixelCalls.push_back({x, y, 1, 1});
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return false;
    Write(x, y, *static_cast<const int16_t*>(in));
    return true;
  }
  bool GetPixelBlock(int, int, int, int, void*) override { return false; }
  bool SetPixelBlock(int x, int y, int w, int h, const void* src) override {
    blockCalls.push_back({x, y, w, h});
    const auto* values = static_cast<const int16_t*>(src);
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const int64_t col = int64_t(x) + c, row = int64_t(y) + r;
        if (col >= 0 && row >= 0 && col < gridWidth && row < gridHeight) Write(int(col), int(row), values[r * w + c]);
      }
    }
    return true;
  }
  const void* GetTile(int, int) override { return nullptr; }
  IRaster* Clone(bool) override { return nullptr; }
  bool PixelToWorld(double*, const double*, int) override { return false; }
  bool WorldToPixel(double* out, const double* in, int n) override {
    if (!transform) return false;
    for (int i = 0; i < n; ++i) {
      out[2 * i] = sx * in[2 * i] + ox;
      out[2 * i + 1] = sy * in[2 * i + 1] + oy;
    }
    return true;
  }
  bool HasTransform() override { return transform; }
  bool LoadTransform() override { return transform; }

  int16_t& Cell(int x, int y) { return cells[size_t(y) * gridWidth + x]; }
  // How often each cell was written, and the value it holds now.
  std::map<std::pair<int, int>, int> WriteCounts() const {
    std::map<std::pair<int, int>, int> counts;
    for (const auto& [x, y, value] : writes) ++counts[{x, y}];
    return counts;
  }

  struct TWrite {
    int x, y;
    int16_t value;
  };

  bool transform = true;
  double sx = 1, ox = 0, sy = 1, oy = 0;
  const int gridWidth, gridHeight;
  std::vector<int16_t> cells;
  std::vector<TWrite> writes;
  std::vector<TBlock> blockCalls, pixelCalls;

 private:
  void Write(int x, int y, int16_t value) {
    Cell(x, y) = value;
    writes.push_back({x, y, value});
  }

  int FWidth, FHeight, FTileWidth, FTileHeight, FCellSize;
};
