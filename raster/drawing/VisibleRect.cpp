#include "raster/drawing/VisibleRect.h"

#include <algorithm>

bool VisibleRect2(int32_t rasterW, int32_t rasterH, int32_t x, int32_t y, int32_t scale, int32_t winW, int32_t winH,
                  TWindowRect& visible) {
  if (rasterW < 0 || rasterH < 0 || winW < 0 || winH < 0) return false;
  if (scale == 0 || scale == 1) scale = -1;
  // (a, b): the window position of raster cell (0, 0); (right, bottom): of
  // the cell past the raster's last one.
  int64_t a, b, right, bottom;
  if (scale < 0) {
    const int64_t k = -int64_t(scale);
    a = -int64_t(x) / k;
    b = -int64_t(y) / k;
    // The last sampled column is the last multiple of k in the raster, also
    // where the raster ends short of the next multiple.
    right = a + (int64_t(rasterW) + k - 1) / k;
    bottom = b + (int64_t(rasterH) + k - 1) / k;
  } else {
    a = -int64_t(x) * scale;
    b = -int64_t(y) * scale;
    right = a + int64_t(rasterW) * scale;
    bottom = b + int64_t(rasterH) * scale;
  }
  if (winW < a || b > winH || right < 0 || bottom < 0) return false;
  visible.x = int32_t(std::max<int64_t>(a, 0));
  visible.y = int32_t(std::max<int64_t>(b, 0));
  visible.width = int32_t(std::min<int64_t>(winW, right) - visible.x);
  visible.height = int32_t(std::min<int64_t>(winH, bottom) - visible.y);
  return true;
}

bool VisibleRect(IRaster* raster, int32_t x, int32_t y, int32_t scale, int32_t winW, int32_t winH,
                 TWindowRect& visible) {
  return raster && VisibleRect2(raster->Width(), raster->Height(), x, y, scale, winW, winH, visible);
}
