#include "raster/drawing/RasterWindow.h"

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "raster/drawing/CellBuffer.h"
#include "raster/drawing/RepeatFill.h"
#include "raster/files/AffineTransform.h"
#include "raster/files/TilePresence.h"

namespace raster {

namespace {

constexpr uint16_t kNoHeight = 9999;

int64_t Magnitude(int32_t scale) { return scale < 0 ? -int64_t(scale) : int64_t(scale); }

// What reducing takes from each tile: every k-th cell of the raster, cell
// (c, r) going to pixel (c / k - ox, r / k - oy) of a w x h window.
struct TSampling {
  uint8_t* dst;
  int64_t w, h, k, ox, oy;
  int64_t tileWidth, tileHeight;
  int32_t cellSize;
};

// The multiples of k from the first at or after from (from >= 0), up to
// last; empty when first > last.
struct TMultiples {
  int64_t first, last;
};
TMultiples MultiplesIn(int64_t from, int64_t last, int64_t k) { return {(from + k - 1) / k * k, last}; }

// The raster columns (or rows) of a tile that land in the window: the
// multiples of k inside the tile whose pixel lies in 0..n - 1.
TMultiples SampledSpan(int64_t tile, int64_t tileSize, int64_t k, int64_t origin, int64_t n) {
  const int64_t start = tile * tileSize;
  const TMultiples inTile = MultiplesIn(start, start + tileSize - 1, k);
  return {std::max(inTile.first, origin * k), std::min(inTile.last, origin * k + (n - 1) * k)};
}

// Asks for the cache lines of count cells step bytes apart. Sampled rows of
// a tile are short runs far apart, which the processor does not foresee;
// fetching two rows ahead keeps a reduction from waiting on memory.
void PrefetchCells(const uint8_t* cells, int64_t count, int64_t step) {
  constexpr int64_t kCacheLine = 64;
  const int64_t stride = std::max(kCacheLine, step);
  for (int64_t offset = 0; offset < count * step; offset += stride) __builtin_prefetch(cells + offset);
}

template <int32_t Size>
void CopyCell(uint8_t* to, const uint8_t* from, int32_t) {
  std::memcpy(to, from, Size);
}
void CopyAnyCell(uint8_t* to, const uint8_t* from, int32_t size) { std::memcpy(to, from, size_t(size)); }

template <void (*Copy)(uint8_t*, const uint8_t*, int32_t)>
void SampleTile(const TSampling& s, const uint8_t* tile, int64_t tx, int64_t ty) {
  const TMultiples columns = SampledSpan(tx, s.tileWidth, s.k, s.ox, s.w);
  const TMultiples rows = SampledSpan(ty, s.tileHeight, s.k, s.oy, s.h);
  const int64_t cs = s.cellSize;
  if (columns.first > columns.last) return;
  // Steps through the tile by k cells and through the window by one pixel.
  const int64_t count = (columns.last - columns.first) / s.k + 1;
  const int64_t step = s.k * cs;
  for (int64_t r = rows.first; r <= rows.last; r += s.k) {
    const uint8_t* from = tile + ((r - ty * s.tileHeight) * s.tileWidth + columns.first - tx * s.tileWidth) * cs;
    uint8_t* to = s.dst + ((r / s.k - s.oy) * s.w + columns.first / s.k - s.ox) * cs;
    if (r + 2 * s.k <= rows.last) PrefetchCells(from + 2 * s.k * s.tileWidth * cs, count, step);
    for (int64_t i = 0; i < count; ++i, from += step, to += cs) Copy(to, from, s.cellSize);
  }
}

void SampleTile(const TSampling& s, const uint8_t* tile, int64_t tx, int64_t ty) {
  switch (s.cellSize) {
    case 1:
      return SampleTile<CopyCell<1>>(s, tile, tx, ty);
    case 2:
      return SampleTile<CopyCell<2>>(s, tile, tx, ty);
    case 3:
      return SampleTile<CopyCell<3>>(s, tile, tx, ty);
    default:
      return SampleTile<CopyAnyCell>(s, tile, tx, ty);
  }
}

// The tiles, clamped to the grid of count tiles, that hold the cells from
// first to last.
TTileSpan TilesOf(int64_t first, int64_t last, int64_t tileSize, int64_t count) {
  return {std::max<int64_t>(first / tileSize, 0), std::min(last / tileSize, count - 1)};
}

bool DownScale(uint8_t* dst, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale) {
  TSampling s;
  s.dst = dst;
  s.w = w;
  s.h = h;
  s.k = Magnitude(scale);
  s.ox = x / s.k;
  s.oy = y / s.k;
  s.cellSize = raster->CellSize();
  s.tileWidth = raster->TileWidth();
  s.tileHeight = raster->TileHeight();
  if (s.cellSize < 1 || s.tileWidth < 1 || s.tileHeight < 1) return false;
  // A window of no cells writes none; any other must be addressable.
  int64_t bytes;
  if (w > 0 && h > 0 && !WindowBytes(w, h, s.cellSize, bytes)) return false;
  const int64_t width = raster->Width(), height = raster->Height();
  const TTileSpan columns =
      TilesOf(s.ox * s.k, s.ox * s.k + s.w * s.k, s.tileWidth, (width + s.tileWidth - 1) / s.tileWidth);
  const TTileSpan rows =
      TilesOf(s.oy * s.k, s.oy * s.k + s.h * s.k, s.tileHeight, (height + s.tileHeight - 1) / s.tileHeight);
  // Only the tiles that exist: a reduction by a billion spans a billion
  // billion tiles of a grid that claims them.
  ForEachTile(raster, columns, rows, [&](int64_t tx, int64_t ty) {
    const void* tile = raster->GetTile(int32_t(tx), int32_t(ty));
    if (tile) SampleTile(s, static_cast<const uint8_t*>(tile), tx, ty);
  });
  return true;
}

// The raster column (or row) that window pixel p shows from origin, as
// the window is drawn: when reducing by k the sampled multiple of k,
// (origin / k + p) k, not origin itself plus k p.
int64_t ShownCell(int32_t p, int32_t origin, int32_t scale) {
  if (scale > 0) return p / scale + int64_t(origin);
  const int64_t k = Magnitude(scale);
  return (origin / k + p) * k;
}

// Writes the cells of one block row, each repeated k times, from dst column
// first up to but not past end.
void ExpandRow(uint8_t* row, const uint8_t* cells, int64_t first, int64_t end, int64_t k, int32_t cellSize) {
  const uint8_t* cell = cells + first / k * cellSize;
  int64_t repeated = first % k;
  for (int64_t column = first; column < end; ++column) {
    std::memcpy(row, cell, size_t(cellSize));
    row += cellSize;
    if (++repeated == k) {
      repeated = 0;
      cell += cellSize;
    }
  }
}

}  // namespace

bool RasterDownScale(void* dst, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale) {
  if (!dst || !raster || w == 0 || h == 0 || scale == 0) return false;
  try {
    return DownScale(static_cast<uint8_t*>(dst), w, h, raster, x, y, scale);
  } catch (...) {
    throw "rasterUpScale. Error while execution";
  }
}

bool RasterUpScale(void* dst, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale) {
  if (!dst || !raster || scale == 0 || w < 1 || h < 1) return false;
  const int32_t cellSize = raster->CellSize();
  // The block is no larger than the window, so a window within the limit
  // leaves no product below to overflow.
  int64_t windowBytes;
  if (cellSize < 1 || !WindowBytes(w, h, cellSize, windowBytes)) return false;
  const int64_t k = Magnitude(scale);
  const int64_t blockW = (w + k - 1) / k, blockH = (h + k - 1) / k;
  TCellBuffer block;
  if (!block.Resize(blockW * blockH * cellSize)) return false;
  FillCells(block.Data(), blockW * blockH, cellSize);
  if (!raster->GetPixelBlock(x, y, int32_t(blockW), int32_t(blockH), block.Data())) return false;
  TWindowRect visible;
  if (!VisibleRect(raster, x, y, 1, int32_t(blockW), int32_t(blockH), visible)) return false;

  const int64_t first = visible.x * k, end = std::min<int64_t>(w, (int64_t(visible.x) + visible.width) * k);
  if (first >= end) return true;
  TCellBuffer row;
  if (!row.Resize((end - first) * cellSize)) return false;
  uint8_t* out = static_cast<uint8_t*>(dst);
  for (int64_t r = visible.y; r < int64_t(visible.y) + visible.height; ++r) {
    ExpandRow(row.Data(), block.Data() + r * blockW * cellSize, first, end, k, cellSize);
    for (int64_t dstRow = r * k; dstRow < std::min<int64_t>((r + 1) * k, h); ++dstRow)
      std::memcpy(out + (dstRow * w + first) * cellSize, row.Data(), size_t(row.Size()));
  }
  return true;
}

void FillCells(uint8_t* cells, int64_t n, int32_t cellSize) {
  if (cellSize != 2) {
    std::memset(cells, 0, size_t(n * cellSize));
    return;
  }
  uint8_t noHeight[2];
  StoreLE<uint16_t>(noHeight, kNoHeight);
  FillRepeating(cells, n, noHeight, 2);
}

bool CellsToDib(mt::TDibSection& dib, const uint8_t* cells, int32_t cellSize, IPalette* palette,
                const TWindowRect& part) {
  if (!palette && (cellSize < 1 || cellSize > 3)) return false;
  if (part.width <= 0) return true;
  const int64_t w = dib.GetWidth();
  for (int32_t r = part.y; r < part.y + part.height; ++r) {
    const uint8_t* from = cells + (r * w + part.x) * cellSize;
    uint8_t* to = dib.GetLine(r) + 3 * int64_t(part.x);
    if (palette) {
      // A palette that cannot convert the cells writes nothing: the row
      // shows the bitmap's background.
      if (palette->Map(to, from, cellSize, part.width) != part.width) dib.PaintBackground(r, part.x, part.width);
      continue;
    }
    for (int64_t i = 0; i < part.width; ++i, to += 3, from += cellSize) {
      // The grey of a 2-byte cell is its low byte, the first in the file.
      const uint8_t grey = from[0];
      to[0] = cellSize == 3 ? from[2] : grey;
      to[1] = cellSize == 3 ? from[1] : grey;
      to[2] = grey;
    }
  }
  return true;
}

bool BlitVisible(HDC hdc, int32_t dcX, int32_t dcY, mt::TDibSection& dib, const TWindowRect& visible, DWORD rop) {
  if (visible.width <= 0 || visible.height <= 0) return true;
  const int64_t left = int64_t(dcX) + visible.x, top = int64_t(dcY) + visible.y;
  if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) return false;
  return BitBlt(hdc, int32_t(left), int32_t(top), visible.width, visible.height, dib.GetHdc(), visible.x, visible.y,
                rop) != 0;
}

