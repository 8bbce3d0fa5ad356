#include "raster/drawing/CellBuffer.h"

namespace raster {

namespace {

// It is never destroyed: buffers of static objects may go after it would.
TMemoryRecycler& CellMemory() {
  static TMemoryRecycler* recycler = new TMemoryRecycler(size_t(32) << 20);
  return *recycler;
}

}  // namespace

bool WindowBytes(int64_t w, int64_t h, int64_t cellSize, int64_t& bytes) {
  if (w < 0 || h < 0 || cellSize < 0) return false;
  int64_t cells = 0, product = 0;
  if (__builtin_mul_overflow(w, h, &cells) || __builtin_mul_overflow(cells, cellSize, &product)) return false;
  if (product > INT32_MAX) return false;
  bytes = product;
  return true;
}

bool TCellBuffer::Resize(int64_t n) {
  if (n < 0 || n > INT32_MAX) return false;
  if (size_t(n) > FBlock.Bytes()) {
    // The old block goes back first: the recycler may hand it to another.
    FBlock = TRecycledBlock();
    FBlock = TRecycledBlock(CellMemory(), size_t(n), false);
    if (!FBlock.Data()) {
      FSize = 0;
      return false;
    }
  }
  FSize = int32_t(n);
  return true;
}

}  // namespace raster
