#include "core/WindowBuffer.h"

#include <algorithm>
#include <cstring>

bool TWindowBuffer::Move(uint64_t start, uint64_t size, const Fill& fill) {
  const uint64_t end = start + size;
  // The bytes the old window shares with the new one, [keepFrom, keepTo).
  const uint64_t keepFrom = std::max(start, FStart);
  const uint64_t keepTo = FSize > 0 ? std::min(end, FStart + FSize) : 0;
  const bool keep = keepFrom < keepTo;
  if (size > FCapacity) {
    // At least doubling, so that a window grown piece by piece (a writer's
    // record longer than its window) copies each byte a bounded number of times.
    const uint64_t capacity = std::max(size, 2 * FCapacity);
    std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (keep) std::memcpy(grown.get() + (keepFrom - start), FData.get() + (keepFrom - FStart), keepTo - keepFrom);
    FData = std::move(grown);
    FCapacity = capacity;
  } else if (keep && keepFrom - start != keepFrom - FStart) {
    std::memmove(FData.get() + (keepFrom - start), FData.get() + (keepFrom - FStart), keepTo - keepFrom);
  }
  FStart = start;
  FSize = size;
  const bool filled = keep ? (keepFrom == start || fill(start, FData.get(), keepFrom - start)) &&
                                 (keepTo == end || fill(keepTo, FData.get() + (keepTo - start), end - keepTo))
                           : fill(start, FData.get(), size);
  if (!filled) FSize = 0;
  return filled;
}
