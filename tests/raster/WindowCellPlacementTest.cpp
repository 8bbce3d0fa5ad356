// Where a window puts each cell, checked against what Raster2Dc draws: the
// transform from world points to window pixels takes every cell centre
// onto the pixels that show the cell (onto the middle pixel of its block
// when enlarging) and RasterWindow2Map takes each pixel to the cell drawn
// there, at every scale and from every origin, and a reduced window draws
// every cell it samples, the last column and row of a raster that ends short
// of the next multiple of the scale included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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
// Raster2Dc at scales -16 and -9 to 9 and from origins that are and are not
// multiples of the scale: each cell shown lands on the middle pixel of the
// pixels that show it (the first of them plus half the scale, when
// enlarging; the one pixel, when reducing), and RasterWindow2Map answers the
// world point of that cell for the pixel. The same along a window 1,920
// pixels high, for the rows.
TEST(WindowCellPlacement, EveryCellCentreLandsOnItsBlock) {
  constexpr int32_t kLength = 1920;
  constexpr int64_t kLong = kLength * 9 + 40, kShort = 40;
  TTestFolder folder;
  const std::string wide = folder / "wide.rst", tall = folder / "tall.rst";
  WriteFormulaRaster(wide, kLong, kShort, 256, 4, 3, NamedAlongColumns);
  WriteFormulaRaster(tall, kShort, kLong, 4, 256, 3, NamedAlongRows);
  TAutoRelease<ITransform> cellsToWorld(CellsToWorld());
  std::vector<int32_t> scales = {-16};
  for (int32_t scale = -9; scale <= 9; ++scale) {
    if (scale != 0) scales.push_back(scale);
  }
  for (const bool across : {true, false}) {
    TRasterRef raster(new TRaster((across ? wide : tall).c_str(), 1, true));
    for (const int32_t scale : scales) {
      const int32_t block = scale > 1 ? scale : 1;
      for (const int32_t origin : {0, 5, 13, 31, 32}) {
        SCOPED_TRACE((across ? "across, scale " : "down, scale ") + std::to_string(scale) + " from " +
                     std::to_string(origin));
        const int32_t x = across ? origin : 31, y = across ? 31 : origin;
        TAutoRelease<ITransform> window(raster::CreateMap2RasterWindowAffineTransform(cellsToWorld.Get(), x, y, scale));
        ASSERT_TRUE(window);
        const int32_t w = across ? kLength : block, h = across ? block : kLength;
        TTestDc dc(w, h, kSentinel);
        ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, w, h, raster.Get(), x, y, scale, nullptr, SRCCOPY));
        // Strongly reduced, the window reaches past the raster's end.
        TWindowRect visible;
        ASSERT_TRUE(VisibleRect2(int32_t(across ? kLong : kShort), int32_t(across ? kShort : kLong), x, y, scale, w,
                                 h, visible));
        const int32_t drawn = across ? visible.width : visible.height;
        int64_t wrong = 0, cells = 0;
        for (int32_t first = 0; first + block <= drawn; first += block) {
          const int32_t px = across ? first : 0, py = across ? 0 : first;
          const TCell cell = CellOf(dc.Pixel(px, py), across);
          double point[2];
          WindowPoint(cellsToWorld.Get(), window.Get(), cell, point);
          const double along = across ? point[0] : point[1], aside = across ? point[1] : point[0];
          double mapped[2], world[2] = {double(cell.column), double(cell.row)};
          ASSERT_TRUE(raster::RasterWindow2Map(mapped, px, py, x, y, scale, cellsToWorld.Get()));
          ASSERT_TRUE(cellsToWorld->Forward(world, world, 1));
          ++cells;
          wrong += std::fabs(along - (first + block / 2)) > 1e-6 || std::fabs(aside - block / 2) > 1e-6 ||
                   mapped[0] != world[0] || mapped[1] != world[1];
        }
        EXPECT_EQ(wrong, 0) << "of " << cells << " cells";
        EXPECT_GT(cells, kLength / 20);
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
