// The global operator new and delete of a fuzz target whose every input makes
// and frees blocks above 128 KiB (the 65536 entries of a height palette).
// AddressSanitizer maps each such block anew and unmaps it after its
// quarantine, so each of its pages is a fresh page, which on a virtual machine
// costs tens of microseconds: such a target ran a few hundred inputs a second.
// Here a freed large block waits, poisoned, in a queue; a new block of the
// same size takes the oldest waiting one that at least Delay large blocks
// freed after it have followed. A use of a freed block is still reported (as
// a use after poison) until then; overflows still reach the block's red zone,
// as every block comes from malloc. Blocks of other sizes go straight to
// malloc and free.
//
// Include it in one source file of the target only: it defines the operators.
#pragma once

#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

namespace large_blocks {

inline constexpr size_t LargeSize = size_t(1) << 17;
inline constexpr size_t Delay = 8;
inline constexpr size_t KeptBlocks = 3 * Delay;

struct TQueue {
  std::mutex Lock;
  std::array<void*, KeptBlocks> Blocks{};  // oldest first
  size_t Count = 0;

  // The oldest waiting block of that size followed by Delay others, taken out
  // of the queue; null when there is none.
  void* Take(size_t size) {
    const std::lock_guard<std::mutex> hold(Lock);
    for (size_t i = 0; i + Delay < Count; ++i) {
      void* block = Blocks[i];
      if (__sanitizer_get_allocated_size(block) != size) continue;
      for (size_t j = i + 1; j < Count; ++j) Blocks[j - 1] = Blocks[j];
      --Count;
      __asan_unpoison_memory_region(block, size);
      return block;
    }
    return nullptr;
  }

  // Queues the freed block; answers the oldest one when the queue overflows,
  // for the caller to free.
  void* Put(void* block, size_t size) {
    __asan_poison_memory_region(block, size);
    const std::lock_guard<std::mutex> hold(Lock);
    void* dropped = nullptr;
    if (Count == KeptBlocks) {
      dropped = Blocks[0];
      for (size_t j = 1; j < Count; ++j) Blocks[j - 1] = Blocks[j];
      --Count;
      __asan_unpoison_memory_region(dropped, __sanitizer_get_allocated_size(dropped));
    }
    Blocks[Count++] = block;
    return dropped;
  }
};

inline TQueue& Queue() {
  static TQueue queue;
  return queue;
}

}  // namespace large_blocks

namespace large_blocks {

inline void* New(size_t size) noexcept {
  if (size >= LargeSize) {
    if (void* block = Queue().Take(size)) return block;
  }
  return std::malloc(size ? size : 1);
}

inline void Delete(void* block) noexcept {
  if (!block) return;
  const size_t size = __sanitizer_get_allocated_size(block);
  if (size >= LargeSize) block = Queue().Put(block, size);
  std::free(block);
}

inline void* NewOrThrow(size_t size) {
  if (void* block = New(size)) return block;
  throw std::bad_alloc();
}

}  // namespace large_blocks

// Every form but the aligned ones, which stay the sanitizer's, so that no
// block is made by one allocator and freed by the other.
void* operator new(size_t size) { return large_blocks::NewOrThrow(size); }
void* operator new[](size_t size) { return large_blocks::NewOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return large_blocks::New(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return large_blocks::New(size); }
void operator delete(void* block) noexcept { large_blocks::Delete(block); }
void operator delete[](void* block) noexcept { large_blocks::Delete(block); }
void operator delete(void* block, size_t) noexcept { large_blocks::Delete(block); }
void operator delete[](void* block, size_t) noexcept { large_blocks::Delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { large_blocks::Delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { large_blocks::Delete(block); }
