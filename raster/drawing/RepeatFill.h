// Fills memory with copies of a unit of a few bytes (a pixel, a cell): one
// copy, then copies of what is filled, doubling each time, so that a large
// fill costs a few long copies instead of one short store a unit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace raster {

// Writes count copies of the unit of unitBytes bytes at to.
inline void FillRepeating(uint8_t* to, int64_t count, const void* unit, int64_t unitBytes) {
  if (count < 1) return;
  std::memcpy(to, unit, size_t(unitBytes));
  const int64_t bytes = count * unitBytes;
  for (int64_t filled = unitBytes; filled < bytes; filled *= 2)
    std::memcpy(to + filled, to, size_t(std::min(filled, bytes - filled)));
}

}  // namespace raster
