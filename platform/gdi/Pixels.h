// TPixels, the pixel store of a bitmap: 24 bits a pixel in the byte order
// blue, green, red, rows top-down, each row padded to a multiple of 4 bytes.
// The store owns its zeroed memory; its address stays fixed for its life.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/gdi.h"

struct TPixel {
  uint8_t blue, green, red;
};

inline TPixel PixelOf(COLORREF colour) {
  return {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
}

class TPixels {
 public:
  // Bytes a row takes: 3 a pixel, rounded up to 4.
  static int64_t StrideFor(int64_t width) { return (3 * width + 3) & ~int64_t(3); }

  // Throws std::bad_alloc when the memory cannot be had.
  TPixels(int32_t width, int32_t height);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int64_t Stride() const { return FStride; }
  uint8_t* Bits() { return FBits.get(); }
  uint8_t* Row(int64_t y) { return FBits.get() + y * FStride; }
  const uint8_t* Row(int64_t y) const { return FBits.get() + y * FStride; }

  // Paints pixels x0..x1-1 of row y; the caller has clipped them.
  void FillSpan(int64_t y, int64_t x0, int64_t x1, TPixel colour);
  // Paints one pixel when it lies inside the bitmap.
  void Plot(int64_t x, int64_t y, TPixel colour);
  // Paints [left, right) x [top, bottom), clipped to the bitmap.
  void FillBox(int64_t left, int64_t top, int64_t right, int64_t bottom, TPixel colour);

 private:
  int32_t FWidth;
  int32_t FHeight;
  int64_t FStride;
  std::unique_ptr<uint8_t[]> FBits;
};
