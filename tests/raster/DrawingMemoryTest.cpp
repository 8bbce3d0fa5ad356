// Drawing memory is recycled: drawing the same windows again takes no fresh
// pages, while every Prepare still makes its own bitmap.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "raster/drawing/RasterView.h"
#include "raster/drawing/RasterWindow.h"
#include "raster/palettes/Palette.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/WindowFixture.h"

namespace {

int64_t MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(DrawingMemory, DrawingTwoWindowsInTurnTakesNoFreshPages) {
  TTestFolder folder;
  const std::string path = folder / "dem.r0";
  WriteFormulaRaster(path, 1024, 768, 64, 64, 2, [](int64_t c, int64_t r) { return uint32_t(c + 3 * r); });
  TRasterRef raster(new TRaster(path.c_str(), 10, true));
  TAutoRelease<IRasterView> view(new TRasterView(path.c_str()));
  TTestDc dc(1024, 768);
  // Raster2Dc of 1024 x 768 cells and the view's 800 x 600 window reduced
  // by 2 take 4 MiB and 3 MiB between them each time, 1700 pages.
  auto drawBoth = [&] {
    ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 1024, 768, raster.Get(), 0, 0, 1, nullptr, SRCCOPY));
    ASSERT_TRUE(view->Draw(dc.Dc(), 0, 0, 800, 600, 0, 0, -2, nullptr, SRCCOPY));
  };
  drawBoth();
  drawBoth();
  const int32_t objects = GdiObjectCount();
  const int64_t before = MinorFaults();
  for (int round = 0; round < 5; ++round) drawBoth();
  EXPECT_LT(MinorFaults() - before, 50);
  EXPECT_EQ(GdiObjectCount(), objects);
  // The view drew last: pixel (5, 2) shows cell (10, 4).
  EXPECT_EQ(dc.Pixel(5, 2), RGB(22, 22, 22));
  EXPECT_EQ(dc.Pixel(900, 700), RGB(900 + 3 * 700 - 2816, 900 + 3 * 700 - 2816, 900 + 3 * 700 - 2816));
}

TEST(DrawingMemory, EveryPrepareMakesItsOwnBitmapOnRecycledMemory) {
  TTestFolder folder;
  const std::string path = folder / "dem.r0";
  WriteFormulaRaster(path, 300, 300, 64, 64, 1, [](int64_t c, int64_t r) { return uint32_t(c ^ r); });
  TAutoRelease<IRasterView> view(new TRasterView(path.c_str()));
  TTestDc dc(300, 300);
  const int32_t objects = GdiObjectCount();
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(view->Prepare(dc.Dc(), 300, 300, 0, 0, 1));
    EXPECT_EQ(GdiObjectCount(), objects + 2) << "the bitmap's context and section";
    const uint8_t* cells = view->GetBuffer();
    ASSERT_TRUE(view->Blit(dc.Dc(), 0, 0, nullptr, SRCCOPY));
    EXPECT_EQ(view->GetBuffer(), cells) << "the cell buffer keeps its storage";
    EXPECT_EQ(dc.Pixel(7, 12), RGB(7 ^ 12, 7 ^ 12, 7 ^ 12));
  }
}

}  // namespace
