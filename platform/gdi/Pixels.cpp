#include "platform/gdi/Pixels.h"

#include <algorithm>

TPixels::TPixels(int32_t width, int32_t height)
    : FWidth(width), FHeight(height), FStride(StrideFor(width)),
      FBits(std::make_unique<uint8_t[]>(size_t(FStride * height))) {}

void TPixels::FillBox(int64_t left, int64_t top, int64_t right, int64_t bottom, TPixel colour) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, FWidth);
  bottom = std::min<int64_t>(bottom, FHeight);
  if (left >= right) return;
  for (int64_t y = top; y < bottom; ++y) FillSpan(y, left, right, colour);
}
