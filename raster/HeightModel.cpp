#include "raster/HeightModel.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "raster/Trraster.h"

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
bool PixelOf(ITransformedRaster* dem, double x, double y, double pixel[2]) {
  const double world[2] = {x, y};
  return dem->WorldToPixel(pixel, world, 1);
}

// The height inside the block of cells (c, r), (c + 1, r), (c, r + 1),
// (c + 1, r + 1) at fractions fx, fy.
double BlockHeight(const int16_t cells[4], double fx, double fy) {
  const long double upper = InterpolateHeights(cells[0], cells[1], fx);
  const long double lower = InterpolateHeights(cells[2], cells[3], fx);
  return double(InterpolateHeights(upper, lower, fy));
}

// Reads the 2 x 2 block whose top-left cell is (column, row), its columns
// wrapping round the width when wrap is set. Cells the raster does not give
// keep 9999.
bool ReadBlock(ITransformedRaster* dem, int column, int row, bool wrap, int16_t cells[4]) {
  if (!wrap) return dem->GetPixelBlock(column, row, 2, 2, cells);
  const int width = dem->Width();
  const int wrapped = int(((int64_t(column) % width) + width) % width);
  if (wrapped < width - 1) return dem->GetPixelBlock(wrapped, row, 2, 2, cells);
  int16_t left[2] = {HEIGHT_NODATA, HEIGHT_NODATA};
  int16_t right[2] = {HEIGHT_NODATA, HEIGHT_NODATA};
  if (!dem->GetPixelBlock(wrapped, row, 1, 2, left) || !dem->GetPixelBlock((wrapped + 1) % width, row, 1, 2, right)) {
    return false;
  }
  cells[0] = left[0];
  cells[1] = right[0];
  cells[2] = left[1];
  cells[3] = right[1];
  return true;
}

// The fractions come from the unwrapped position, so wrapping changes only
// which cells are read.
double Height(ITransformedRaster* dem, double x, double y, bool wrap) {
  if (!dem || dem->CellSize() != 2 || (wrap && dem->Width() < 1)) return kNoHeight;
  double pixel[2];
  int column, row;
  if (!PixelOf(dem, x, y, pixel) || !CellOf(pixel[0], pixel[1], column, row)) return kNoHeight;
  int16_t cells[4] = {HEIGHT_NODATA, HEIGHT_NODATA, HEIGHT_NODATA, HEIGHT_NODATA};
  if (!ReadBlock(dem, column, row, wrap, cells)) return kNoHeight;
  return BlockHeight(cells, pixel[0] - column, pixel[1] - row);
}

bool NearestCell(ITransformedRaster* raster, double x, double y, int& column, int& row) {
  double pixel[2];
  return raster && PixelOf(raster, x, y, pixel) && CellOf(pixel[0] + 0.5, pixel[1] + 0.5, column, row);
}

}  // namespace

ITransformedRaster* OpenDem(const char* fileName) {
  ITransformedRaster* dem = new TTransformedRaster(fileName, true, false);
  if (dem->HasTransform() && dem->CellSize() == 2) return dem;
  dem->Release();
  return nullptr;
}

long double InterpolateHeights(long double a, long double b, long double t) {
  if (a == HEIGHT_ZERO_MARK) a = 0;
  if (b == HEIGHT_ZERO_MARK) b = 0;
  if (a > HEIGHT_ZERO_MARK) return b;
  if (b > HEIGHT_ZERO_MARK) return a;
  return (1 - t) * a + t * b;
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