bool ReadWindow(uint8_t* cells, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale) {
  if (scale < -1) return raster::RasterDownScale(cells, w, h, raster, x, y, scale);
  if (scale > 1) return raster::RasterUpScale(cells, w, h, raster, x, y, scale);
  return raster->GetPixelBlock(x, y, w, h, cells);
}

bool Raster2Dc(HDC hdc, int32_t dcX, int32_t dcY, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y,
               int32_t scale, IPalette* palette, DWORD rop) {
  if (!raster || w < 1 || h < 1) return false;
  const int32_t cellSize = raster->CellSize();
  if (cellSize < 1 || (cellSize > 3 && !palette)) return false;
  if (raster->Width() <= x || raster->Height() <= y) return false;
  TCellBuffer cells;
  int64_t bytes;
  if (!WindowBytes(w, h, cellSize, bytes) || !cells.Resize(bytes)) return false;
  FillCells(cells.Data(), int64_t(w) * h, cellSize);
  if (!ReadWindow(cells.Data(), w, h, raster, x, y, scale)) return false;
  // Only the visible rectangle reaches the device: only it is converted,
  // and the bitmap needs no background of its own.
  mt::TDibSection dib(w, h, hdc, mt::TFill::None);
  TWindowRect visible;
  if (!VisibleRect(raster, x, y, scale, w, h, visible)) return false;
  CellsToDib(dib, cells.Data(), cellSize, palette, visible);
  return BlitVisible(hdc, dcX, dcY, dib, visible, rop);
}

