#include "platform/gdi/Pixels.h"

#include <algorithm>
#include <new>

namespace {

// The pixel memory of the bitmaps that went: half of the 64 MiB that
// drawing keeps, the cell buffers of raster windows holding the other half.
// It is never destroyed: bitmaps of static objects may go after it would.
TMemoryRecycler& PixelMemory() {
  static TMemoryRecycler* recycler = new TMemoryRecycler(size_t(32) << 20);
  return *recycler;
}

}  // namespace

TPixels::TPixels(int32_t width, int32_t height)
    : FWidth(width), FHeight(height), FStride(BitmapStride(width)),
      FBits(PixelMemory(), size_t(FStride * height), true) {
  if (!FBits.Data()) throw std::bad_alloc();
}

void TPixels::FillBox(int64_t left, int64_t top, int64_t right, int64_t bottom, TPixel colour) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, FWidth);
  bottom = std::min<int64_t>(bottom, FHeight);
  if (left >= right) return;
  for (int64_t y = top; y < bottom; ++y) FillSpan(y, left, right, colour);
}
