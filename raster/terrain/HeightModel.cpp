#include "raster/terrain/HeightModel.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Bytes.h"
#include "raster/files/RasterFormat.h"
#include "raster/files/TilePresence.h"
#include "raster/files/TiledRaster.h"
#include "raster/files/TransformedRaster.h"

namespace raster {

namespace {

constexpr double kNoHeight = HEIGHT_NODATA;

// A cell's column and row from a position: false when a coordinate is not
// finite or its cell, and the one after it, would not be an int.
bool CellOf(double px, double py, int& column, int& row) {
  constexpr double kFirst = std::numeric_limits<int>::min();
  constexpr double kLast = double(std::numeric_limits<int>::max()) - 1;
  const double c = std::floor(px);
  const double r = std::floor(py);
  if (!(c >= kFirst && c <= kLast && r >= kFirst && r <= kLast)) return false;
  column = int(c);
  row = int(r);
  return true;
}

// The cell position of a world point; false when it cannot be had.
template <class TModel>
bool PixelOf(TModel& dem, double x, double y, double pixel[2]) {
  const double world[2] = {x, y};
  return dem.WorldToPixel(pixel, world, 1);
}

// The height inside the block of cells (c, r), (c + 1, r), (c, r + 1),
// (c + 1, r + 1) at fractions fx, fy. Four ordinary heights (below 9998) are
// blended straight: no rule for marked cells or cells without height
// applies to them, nor to a blend of two of them, which lies between them.
double BlockHeight(const int16_t cells[4], double fx, double fy) {
  if (cells[0] < HEIGHT_ZERO_MARK && cells[1] < HEIGHT_ZERO_MARK && cells[2] < HEIGHT_ZERO_MARK &&
      cells[3] < HEIGHT_ZERO_MARK) {
    return double(BlendHeights(BlendHeights(cells[0], cells[1], fx), BlendHeights(cells[2], cells[3], fx), fy));
  }
  const long double upper = InterpolateHeights(cells[0], cells[1], fx);
  const long double lower = InterpolateHeights(cells[2], cells[3], fx);
  return double(InterpolateHeights(upper, lower, fy));
}

// The cells (column, row), (column + 1, row), (column, row + 1),
// (column + 1, row + 1) straight from the file's tiles, as GetPixelBlock of
// the 2 x 2 block gives them: a block starting past the last column or row
// is refused; cells off the tile grid or in tiles the file does not give keep
// 9999; padding cells of edge tiles take part. A block inside one tile costs
// one tile lookup, else one a cell, each cell read before the next tile is
// fetched (a coded tile's cells last only until the next one is decoded).
bool ReadBlockInPlace(TRaster& file, int64_t column, int64_t row, int16_t cells[4]) {
  const TRasterLayout& layout = file.Layout();
  const int64_t tileWidth = layout.head.tileWidth;
  const int64_t tileHeight = layout.head.tileHeight;
  if (column >= layout.head.width || row >= layout.head.height) return false;
  const int64_t tx = column / tileWidth, ty = row / tileHeight;
  // The cell's position in its tile, from the quotients at hand: its byte
  // there is CellOffsetInTile's without two more divisions.
  const int64_t x = column - tx * tileWidth, y = row - ty * tileHeight;
  if (column >= 0 && row >= 0 && x != tileWidth - 1 && y != tileHeight - 1) {
    const uint8_t* tile = file.TileCells(tx, ty);
    if (!tile) return true;
    const uint8_t* upper = tile + (y * tileWidth + x) * int64_t(sizeof(int16_t));
    const uint8_t* lower = upper + tileWidth * int64_t(sizeof(int16_t));
    cells[0] = LoadLE<int16_t>(upper);
    cells[1] = LoadLE<int16_t>(upper + sizeof(int16_t));
    cells[2] = LoadLE<int16_t>(lower);
    cells[3] = LoadLE<int16_t>(lower + sizeof(int16_t));
    return true;
  }
  for (int i = 0; i < 4; ++i) {
    const int64_t x = column + (i & 1);
    const int64_t y = row + (i >> 1);
    if (x < 0 || y < 0) continue;
    if (const uint8_t* tile = file.TileCells(x / tileWidth, y / tileHeight)) {
      cells[i] = LoadLE<int16_t>(tile + CellOffsetInTile(layout, x, y));
    }
  }
  return true;
}

// Reads the 2 x 2 block whose top-left cell is (column, row), in place from
// a raster file when there is one. The answer of GetPixelBlock decides
// nothing here: a refused block and one that reached no cell both leave all
// four cells at 9999, which is the height answered for no height.
template <class TModel>
bool ReadBlock(TModel& dem, TRaster* file, int column, int row, int16_t cells[4]) {
  return file ? ReadBlockInPlace(*file, column, row, cells) : dem.GetPixelBlock(column, row, 2, 2, cells);
}

// ReadBlock with columns wrapping round the width. At the seam the last
// column and column 0 are read as two blocks of 1 x 2 cells, each of which
// must reach a present tile, so the seam always goes through GetPixelBlock.
template <class TModel>
bool ReadWrappedBlock(TModel& dem, TRaster* file, int column, int row, int16_t cells[4]) {
  const int width = dem.Width();
  const int wrapped = int(((int64_t(column) % width) + width) % width);
  if (wrapped < width - 1) return ReadBlock(dem, file, wrapped, row, cells);
  int16_t left[2] = {HEIGHT_NODATA, HEIGHT_NODATA};
  int16_t right[2] = {HEIGHT_NODATA, HEIGHT_NODATA};
  if (!dem.GetPixelBlock(wrapped, row, 1, 2, left) || !dem.GetPixelBlock((wrapped + 1) % width, row, 1, 2, right)) {
    return false;
  }
  cells[0] = left[0];
  cells[1] = right[0];
  cells[2] = left[1];
  cells[3] = right[1];
  return true;
}

// The height in a model whose cells are read in place from file when there
// is one. The fractions come from the unwrapped position, so wrapping
// changes only which cells are read.
template <class TModel>
double HeightIn(TModel& dem, TRaster* file, double x, double y, bool wrap) {
  const int cellSize = file ? int(file->Layout().head.cellSize) : dem.CellSize();
  if (cellSize != 2 || (wrap && dem.Width() < 1)) return kNoHeight;
  double pixel[2];
  int column, row;
  if (!PixelOf(dem, x, y, pixel) || !CellOf(pixel[0], pixel[1], column, row)) return kNoHeight;
  int16_t cells[4] = {HEIGHT_NODATA, HEIGHT_NODATA, HEIGHT_NODATA, HEIGHT_NODATA};
  if (!(wrap ? ReadWrappedBlock(dem, file, column, row, cells) : ReadBlock(dem, file, column, row, cells))) {
    return kNoHeight;
  }
  return BlockHeight(cells, pixel[0] - column, pixel[1] - row);
}

// The library's own transformed raster is known by its table of operations
// and read directly: its raster file's cells in place, its inverse without a
// call. Any other model is read through its interface.
double Height(ITransformedRaster* dem, double x, double y, bool wrap) {
  if (!dem) return kNoHeight;
  if (TTransformedRaster* own = TRasterClass<TTransformedRaster>::Find(dem)) {
    return HeightIn(*own, own->RasterFile(), x, y, wrap);
  }
  return HeightIn(*dem, nullptr, x, y, wrap);
}

bool NearestCell(ITransformedRaster* raster, double x, double y, int& column, int& row) {
  double pixel[2];
  return raster && PixelOf(*raster, x, y, pixel) && CellOf(pixel[0] + 0.5, pixel[1] + 0.5, column, row);
}

}  // namespace

ITransformedRaster* OpenDem(const char* fileName) {
  ITransformedRaster* dem = new TTransformedRaster(fileName, true, false);
  if (dem->HasTransform() && dem->CellSize() == 2) return dem;
  dem->Release();
  return nullptr;
}

double DemHeight(ITransformedRaster* dem, double x, double y) { return Height(dem, x, y, false); }

double WrappedDemHeight(ITransformedRaster* dem, double x, double y) { return Height(dem, x, y, true); }

bool GetNearestCell(void* out, ITransformedRaster* raster, double x, double y) {
  int column, row;
  return out && NearestCell(raster, x, y, column, row) && raster->GetPixel(column, row, out);
}

bool SetNearestCell(ITransformedRaster* raster, double x, double y, const void* in) {
  int column, row;
  return in && NearestCell(raster, x, y, column, row) && raster->SetPixel(column, row, in);
}

}  // namespace raster
