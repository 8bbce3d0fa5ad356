// TBuffer: a growable byte buffer on the run-time heap. A request beyond the
// capacity sets the capacity to exactly the request; the capacity never
// shrinks. Resize answers false, and leaves the buffer empty, when no storage
// could be had; it refuses a negative size and then changes nothing.
#pragma once

#include <cstdint>

class TBuffer {
 public:
  TBuffer() { Resize(0); }
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;
  virtual ~TBuffer();

  bool Resize(int32_t n);

  int32_t capacity = 0;
  int32_t size = 0;
  uint8_t* data = nullptr;
};