bool RasterWindow2Map(double* out, int32_t wx, int32_t wy, int32_t x, int32_t y, int32_t scale,
                      ITransform* pixelToWorld) {
  if (!out || !pixelToWorld || scale == 0) return false;
  out[0] = double(ShownCell(wx, x, scale));
  out[1] = double(ShownCell(wy, y, scale));
  return pixelToWorld->Forward(out, out, 1);
}

ITransform* CreateMap2RasterWindowAffineTransform(ITransform* pixelToWorld, int32_t x, int32_t y, int32_t scale) {
  // Two window positions per axis, each the pixel that shows a cell, a whole
  // number of cells apart, so that the fit maps every cell onto the pixels
  // the window draws it on: the corners of a 1000-pixel window, or when
  // enlarging the middle pixels of the blocks of the first and the last
  // whole cell in it (of neighbouring cells when it holds fewer than two).
  int64_t low = 0, high = 999;
  if (scale >= 2) {
    low = scale / 2;
    high = low + (std::max(999 / scale, 2) - 1) * int64_t(scale);
    if (high > INT32_MAX) return nullptr;
  }
  const int64_t window[4][2] = {{low, low}, {low, high}, {high, high}, {high, low}};
  double to[8], from[8];
  for (int i = 0; i < 4; ++i) {
    to[2 * i] = double(window[i][0]);
    to[2 * i + 1] = double(window[i][1]);
    if (!raster::RasterWindow2Map(&from[2 * i], int32_t(window[i][0]), int32_t(window[i][1]), x, y, scale, pixelToWorld))
      return nullptr;
  }
  try {
    return new itrans::TTransform(to, from, 4);
  } catch (const char*) {
    return nullptr;
  }
}

}  // namespace raster
