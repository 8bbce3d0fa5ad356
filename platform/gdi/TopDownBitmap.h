// The description of the one kind of DIB section the toolkit makes: 24 bits
// a pixel, BI_RGB, rows top-down (a negative height), for CreateDIBSection.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

inline BITMAPINFO TopDownBitmapInfo(int32_t width, int32_t rows) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}
