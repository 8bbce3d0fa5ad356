#include "raster/files/Rasterize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/Array.h"

namespace raster {

namespace {

constexpr int kCellSize = 2;
constexpr double kMaxLineSteps = 9007199254740992.0;  // 2^53: every step count still exact

// The low 16 bits of an integral value of any finite magnitude. A value
// that overflowed to infinity on the way is stored as 0.
int16_t LowBits(double integral) {
  if (integral >= -2147483648.0 && integral < 2147483648.0) return int16_t(int32_t(integral));
  if (!std::isfinite(integral)) return 0;
  return int16_t(uint16_t(int64_t(std::fmod(integral, 65536.0)) & 0xFFFF));
}

bool Finite(const double* values, int n) {
  return std::all_of(values, values + n, [](double v) { return std::isfinite(v); });
}

struct TBox {
  double minCol, minRow, maxCol, maxRow;
};

bool Overlap(const TBox& a, const TBox& b) {
  return !(b.maxCol < a.minCol || b.minCol > a.maxCol || b.maxRow < a.minRow || b.minRow > a.maxRow);
}

// The triangle's vertices in pixels with their values.
struct TPixelTriangle {
  double col[3], row[3], value[3];

  TBox Box() const {
    return {std::min({col[0], col[1], col[2]}), std::min({row[0], row[1], row[2]}),
            std::max({col[0], col[1], col[2]}), std::max({row[0], row[1], row[2]})};
  }
};

bool Writable(ITransformedRaster* raster) { return raster && raster->CellSize() == kCellSize; }

bool ToPixels(ITransformedRaster* raster, double* pixels, const double* world, int n) {
  return raster->WorldToPixel(pixels, world, n) && Finite(pixels, 2 * n);
}

bool PixelTriangle(ITransformedRaster* raster, const double* tri, const double* values, TPixelTriangle& t) {
  double pixels[6];
  if (!Writable(raster) || !tri || !values || !Finite(values, 3) || !ToPixels(raster, pixels, tri, 3)) return false;
  for (int i = 0; i < 3; ++i) {
    t.col[i] = pixels[2 * i];
    t.row[i] = pixels[2 * i + 1];
    t.value[i] = values[i];
  }
  return true;
}

// The pixel box of a triangle bound (two world points in any order).
bool BoundBox(ITransformedRaster* raster, const double* bound, TBox& box) {
  double pixels[4];
  if (!ToPixels(raster, pixels, bound, 2)) return false;
  box = {std::min(pixels[0], pixels[2]), std::min(pixels[1], pixels[3]), std::max(pixels[0], pixels[2]),
         std::max(pixels[1], pixels[3])};
  return true;
}

// The triangle in pixels and the part of its box inside the bound's box
// (its whole box without a bound); false when either cannot be had or the
// bound misses the triangle.
bool StartTriangle(ITransformedRaster* raster, const double* bound, const double* tri, const double* values,
                   TPixelTriangle& t, TBox& overlap) {
  if (!PixelTriangle(raster, tri, values, t)) return false;
  overlap = t.Box();
  if (!bound) return true;
  TBox box;
  if (!BoundBox(raster, bound, box) || !Overlap(overlap, box)) return false;
  overlap = {std::max(box.minCol, overlap.minCol), std::max(box.minRow, overlap.minRow),
             std::min(box.maxCol, overlap.maxCol), std::min(box.maxRow, overlap.maxRow)};
  return true;
}

// One scan line across the triangle: its ends and the values there.
struct TSpan {
  double left, leftValue, right, rightValue;
};

bool ScanLineSpan(const TPixelTriangle& t, double y, TSpan& span) {
  int crossings = 0;
  for (int p = 0; p < 3; ++p) {
    const int q = (p + 1) % 3;
    if (t.row[p] == t.row[q]) {
      if (t.row[p] != y) continue;
      const bool swap = t.col[q] < t.col[p];
      const int a = swap ? q : p, b = swap ? p : q;
      span = {t.col[a], t.value[a], t.col[b], t.value[b]};
      return true;
    }
    if ((t.row[q] - y) * (y - t.row[p]) < 0) continue;
    const double f = (y - t.row[p]) / (t.row[q] - t.row[p]);
    const double col = t.col[p] + (t.col[q] - t.col[p]) * f;
    const double value = t.value[p] + (t.value[q] - t.value[p]) * f;
    if (crossings == 0) {
      span = {col, value, col, value};
    } else if (col < span.left) {
      span.left = col;
      span.leftValue = value;
    } else if (col > span.right) {
      span.right = col;
      span.rightValue = value;
    }
    ++crossings;
  }
  return crossings >= 2;
}

// Whether (x, y) lies in the closed triangle, and the plane's value there.
bool CellValueInTriangle(const TPixelTriangle& t, double x, double y, double tolerance, double& value) {
  const double dx = t.col[1] - t.col[0], dy = t.row[1] - t.row[0];
  const double Dx = x - t.col[2], Dy = y - t.row[2];
  const double Ex = t.col[0] - t.col[2], Ey = t.row[0] - t.row[2];
  const double det = Dy * dx - Dx * dy;
  if (std::fabs(det) <= tolerance) {
    value = t.value[2];
    return x == t.col[2] && y == t.row[2];
  }
  const double s = (Dx * Ey - Dy * Ex) / det;
  const double along = (dx * Ey - dy * Ex) / det;
  if (s < 0 || s > 1 || along < 1) return false;
  value = t.value[2] + (t.value[0] + s * (t.value[1] - t.value[0]) - t.value[2]) / along;
  return true;
}

// Columns or rows of whole tiles: block writes reach the padding of edge tiles.
double GridExtent(int64_t cells, int64_t tileSize) {
  if (tileSize < 1) return double(cells);
  return double((cells + tileSize - 1) / tileSize * tileSize);
}

// The first and last sample line (x + 0.5) of min < x + 0.5 <= max, x >= 0,
// below extent.
void SampleLines(double min, double max, double extent, double& first, double& last) {
  first = std::max(std::floor(min + 0.5) + 0.5, 0.5);
  last = std::min(std::floor(max + 0.5) - 0.5, extent - 0.5);
}

// The cells one scan line of the triangle writes: n cells from column x0 on,
// their values running from the span's left end at slope; false when the
// line writes none.
struct TScanRow {
  double x0;
  int32_t n;
  TSpan span;
  double slope;
};

bool ScanRow(const TPixelTriangle& t, double y, double minCol, double maxCol, TScanRow& row) {
  if (!ScanLineSpan(t, y, row.span)) return false;
  row.x0 = std::max(std::floor(row.span.left + 0.5) + 0.5, minCol);
  const double x1 = std::min(std::floor(row.span.right + 0.5) - 0.5, maxCol);
  if (!(x1 - row.x0 + 1 >= 1)) return false;
  row.n = int32_t(x1 - row.x0 + 1);
  row.slope = (row.span.rightValue - row.span.leftValue) / (row.span.right - row.span.left);
  return true;
}

}  // namespace

// The value buffer is made as long as the widest scan line before the first
// cell is written, so a failure for memory answers false with nothing written.
bool RasterizeTriangleBounded(ITransformedRaster* raster, const double* bound, const double* tri,
                              const double* values) {
  TPixelTriangle t;
  TBox box;
  if (!StartTriangle(raster, bound, tri, values, t, box)) return false;
  double minCol, maxCol, minRow, maxRow;
  SampleLines(box.minCol, box.maxCol, GridExtent(raster->Width(), raster->TileWidth()), minCol, maxCol);
  SampleLines(box.minRow, box.maxRow, GridExtent(raster->Height(), raster->TileHeight()), minRow, maxRow);
  TScanRow row;
  int32_t widest = 0;
  for (double y = minRow; y <= maxRow; y += 1.0) {
    if (ScanRow(t, y, minCol, maxCol, row)) widest = std::max(widest, row.n);
  }
  TArray<int16_t> cells;
  try {
    cells.Resize(widest);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (double y = minRow; y <= maxRow; y += 1.0) {
    if (!ScanRow(t, y, minCol, maxCol, row)) continue;
    for (int32_t i = 0; i < row.n; ++i) {
      cells[i] = LowBits(std::floor((row.x0 + i - row.span.left) * row.slope + row.span.leftValue + 0.5));
    }
    raster->SetPixelBlock(int(row.x0), int(y), row.n, 1, cells.data);
  }
  return true;
}

bool RasterizeTriangleBoundedMod(ITransformedRaster* raster, const double* bound, const double* tri,
                                 const double* values) {
  TPixelTriangle t;
  TBox overlap;
  if (!StartTriangle(raster, bound, tri, values, t, overlap)) return false;
  const TBox own = t.Box();  // the bound does not clip this variant
  const double firstRow = std::max(std::ceil(own.minRow), 0.0);
  const double lastRow = std::min(std::floor(own.maxRow), double(raster->Height()) - 1);
  const double firstCol = std::max(std::ceil(own.minCol), 0.0);
  const double lastCol = std::min(std::floor(own.maxCol), double(raster->Width()) - 1);
  for (double r = firstRow; r <= lastRow; r += 1.0) {
    for (double c = firstCol; c <= lastCol; c += 1.0) {
      double value;
      if (!CellValueInTriangle(t, c, r, 0.0, value)) continue;
      const int16_t cell = LowBits(std::floor(value + 0.5));
      raster->SetPixel(int(c), int(r), &cell);
    }
  }
  return true;
}

namespace {

// The samples i of 0..steps whose pixel q0 + (i / steps)(q1 - q0) can land
// in a cell of extent columns or rows, with a sample of margin each side.
void ClipSamples(double q0, double q1, double extent, double steps, double& first, double& last) {
  const double lo = -1.0, hi = extent;
  const double d = q1 - q0;
  if (d == 0) {
    if (q0 < lo || q0 > hi) last = first - 1;
    return;
  }
  const double ta = (lo - q0) / d, tb = (hi - q0) / d;
  first = std::max(first, std::floor(std::min(ta, tb) * steps) - 1);
  last = std::min(last, std::ceil(std::max(ta, tb) * steps) + 1);
}

bool InBound(const double* bound, double x, double y) {
  return !bound || (bound[0] <= x && x <= bound[2] && bound[1] <= y && y <= bound[3]);
}

// Whether the line writes v over a cell holding old in the given mode.
bool Replaces(int mode, int16_t old, double v) {
  if (mode == 0) return true;
  if (old >= HEIGHT_NODATA) return true;
  const double current = old == HEIGHT_ZERO_MARK ? 0 : old;
  return (mode == 1 && current < v) || (mode == 2 && current > v);
}

}  // namespace

bool RasterizeLineBounded(ITransformedRaster* raster, const double* bound, const double* p0, const double* p1,
                          double z0, double z1, int mode) {
  if (!Writable(raster) || !p0 || !p1 || !std::isfinite(z0) || !std::isfinite(z1)) return false;
  if (!Finite(p0, 2) || !Finite(p1, 2)) return false;
  double q0[2], q1[2];
  if (!ToPixels(raster, q0, p0, 1) || !ToPixels(raster, q1, p1, 1)) return false;
  const double span = std::ceil(std::max(std::fabs(q1[0] - q0[0]), std::fabs(q1[1] - q0[1])));
  const double steps = 2 * std::max(span, 1.0);
  if (!(steps <= kMaxLineSteps)) return false;
  const double width = raster->Width(), height = raster->Height();
  double first = 0, last = steps;
  ClipSamples(q0[0], q1[0], width, steps, first, last);
  ClipSamples(q0[1], q1[1], height, steps, first, last);
  if (first > last) return true;
  for (int64_t i = int64_t(first); i <= int64_t(last); ++i) {
    const double t = double(i) / steps;
    const double w[2] = {p0[0] + t * (p1[0] - p0[0]), p0[1] + t * (p1[1] - p0[1])};
    if (!InBound(bound, w[0], w[1])) continue;
    const double v = std::trunc(z0 + t * (z1 - z0));
    double q[2];
    if (!ToPixels(raster, q, w, 1)) continue;
    const double col = std::floor(q[0] + 0.5), row = std::floor(q[1] + 0.5);
    if (col < 0 || col >= width || row < 0 || row >= height) continue;
    int16_t old = 0;
    if (mode != 0 && !raster->GetPixel(int(col), int(row), &old)) continue;
    if (!Replaces(mode, old, v)) continue;
    const int16_t cell = LowBits(v);
    raster->SetPixel(int(col), int(row), &cell);
  }
  return true;
}

}  // namespace raster
