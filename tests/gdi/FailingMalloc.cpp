/*
 * Replaces malloc, calloc and realloc for the process: while a TFailingMalloc scope is armed each
 * call is counted, and the one whose number matches the chosen one answers null with errno set to
 * ENOMEM. All others forward to glibc's own allocators. Sanitizer builds keep their allocator, and
 * Available() answers false there.
 */
#include "tests/gdi/FailingMalloc.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELM_SANITIZER_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELM_SANITIZER_ALLOCATOR
#endif
#endif

namespace {

std::atomic<bool> gArmed{false};
std::atomic<int64_t> gFailing{-1};
std::atomic<int64_t> gCounted{0};
std::atomic<bool> gRefused{false};

}  // namespace

TFailingMalloc::TFailingMalloc(int64_t failing) {
  gRefused = false;
  gCounted = 0;
  gFailing = failing;
  // Armed last, after the count and target are reset, so counting starts at zero.
  gArmed = true;
}

// Only disarms; the count and refusal stay readable.
TFailingMalloc::~TFailingMalloc() { gArmed = false; }

bool TFailingMalloc::Refused() { return gRefused; }
int64_t TFailingMalloc::Counted() { return gCounted; }

#ifdef VELM_SANITIZER_ALLOCATOR

bool TFailingMalloc::Available() { return false; }

#else

bool TFailingMalloc::Available() { return true; }

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
}

namespace {

// Whether this allocation is the one to refuse.
bool Refuse() {
  if (!gArmed.load(std::memory_order_relaxed)) return false;
  // fetch_add answers the count before the increment, so with failing = 2 the third call is
  // refused; a negative target never matches.
  if (gCounted.fetch_add(1) != gFailing.load()) return false;
  gRefused = true;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return Refuse() ? nullptr : __libc_malloc(size); }
extern "C" void* calloc(std::size_t count, std::size_t size) {
  return Refuse() ? nullptr : __libc_calloc(count, size);
}
// A refused realloc leaves the old block allocated and untouched.
extern "C" void* realloc(void* memory, std::size_t size) {
  return Refuse() ? nullptr : __libc_realloc(memory, size);
}

#endif
