// Raster windows and raster views as a client sees them: only the client
// header. The guarded view factory answers null; the drawing's exception
// class crosses the library's boundary and is caught by its type.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

TEST(RasterViewExport, VisibleRectanglesThroughPointers) {
  int vx = 7, vy = 7, vw = 7, vh = 7;
  // A 40 x 40 block at (-10, -5) is expected to give offsets 10, 5 and a visible 30 x 35, that is
  // 40 - 10 by 40 - 5.
  ASSERT_TRUE(VisibleRect2(100, 50, -10, -5, 0, 40, 40, &vx, &vy, &vw, &vh));
  EXPECT_EQ((std::array{vx, vy, vw, vh}), (std::array{10, 5, 30, 35}));
  EXPECT_FALSE(VisibleRect2(100, 50, 150, 0, 1, 40, 40, &vx, &vy, &vw, &vh));
  EXPECT_FALSE(VisibleRect2(100, 50, 0, 0, 1, 40, 40, nullptr, &vy, &vw, &vh));
  EXPECT_FALSE(VisibleRect(nullptr, 0, 0, 1, 40, 40, &vx, &vy, &vw, &vh));
  // The outputs still hold the first call's values, so the failing calls above leave them
  // untouched.
  EXPECT_EQ((std::array{vx, vy, vw, vh}), (std::array{10, 5, 30, 35}));
}

TEST(RasterViewExport, ViewsOpenOnlyOverRasters) {
  TTestFolder folder;
  EXPECT_EQ(OpenRasterView(nullptr), nullptr);
  // Before any raster exists, the name alone opens no view.
  EXPECT_EQ(OpenRasterView((folder / "dem.r0").c_str()), nullptr);
  EXPECT_FALSE(IsRasterPreviewPresent(nullptr));

  ASSERT_TRUE(CreateRaster((folder / "dem.r0").c_str(), 8, 8, 4, 4, 2, 0));
  ASSERT_TRUE(CreateRaster((folder / "dem.r2").c_str(), 4, 4, 4, 4, 2, 0));
  EXPECT_TRUE(IsRasterPreviewPresent((folder / "dem.x").c_str()));
  IRasterView* view = OpenRasterView((folder / "dem.r2").c_str());
  ASSERT_NE(view, nullptr);
  // The view reports 8, the width dem.r0 was made with, not the 4 of dem.r2.
  EXPECT_EQ(view->Width(), 8);
  // Release answering 0 shows the view held one reference on return.
  EXPECT_EQ(view->Release(), 0);
}

TEST(RasterViewExport, TheBitmapsExceptionIsCaughtByItsType) {
  TTestFolder folder;
  ASSERT_TRUE(CreateRaster((folder / "dem.r0").c_str(), 8, 8, 4, 4, 1, 0));
  IRaster* raster = OpenRaster((folder / "dem.r0").c_str(), 1, true);
  ASSERT_NE(raster, nullptr);
  raster->AddRef();
  // Deleting the DC before drawing makes Raster2Dc fail and throw.
  const HDC dead = CreateCompatibleDC(nullptr);
  DeleteDC(dead);
  std::string caught;
  try {
    Raster2Dc(dead, 0, 0, 4, 4, raster, 0, 0, 1, nullptr, SRCCOPY);
  } catch (const mt::MtException& error) {
    caught = error.message;
  }
  // If nothing is thrown, caught stays empty and this check fails.
  EXPECT_EQ(caught, "can't create dc");
  raster->Release();
}

}  // namespace
