// A device context over a bitmap of its own: 24 bits a pixel, top-down, rows
// padded to 4 bytes, filled with one colour when made. Owns the context and
// the bitmap; throws EUiError when the drawing layer cannot make them.
// Resize gives the context a bitmap of another size, keeping what lies in
// both at the top left and filling the rest with one colour; the pen, brush
// and font selected into the context stay. It throws EUiError, changing
// nothing, when the new bitmap cannot be made.
#pragma once

#include <cstdint>

#include "platform/gdi/TopDownBitmap.h"
#include "ui/BackEnd.h"
#include "ui/Graphics.h"

namespace ui {

class TBitmapDC {
 public:
  TBitmapDC(int32_t width, int32_t height, TColor fill);
  TBitmapDC(const TBitmapDC&) = delete;
  TBitmapDC& operator=(const TBitmapDC&) = delete;
  ~TBitmapDC();

  HDC Handle() const { return FDC; }
  void Resize(int32_t width, int32_t height, TColor fill);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t Stride() const { return int32_t(BitmapStride(FWidth)); }
  const uint8_t* Bits() const { return FBits; }
  TColor Pixel(int32_t x, int32_t y) const { return Picture().Pixel(x, y); }
  TPicture Picture() const { return {FBits, FWidth, FHeight, Stride()}; }

 private:
  int32_t FWidth;
  int32_t FHeight;
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FFirstBitmap = nullptr;
  const uint8_t* FBits = nullptr;
};

}  // namespace ui
