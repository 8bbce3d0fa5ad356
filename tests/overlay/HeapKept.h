// Growth measured by CPU time in one run (tests/core/CpuCost.h) compares
// like with like only when the larger input's memory costs what the
// smaller one's does.
#pragma once

#include <malloc.h>

// For the lifetime of a scope the heap keeps the memory it has mapped: left
// to itself it hands large blocks back to the system when they are freed
// and maps them afresh, page by page, for the next operation, which makes
// the larger operands pay the system for every page each time while the
// smaller ones reuse the heap (about twice the ratio, and more on a busy
// machine). The defaults come back afterwards.
class THeapKept {
 public:
  THeapKept() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest it takes
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  THeapKept(const THeapKept&) = delete;
  THeapKept& operator=(const THeapKept&) = delete;
  virtual ~THeapKept() {
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
  }
};
