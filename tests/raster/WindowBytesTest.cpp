// Windows whose cell buffer would pass INT32_MAX bytes: the size is checked
// before it is multiplied, so a product that overflows 64 bits or wraps to a
// small value is refused like any other window over the limit. Each call
// runs in a child, where a crash shows as a death instead of ending the run.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "raster/drawing/CellBuffer.h"
#include "raster/drawing/RasterView.h"
#include "raster/drawing/RasterWindow.h"
#include "raster/palettes/Palette.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/WindowFixture.h"

namespace {

TEST(WindowBytes, CountsUpToTheLimitAndRefusesEveryProductBeyondIt) {
  struct Case {
    int64_t w, h, cellSize;
    bool fits;
    int64_t bytes;
  } cases[] = {
      {0, 5, 8, true, 0},
      {4, 3, 2, true, 24},
      {INT32_MAX, 1, 1, true, INT32_MAX},
      {1 << 28, 1, 8, false, 0},                      // 2^31: one past the limit
      {2147443515, 1073761891, 8, false, 0},          // wraps 64 bits to a small size
      {int64_t(1) << 30, int64_t(1) << 30, 16, false, 0},  // wraps to 0
      {INT32_MAX, INT32_MAX, INT32_MAX, false, 0},
      {INT64_MAX, 2, 1, false, 0},
      {-1, 4, 4, false, 0},
      {4, 4, -1, false, 0},
  };
  for (const Case& c : cases) {
    int64_t bytes = -7;
    EXPECT_EQ(raster::WindowBytes(c.w, c.h, c.cellSize, bytes), c.fits) << c.w << " x " << c.h << " x " << c.cellSize;
    EXPECT_EQ(bytes, c.fits ? c.bytes : -7) << c.w << " x " << c.h << " x " << c.cellSize;
  }
}

// A raster of 8 x 8 cells of the given size in one tile, every byte 1.
std::string WriteWideCells(const TTestFolder& folder, int64_t cellSize) {
  const std::string path = folder / ("wide" + std::to_string(cellSize) + ".rst");
  TTableRaster file(8, 8, 8, 8, cellSize);
  file.SetStored(0, std::string(size_t(64 * cellSize), '\1'));
  file.Write(path);
  return path;
}

// The windows: a product that overflows 64 bits on the way (the first
// factor pair is the one a session found crashing), one that wraps to 0,
// and one just over the limit that overflows nothing.
struct TWindow {
  int32_t w, h, scale;
};
constexpr TWindow kWindows[] = {
    {2147443515, 1073761891, 1}, {1 << 30, 1 << 30, 1}, {1 << 30, 1 << 30, 2}, {INT32_MAX, INT32_MAX, 1},
    {1 << 27, 2, 1},
};

class WindowOverLimit : public ::testing::TestWithParam<int64_t> {
 protected:
  TTestFolder folder;
  std::string path = WriteWideCells(folder, GetParam());
};

TEST_P(WindowOverLimit, Raster2DcAnswersFalse) {
  TRasterRef raster(new TRaster(path.c_str(), 1, true));
  TAutoRelease<IPalette> palette(new TPalette);
  TTestDc dc(8, 8);
  for (const TWindow& window : kWindows) {
    EXPECT_EQ(AnswerInChild({}, [&] {
                return raster::Raster2Dc(dc.Dc(), 0, 0, window.w, window.h, raster.Get(), 0, 0, window.scale,
                                         palette.Get(), SRCCOPY);
              }),
              TChildAnswer::False)
        << window.w << " x " << window.h;
  }
  // The raster itself draws: only the window's size was refused.
  EXPECT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 8, 8, raster.Get(), 0, 0, 1, palette.Get(), SRCCOPY));
}

TEST_P(WindowOverLimit, PrepareAnswersFalseWithAnEmptyBuffer) {
  TAutoRelease<IRasterView> view(new TRasterView(path.c_str()));
  TTestDc dc(8, 8);
  for (const TWindow& window : kWindows) {
    EXPECT_EQ(AnswerInChild({}, [&] {
                const bool prepared = view->Prepare(dc.Dc(), window.w, window.h, 0, 0, window.scale);
                return prepared || view->GetBufferSize() != 0 || view->GetBuffer() != nullptr;
              }),
              TChildAnswer::False)
        << window.w << " x " << window.h;
  }
  EXPECT_TRUE(view->Prepare(dc.Dc(), 8, 8, 0, 0, 1));
  EXPECT_EQ(view->GetBufferSize(), 64 * GetParam());
}

TEST_P(WindowOverLimit, EnlargingAndReducingAnswerFalseWithoutTouchingTheBuffer) {
  TRasterRef raster(new TRaster(path.c_str(), 1, true));
  for (const TWindow& window : kWindows) {
    for (const int32_t scale : {window.scale, 3, 1 << 20}) {
      std::vector<uint8_t> dst(64, 0xEE);
      EXPECT_EQ(AnswerInChild({}, [&] {
                  return raster::RasterUpScale(dst.data(), window.w, window.h, raster.Get(), 0, 0, scale) ||
                         dst != std::vector<uint8_t>(64, 0xEE);
                }),
                TChildAnswer::False)
          << window.w << " x " << window.h << " enlarged by " << scale;
      EXPECT_EQ(AnswerInChild({}, [&] {
                  return raster::RasterDownScale(dst.data(), window.w, window.h, raster.Get(), 0, 0, -scale) ||
                         dst != std::vector<uint8_t>(64, 0xEE);
                }),
                TChildAnswer::False)
          << window.w << " x " << window.h << " reduced by " << scale;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CellSizes, WindowOverLimit, ::testing::Values(int64_t(8), int64_t(16)));

}  // namespace
