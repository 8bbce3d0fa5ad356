// TMemoryRecycler keeps a few freed blocks of memory for the next request of
// the same size, so that drawing a window of the same size again takes no
// fresh pages from the system: the first touch of a fresh page is a fault,
// which costs more than the drawing that fills it. It keeps at most
// kMaxBlocks blocks and at most its byte bound, dropping the longest kept
// first; blocks below kMinBytes are left to the heap, which recycles small
// blocks itself. Thread-safe.
//
// TRecycledBlock owns one block taken from a recycler and gives it back when
// it goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

class TMemoryRecycler {
 public:
  static constexpr size_t kMaxBlocks = 4;
  static constexpr size_t kMinBytes = size_t(64) << 10;

  explicit TMemoryRecycler(size_t maxBytes) : FMaxBytes(maxBytes) {}
  TMemoryRecycler(const TMemoryRecycler&) = delete;
  TMemoryRecycler& operator=(const TMemoryRecycler&) = delete;
  ~TMemoryRecycler() {
    for (size_t i = 0; i < FCount; ++i) std::free(FKept[i].data);
  }

  // A block of exactly bytes (at least 1), a kept one when there is one of
  // that size; zeroed when asked. Null when no memory can be had.
  void* Take(size_t bytes, bool zeroed) {
    bytes = std::max<size_t>(bytes, 1);
    if (void* kept = TakeKept(bytes)) {
      if (zeroed) std::memset(kept, 0, bytes);
      return kept;
    }
    // Fresh memory from calloc costs no writes when it comes straight from
    // the system, whose pages are zero.
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
  }

  // Takes back a block of bytes that Take answered; null is ignored. Takes no
  // memory itself, so a block can go back from a destructor at any time.
  void Give(void* data, size_t bytes) {
    if (!data) return;
    bytes = std::max<size_t>(bytes, 1);
    if (bytes < kMinBytes || bytes > FMaxBytes) {
      std::free(data);
      return;
    }
    void* dropped[kMaxBlocks];
    size_t droppedCount = 0;
    {
      const std::lock_guard<std::mutex> guard(FLock);
      while (FCount > 0 && (FCount == kMaxBlocks || FKeptBytes + bytes > FMaxBytes)) {
        const TKept& oldest = FKept[--FCount];
        FKeptBytes -= oldest.bytes;
        dropped[droppedCount++] = oldest.data;
      }
      std::move_backward(FKept, FKept + FCount, FKept + FCount + 1);
      FKept[0] = {data, bytes};
      ++FCount;
      FKeptBytes += bytes;
    }
    for (size_t i = 0; i < droppedCount; ++i) std::free(dropped[i]);
  }

  // What it keeps now.
  size_t KeptBlocks() {
    const std::lock_guard<std::mutex> guard(FLock);
    return FCount;
  }
  size_t KeptBytes() {
    const std::lock_guard<std::mutex> guard(FLock);
    return FKeptBytes;
  }

 private:
  struct TKept {
    void* data;
    size_t bytes;
  };

  void* TakeKept(size_t bytes) {
    const std::lock_guard<std::mutex> guard(FLock);
    for (size_t i = 0; i < FCount; ++i) {
      if (FKept[i].bytes != bytes) continue;
      void* data = FKept[i].data;
      FKeptBytes -= bytes;
      std::move(FKept + i + 1, FKept + FCount, FKept + i);
      --FCount;
      return data;
    }
    return nullptr;
  }

  const size_t FMaxBytes;
  std::mutex FLock;
  TKept FKept[kMaxBlocks];  // the most recently given first
  size_t FCount = 0;
  size_t FKeptBytes = 0;
};

class TRecycledBlock {
 public:
  TRecycledBlock() = default;
  // Null data when no memory can be had.
  TRecycledBlock(TMemoryRecycler& recycler, size_t bytes, bool zeroed)
      : FRecycler(&recycler), FData(static_cast<uint8_t*>(recycler.Take(bytes, zeroed))), FBytes(bytes) {}
  TRecycledBlock(TRecycledBlock&& other) noexcept { Swap(other); }
  TRecycledBlock& operator=(TRecycledBlock&& other) noexcept {
    TRecycledBlock gone(std::move(*this));
    Swap(other);
    return *this;
  }
  ~TRecycledBlock() {
    if (FRecycler) FRecycler->Give(FData, FBytes);
  }

  uint8_t* Data() const { return FData; }
  size_t Bytes() const { return FData ? FBytes : 0; }

 private:
  void Swap(TRecycledBlock& other) noexcept {
    std::swap(FRecycler, other.FRecycler);
    std::swap(FData, other.FData);
    std::swap(FBytes, other.FBytes);
  }

  TMemoryRecycler* FRecycler = nullptr;
  uint8_t* FData = nullptr;
  size_t FBytes = 0;
};
