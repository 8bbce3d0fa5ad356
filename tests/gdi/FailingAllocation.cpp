#include "tests/gdi/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The number of allocations still to succeed before one fails; negative
// while no scope is armed.
std::atomic<int64_t> gUntilFailure{-1};
std::atomic<bool> gRefused{false};

// Null for the refused allocation and when malloc has nothing.
void* Allocate(std::size_t size) {
  int64_t until = gUntilFailure.load();
  while (until >= 0 && !gUntilFailure.compare_exchange_weak(until, until - 1)) {
  }
  if (until == 0) {
    gRefused = true;
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
  void* memory = Allocate(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

}  // namespace

TFailingAllocation::TFailingAllocation(int64_t failing) {
  gRefused = false;
  gUntilFailure = failing;
}

TFailingAllocation::~TFailingAllocation() { gUntilFailure = -1; }

bool TFailingAllocation::Refused() { return gRefused; }

void TRefusedInCalls::Arm() { gUntilFailure = FRemaining; }

// The refused allocation leaves the count at -1, as an unarmed one is.
void TRefusedInCalls::Disarm() { FRemaining = gUntilFailure.exchange(-1); }

// Every form of new and delete that does not take an alignment is replaced,
// so that memory from malloc always goes back to free (a sanitizer's own
// delete would call that a mismatch).
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
