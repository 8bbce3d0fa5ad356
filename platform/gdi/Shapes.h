// Lines and polygons painted into a pixel store, clipped to it. Coordinates
// may lie far outside the bitmap; all arithmetic is 64-bit (128-bit where two
// coordinate differences are multiplied), and the work done depends on the
// bitmap's size, not on the shape's.
#pragma once

#include <cstdint>

#include "platform/gdi/Pixels.h"

// The pixels of the line from (x0, y0) towards (x1, y1), the end excluded.
void DrawLine(TPixels& pixels, int64_t x0, int64_t y0, int64_t x1, int64_t y1, TPixel colour);

// Fills, in alternate (even-odd) mode over all rings together, every pixel
// whose centre lies inside, a centre on an edge decided exactly: inside
// when the edge passes it at its left or above (in the edge's rows
// [upper y, lower y)). counts[i] points make ring i; a ring of fewer than 3
// points adds no area.
void FillPolyPolygon(TPixels& pixels, const POINT* points, const INT* counts, int32_t rings, TPixel colour);

// Draws each ring closed (its last point joined to its first).
void OutlinePolyPolygon(TPixels& pixels, const POINT* points, const INT* counts, int32_t rings, TPixel colour);
