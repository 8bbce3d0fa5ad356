/* The one kind of DIB section the toolkit makes, for C and C++ alike: 24 bits
 * a pixel, BI_RGB, rows top-down (a negative height in the description), each
 * row BitmapStride bytes after the one above it. */
#ifndef VELMGDI_TOPDOWNBITMAP_H
#define VELMGDI_TOPDOWNBITMAP_H

#include <stdint.h>
#include <string.h>

#include "platform/gdi/gdi.h"

/* Bytes from one row to the next: 3 a pixel, rounded up to a multiple of 4. */
static inline int64_t BitmapStride(int64_t width) { return (3 * width + 3) & ~(int64_t)3; }

/* The description of a section of width x rows pixels for CreateDIBSection. */
static inline BITMAPINFO TopDownBitmapInfo(int32_t width, int32_t rows) {
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

#endif
