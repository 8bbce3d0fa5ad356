// Makes one chosen allocation of the test binary fail. The binary replaces
// the global operator new and delete (FailingAllocation.cpp); the shared
// drawing library calls them too, so a TFailingAllocation scope reaches every
// allocation the library makes with new. Outside such a scope new behaves as
// usual. Allocations are counted on every thread; the tests that arm a scope
// draw from one thread.
#pragma once

#include <cstdint>

class TFailingAllocation {
 public:
  // Allocation number `failing` (from 0) made while the scope lives throws
  // std::bad_alloc (a nothrow new answers null); the others succeed.
  explicit TFailingAllocation(int64_t failing);
  ~TFailingAllocation();
  TFailingAllocation(const TFailingAllocation&) = delete;
  TFailingAllocation& operator=(const TFailingAllocation&) = delete;

  // Whether the latest scope's chosen allocation was asked for, and so
  // refused; still known once the scope is gone.
  static bool Refused();
};

// Runs call() with allocation number `failing` (from 0) refused, none when
// it is negative; answers what the call answers.
template <class Call>
auto Refusing(int64_t failing, Call call) {
  const TFailingAllocation refusal(failing);
  return call();
}
