// Where a window puts each cell, checked against what Raster2Dc draws: the
// transform from world points to window pixels takes every cell centre
// onto the pixels that show the cell (onto the middle pixel of its block
// when enlarging) at every scale, and a reduced window draws every cell it
// samples, the last column and row of a raster that ends short of the next
// multiple of the scale included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "raster/drawing/RasterWindow.h"
#include "raster/files/AffineTransform.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/WindowFixture.h"

namespace {

// 3-byte cells naming their position along a long raster (below 2^16) in
// red and green and across it (below 2^8) in blue. The sentinel names no
// cell of the rasters here.
struct TCell {
  int64_t column, row;
};
uint32_t NamedAlongColumns(int64_t c, int64_t r) { return uint32_t(c & 0xFFFF) | uint32_t(r & 0xFF) << 16; }
uint32_t NamedAlongRows(int64_t c, int64_t r) { return NamedAlongColumns(r, c); }
TCell CellOf(COLORREF pixel, bool alongColumns) {
  const int64_t along = GetRValue(pixel) | int64_t(GetGValue(pixel)) << 8, across = GetBValue(pixel);
  return alongColumns ? TCell{along, across} : TCell{across, along};
}

const COLORREF kSentinel = RGB(0x5A, 0xA5, 0x3C);

// Cells to world points of a rotated, sheared map far from the origin.
ITransform* CellsToWorld() { return new itrans::TTransform(2.5, 0.3, 512345.5, -0.2, -2.5, 6123456.25); }

// The pixel that a cell's world point lands on through the window's transform.
void WindowPoint(ITransform* cellsToWorld, ITransform* worldToWindow, const TCell& cell, double (&point)[2]) {
  point[0] = double(cell.column);
  point[1] = double(cell.row);
  ASSERT_TRUE(cellsToWorld->Forward(point, point, 1));
  ASSERT_TRUE(worldToWindow->Forward(point, point, 1));
}

// A window 1,920 pixels wide, one row of cells high, drawn through
// Raster2Dc at scales -9 to 9 and from origins that are and are not
// multiples of the scale: each cell shown lands on the middle pixel of the
// pixels that show it (the first of them plus half the scale, when
// enlarging; the one pixel, when reducing). The same along a window 1,920
// pixels high, for the rows.
TEST(WindowCellPlacement, EveryCellCentreLandsOnItsBlock) {
  constexpr int32_t kLength = 1920;
  constexpr int64_t kLong = kLength * 9 + 40, kShort = 12;
  TTestFolder folder;
  const std::string wide = folder / "wide.rst", tall = folder / "tall.rst";
  WriteFormulaRaster(wide, kLong, kShort, 256, 4, 3, NamedAlongColumns);
  WriteFormulaRaster(tall, kShort, kLong, 4, 256, 3, NamedAlongRows);
  TAutoRelease<ITransform> cellsToWorld(CellsToWorld());
  for (const bool across : {true, false}) {
    TRasterRef raster(new TRaster((across ? wide : tall).c_str(), 1, true));
    for (int32_t scale = -9; scale <= 9; ++scale) {
      if (scale == 0) continue;
      const int32_t block = scale > 1 ? scale : 1;
      for (const int32_t origin : {0, 5, 13}) {
        SCOPED_TRACE((across ? "across, scale " : "down, scale ") + std::to_string(scale) + " from " +
                     std::to_string(origin));
        // A reduced window's transform maps from x itself, as RasterWindow2Map
        // does, while its pixels sample from the multiple of k below x: the
        // two agree where the window starts at a sampled cell.
        const auto start = [scale](int32_t at) { return scale < -1 ? at / -scale * -scale : at; };
        const int32_t x = start(across ? origin : 2), y = start(across ? 2 : origin);
        TAutoRelease<ITransform> window(raster::CreateMap2RasterWindowAffineTransform(cellsToWorld.Get(), x, y, scale));
        ASSERT_TRUE(window);
        TTestDc dc(across ? kLength : block, across ? block : kLength, kSentinel);
        ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, dc.Width(), dc.Height(), raster.Get(), x, y, scale, nullptr,
                                      SRCCOPY));
        int64_t wrong = 0, cells = 0;
        for (int32_t first = 0; first + block <= kLength; first += block) {
          const TCell cell = CellOf(across ? dc.Pixel(first, 0) : dc.Pixel(0, first), across);
          double point[2];
          WindowPoint(cellsToWorld.Get(), window.Get(), cell, point);
          const double along = across ? point[0] : point[1], aside = across ? point[1] : point[0];
          ++cells;
          wrong += std::fabs(along - (first + block / 2)) > 1e-6 || std::fabs(aside - block / 2) > 1e-6;
        }
        EXPECT_EQ(wrong, 0) << "of " << cells << " cells";
      }
    }
  }
}

// Rasters 198, 200 and 201 cells wide and high reduced by 2, 3, 4 and 7
// into a larger window, from the raster's corner and from inside it: every
// pixel whose sampled cell lies in the raster shows it, the last column and
// row too, and the pixels past them keep the device's colour.
TEST(WindowCellPlacement, ReducingDrawsTheLastSampledColumnAndRow) {
  TTestFolder folder;
  for (const int64_t size : {198, 200, 201}) {
    const std::string path = folder / ("square" + std::to_string(size) + ".rst");
    WriteFormulaRaster(path, size, size, 64, 64, 3, NamedAlongColumns);
    TRasterRef raster(new TRaster(path.c_str(), 1, true));
    for (const int32_t scale : {-2, -3, -4, -7}) {
      const int64_t k = -scale;
      for (const int32_t origin : {0, 9}) {
        SCOPED_TRACE("size " + std::to_string(size) + ", scale " + std::to_string(scale) + " from " +
                     std::to_string(origin));
        constexpr int32_t kWindow = 120;
        // Pixel p shows cell (origin / k + p) k, as long as that lies in the raster.
        const int64_t shown = (size - 1) / k - origin / k + 1;
        TWindowRect visible;
        ASSERT_TRUE(VisibleRect2(int32_t(size), int32_t(size), origin, origin, scale, kWindow, kWindow, visible));
        EXPECT_EQ(visible.width, shown);
        EXPECT_EQ(visible.height, shown);

        TTestDc dc(kWindow, kWindow, kSentinel);
        ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, kWindow, kWindow, raster.Get(), origin, origin, scale, nullptr,
                                      SRCCOPY));
        int64_t wrong = 0;
        for (int32_t py = 0; py < kWindow; ++py) {
          for (int32_t px = 0; px < kWindow; ++px) {
            const COLORREF pixel = dc.Pixel(px, py);
            if (px >= shown || py >= shown) {
              wrong += pixel != kSentinel;
              continue;
            }
            const TCell cell = CellOf(pixel, true);
            wrong += pixel == kSentinel || cell.column != (origin / k + px) * k || cell.row != (origin / k + py) * k;
          }
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

}  // namespace
