/*
 * Grows TBuffer's storage with realloc. When realloc fails, the old block is freed, so the buffer
 * ends empty rather than half-grown.
 */
#include "core/Buffer.h"

#include <cstdlib>

TBuffer::~TBuffer() { std::free(data); }

bool TBuffer::Resize(int32_t n) {
  if (n < 0) return false;
  if (n > capacity) {
    void* storage = std::realloc(data, size_t(n));
    if (!storage) {
      std::free(data);
      data = nullptr;
      capacity = size = 0;
      return false;
    }
    data = static_cast<uint8_t*>(storage);
    capacity = n;
  }
  // With no storage yet, only n = 0 reaches here, so size stays 0.
  size = data ? n : 0;
  return true;
}
