// Makes one chosen allocation of the test binary fail. The binary replaces
// the global operator new and delete (FailingAllocation.cpp); the shared
// drawing library calls them too, so a TFailingAllocation scope reaches every
// allocation the library makes with new. Outside such a scope new behaves as
// usual. Allocations are counted on every thread; the tests that arm a scope
// draw from one thread.
#pragma once

#include <algorithm>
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

// Refuses one allocation counted over the calls made while armed only, so
// that a test's own allocations between the calls neither count nor fail:
// the count goes on from call to call, and once the chosen allocation was
// refused every later one succeeds. A negative number refuses none and
// counts.
class TRefusedInCalls {
 public:
  explicit TRefusedInCalls(int64_t failing) : FFirst(failing < 0 ? INT64_MAX : failing), FRemaining(FFirst) {}
  TRefusedInCalls(const TRefusedInCalls&) = delete;
  TRefusedInCalls& operator=(const TRefusedInCalls&) = delete;

  // Arms the count where the last call left it; Disarm keeps where it ends.
  void Arm();
  void Disarm();
  // Allocations the calls made so far, while none was refused.
  int64_t Counted() const { return FFirst - std::max<int64_t>(FRemaining, 0); }
  bool Refused() const { return FRemaining < 0; }

 private:
  int64_t FFirst;
  // Allocations to let through before the refused one; negative once it was.
  int64_t FRemaining;
};

// Runs call() with allocation number `failing` (from 0) refused, none when
// it is negative; answers what the call answers.
template <class Call>
auto Refusing(int64_t failing, Call call) {
  const TFailingAllocation refusal(failing);
  return call();
}
