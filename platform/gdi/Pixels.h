// TPixels, the pixel store of a bitmap: 24 bits a pixel in the byte order
// blue, green, red, rows top-down, each row padded to a multiple of 4 bytes.
// The store owns its zeroed memory; its address stays fixed for its life.
// The memory is recycled: a store of the size of one that went before takes
// that one's memory instead of fresh pages.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gdi/RecycledMemory.h"
#include "platform/gdi/TopDownBitmap.h"
#include "platform/gdi/gdi.h"

struct TPixel {
  uint8_t blue, green, red;
};
static_assert(sizeof(TPixel) == 3, "a pixel is three bytes");

inline TPixel PixelOf(COLORREF colour) {
  return {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
}

class TPixels {
 public:
  // Throws std::bad_alloc when the memory cannot be had.
  TPixels(int32_t width, int32_t height);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int64_t Stride() const { return FStride; }
  uint8_t* Bits() { return FBits.Data(); }
  uint8_t* Row(int64_t y) { return FBits.Data() + y * FStride; }
  const uint8_t* Row(int64_t y) const { return FBits.Data() + y * FStride; }

  // Paints pixels x0..x1-1 of row y; the caller has clipped them. Inline:
  // polygons paint many short spans.
  void FillSpan(int64_t y, int64_t x0, int64_t x1, TPixel colour) {
    uint8_t* target = Row(y) + 3 * x0;
    int64_t x = x0;
    if (x1 - x0 >= 8) {
      // Eight pixels at a time from a block of eight.
      uint8_t block[8 * sizeof(TPixel)];
      for (size_t i = 0; i < sizeof block; i += sizeof(TPixel)) std::memcpy(block + i, &colour, sizeof(TPixel));
      for (; x + 8 <= x1; x += 8, target += sizeof block) std::memcpy(target, block, sizeof block);
    }
    // Fixed-size copies compile to plain stores.
    for (; x < x1; ++x, target += sizeof(TPixel)) std::memcpy(target, &colour, sizeof(TPixel));
  }
  // Paints one pixel when it lies inside the bitmap.
  void Plot(int64_t x, int64_t y, TPixel colour) {
    if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) std::memcpy(Row(y) + 3 * x, &colour, sizeof(TPixel));
  }
  // Paints [left, right) x [top, bottom), clipped to the bitmap.
  void FillBox(int64_t left, int64_t top, int64_t right, int64_t bottom, TPixel colour);

 private:
  int32_t FWidth;
  int32_t FHeight;
  int64_t FStride;
  TRecycledBlock FBits;
};
