// TCellBuffer: the cell buffer of a raster window (Raster2Dc, enlarging, the
// raster view). Its memory comes from the recycler of cell buffers, which
// keeps 32 MiB of the 64 MiB that drawing keeps (the bitmaps' pixels hold the
// rest), so drawing windows of one size again takes no fresh pages.
//
// A size beyond the capacity takes a new block of exactly that size, whose
// contents are not kept; the capacity never shrinks. Resize answers false,
// and leaves the buffer empty and without storage, when no memory can be
// had; it refuses a size below 0 or above INT32_MAX and then changes nothing.
#pragma once

#include <cstdint>

#include "platform/gdi/RecycledMemory.h"

namespace raster {

// The bytes of a window's w x h cells of cellSize bytes each, in bytes:
// false, bytes untouched, for a negative factor or a product over INT32_MAX,
// the most a cell buffer holds. Each step of the product is checked before
// it is taken, so no window wraps to a small size.
bool WindowBytes(int64_t w, int64_t h, int64_t cellSize, int64_t& bytes);

class TCellBuffer {
 public:
  bool Resize(int64_t n);

  // Null while the buffer has no storage.
  uint8_t* Data() const { return FBlock.Data(); }
  int32_t Size() const { return FSize; }

 private:
  TRecycledBlock FBlock;
  int32_t FSize = 0;
};

}  // namespace raster
