// The visible rectangle of a raster window at every kind of scale.
#include <gtest/gtest.h>

#include <climits>

#include "raster/drawing/VisibleRect.h"

namespace {

// x and y name the raster cell at the window's top-left corner, so x = 90 leaves 100 - 90 = 10
// cells visible and x = -10 starts the raster at window pixel 10. Scales 1, 0 and -1 all map one
// cell to one pixel. A scale of -4 shrinks 1000 cells to 250 pixels. With a scale of 3, the 90
// cells from x = 10 fill 270 pixels. A raster that only touches the window's edge answers true
// with a zero width.
TEST(VisibleRect2, ThePartOfTheWindowThatShowsTheRaster) {
  struct Case {
    int32_t rasterW, rasterH, x, y, scale, winW, winH;
    bool answer;
    TWindowRect visible;
  } cases[] = {
      {100, 50, 0, 0, 1, 40, 40, true, {0, 0, 40, 40}},
      {100, 50, 90, 0, 1, 40, 40, true, {0, 0, 10, 40}},
      {100, 50, -10, -5, 1, 40, 40, true, {10, 5, 30, 35}},
      {100, 50, -10, -5, 0, 40, 40, true, {10, 5, 30, 35}},
      {100, 50, -10, -5, -1, 40, 40, true, {10, 5, 30, 35}},
      {1000, 1000, 0, 0, -4, 300, 300, true, {0, 0, 250, 250}},
      {100, 100, 10, 0, 3, 300, 300, true, {0, 0, 270, 300}},
      {100, 50, 150, 0, 1, 40, 40, false, {7, 7, 7, 7}},
      {100, 50, 100, 0, 1, 40, 40, true, {0, 0, 0, 40}},
      {100, 50, -41, 0, 1, 40, 40, false, {7, 7, 7, 7}},
      {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 40, 40, false, {7, 7, 7, 7}},
      // Reduced by 2^31, the window's one pixel shows cell (0, 0).
      {INT32_MAX, INT32_MAX, 0, 0, INT32_MIN, 40, 40, true, {0, 0, 1, 1}},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, true, {0, 0, 1, 1}},
      {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 1, INT32_MAX, INT32_MAX, false, {7, 7, 7, 7}},
      {INT32_MAX, INT32_MAX, INT32_MIN + 1, 0, 1, INT32_MAX, 40, true, {INT32_MAX, 0, 0, 40}},
      {INT32_MAX, INT32_MAX, INT32_MAX - 1, INT32_MAX - 1, 2, INT32_MAX, INT32_MAX, true, {0, 0, 2, 2}},
      {-1, 50, 0, 0, 1, 40, 40, false, {7, 7, 7, 7}},
      {100, -1, 0, 0, 1, 40, 40, false, {7, 7, 7, 7}},
      {100, 50, 0, 0, 1, -1, 40, false, {7, 7, 7, 7}},
      {100, 50, 0, 0, -3, 40, -1, false, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    // Starting from 7s shows that every case answering false leaves the rectangle untouched.
    TWindowRect visible{7, 7, 7, 7};
    EXPECT_EQ(VisibleRect2(c.rasterW, c.rasterH, c.x, c.y, c.scale, c.winW, c.winH, visible), c.answer)
        << c.x << " " << c.scale;
    // All four fields are compared at once, so a failure prints the whole rectangle.
    EXPECT_EQ((std::array{visible.x, visible.y, visible.width, visible.height}),
              (std::array{c.visible.x, c.visible.y, c.visible.width, c.visible.height}))
        << c.x << " " << c.scale;
  }
}

}  // namespace
