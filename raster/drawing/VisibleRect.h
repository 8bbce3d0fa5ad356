// The visible rectangle of a raster window: the part of a window of winW x
// winH pixels, whose top-left pixel shows raster cell (x, y) at a WindowScale,
// that shows cells of a raster of rasterW x rasterH cells. Scales -1, 0 and 1
// show one cell a pixel; -2 and below reduce by -scale (the window's origin is
// cell (x / k) x k); 2 and above enlarge by scale.
#pragma once

#include <cstdint>

#include "core/ObjectModel.h"

struct TWindowRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// False, visible untouched, when the window shows no part of the raster or a
// raster or window size is negative; the width or height is 0 when the
// raster touches the window at an edge. Computed in 64 bits, so no argument
// overflows.
bool VisibleRect2(int32_t rasterW, int32_t rasterH, int32_t x, int32_t y, int32_t scale, int32_t winW, int32_t winH,
                  TWindowRect& visible);
// VisibleRect2 with the raster's size; false for a null raster.
bool VisibleRect(IRaster* raster, int32_t x, int32_t y, int32_t scale, int32_t winW, int32_t winH,
                 TWindowRect& visible);
