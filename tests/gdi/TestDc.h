// A memory device context over a top-down 24-bit section of a given size,
// filled with one colour, for tests that look at pixels. It deletes what it
// made when it goes. DifferingFromMoved compares a drawing with another one
// moved by whole pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/gdi/TopDownBitmap.h"

class TTestDc {
 public:
  TTestDc(int32_t width, int32_t height, COLORREF fill = RGB(255, 255, 255)) : FWidth(width), FHeight(height) {
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    FDc = CreateCompatibleDC(nullptr);
    FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), nullptr, 0);
    FOld = SelectObject(FDc, FBitmap);
    Fill(fill);
  }
  TTestDc(const TTestDc&) = delete;
  TTestDc& operator=(const TTestDc&) = delete;
  ~TTestDc() {
    SelectObject(FDc, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDc);
  }

  HDC Dc() const { return FDc; }
  HBITMAP Bitmap() const { return FBitmap; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t Stride() const { return int32_t(BitmapStride(FWidth)); }
  uint8_t* Row(int32_t y) const { return FBits + int64_t(y) * Stride(); }

  COLORREF Pixel(int32_t x, int32_t y) const {
    const uint8_t* pixel = Row(y) + 3 * x;
    return RGB(pixel[2], pixel[1], pixel[0]);
  }
  void SetPixel(int32_t x, int32_t y, COLORREF colour) {
    uint8_t* pixel = Row(y) + 3 * x;
    pixel[0] = GetBValue(colour);
    pixel[1] = GetGValue(colour);
    pixel[2] = GetRValue(colour);
  }
  void Fill(COLORREF colour) {
    for (int32_t y = 0; y < FHeight; ++y) {
      for (int32_t x = 0; x < FWidth; ++x) SetPixel(x, y, colour);
    }
  }
  // One character a pixel, row after row: '.' white, '#' black, '+' any
  // other colour.
  std::string Picture() const {
    std::string picture;
    for (int32_t y = 0; y < FHeight; ++y) {
      for (int32_t x = 0; x < FWidth; ++x) {
        const COLORREF colour = Pixel(x, y);
        picture += colour == RGB(255, 255, 255) ? '.' : colour == RGB(0, 0, 0) ? '#' : '+';
      }
      picture += '\n';
    }
    return picture;
  }

 private:
  int32_t FWidth, FHeight;
  HDC FDc = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  uint8_t* FBits = nullptr;
};

// The pixels of moved that differ from reference moved by (dx, dy): pixel
// (x, y) of moved against pixel (x + dx, y + dy) of reference, or against
// paper where that lies outside reference.
inline int64_t DifferingFromMoved(const TTestDc& moved, const TTestDc& reference, int32_t dx, int32_t dy,
                                  COLORREF paper) {
  int64_t differing = 0;
  for (int32_t y = 0; y < moved.Height(); ++y) {
    for (int32_t x = 0; x < moved.Width(); ++x) {
      const int64_t rx = int64_t(x) + dx, ry = int64_t(y) + dy;
      const bool inside = rx >= 0 && rx < reference.Width() && ry >= 0 && ry < reference.Height();
      differing += moved.Pixel(x, y) != (inside ? reference.Pixel(int32_t(rx), int32_t(ry)) : paper);
    }
  }
  return differing;
}
