// Makes one chosen malloc, calloc or realloc of the test process answer
// null, as when memory runs out: FailingMalloc.cpp replaces the three for
// the whole process, so the shared drawing library and the libraries under
// it (FreeType, fontconfig, the C++ library's new) meet the failure too.
// Outside a scope they behave as usual. A sanitizer build keeps the
// sanitizer's own allocator, and the scopes refuse nothing there
// (Available() is false).
#pragma once

#include <cstdint>

class TFailingMalloc {
 public:
  // Allocation number `failing` (from 0) asked while the scope lives answers
  // null; a negative number refuses none and only counts.
  explicit TFailingMalloc(int64_t failing);
  ~TFailingMalloc();
  TFailingMalloc(const TFailingMalloc&) = delete;
  TFailingMalloc& operator=(const TFailingMalloc&) = delete;

  // Whether the latest scope's chosen allocation was asked for, and how many
  // allocations it saw; still known once the scope is gone.
  static bool Refused();
  static int64_t Counted();
  static bool Available();
};
