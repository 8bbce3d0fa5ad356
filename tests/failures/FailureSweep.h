// The frame of the failure sweeps: a workflow of exported calls run again and
// again in a child process, each time with one failure injected at the next
// point (an allocation, a read), until a run meets no failure. Every call in a
// run must answer what it answers without the failure or its failure value:
// no crash, no terminate, no other answer; a guarded call must throw nothing,
// a call the header names as letting exceptions through may throw. A run ends
// with the child's memory checked for leaks where the leak checker is built
// in.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/AddressSpace.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/IoFaults.h"

#if defined(VELM_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

// The injection points a run passes through: Run carries each call of the
// library across them, Counted tells how many points the calls passed before
// the failing one, Failed whether it was reached.
class TInjection {
 public:
  virtual ~TInjection() = default;
  virtual void Arm() = 0;
  virtual void Disarm() = 0;
  virtual int64_t Counted() const = 0;
  virtual bool Failed() const = 0;
};

// The record of one run's answers. Each step names its call for the report.
class TSweepCheck {
 public:
  explicit TSweepCheck(TInjection& injection) : FInjection(injection) {}

  // A guarded call: expected or failure, and no exception.
  template <class T, class Call>
  T Guarded(const char* what, Call call, T expected, T failure) {
    return Judge(what, Try<T>(what, call, false).value_or(failure), expected, failure);
  }
  // A call the header names as letting exceptions through; a throw is its
  // failure and answers failure here.
  template <class T, class Call>
  T Thin(const char* what, Call call, T expected, T failure) {
    return Judge(what, Try<T>(what, call, true).value_or(failure), expected, failure);
  }
  // A call whose answer the workflow judges itself (a handle, a position):
  // no exception unless thin.
  template <class T, class Call>
  T Any(const char* what, Call call, T failure, bool thin = false) {
    return Try<T>(what, call, thin).value_or(failure);
  }
  // A call without answer; thin when the header lets it throw.
  template <class Call>
  void Void(const char* what, Call call, bool thin = false) {
    Try<bool>(what, [&] { call(); return true; }, thin);
  }
  // A condition of the workflow's own, checked outside the injection.
  void Expect(bool holds, const char* what) {
    if (!holds) Wrong(what, "does not hold");
  }

  bool Sound() const { return FSound; }

 private:
  // The call's answer, or nothing when it threw.
  template <class T, class Call>
  std::optional<T> Try(const char* what, Call&& call, bool thin) {
    try {
      FInjection.Arm();
      T got = call();
      FInjection.Disarm();
      return got;
    } catch (...) {
      FInjection.Disarm();
      if (!thin) Wrong(what, "threw");
      return std::nullopt;
    }
  }
  template <class T>
  T Judge(const char* what, T got, T expected, T failure) {
    if (!(got == expected) && !(got == failure)) Wrong(what, "answered neither its answer nor its failure value");
    return got;
  }
  void Wrong(const char* what, const char* how) {
    std::fprintf(stderr, "%s %s\n", what, how);
    FSound = false;
  }

  TInjection& FInjection;
  bool FSound = true;
};

// A workflow: the calls of one family in a fresh folder of its own.
using TWorkflow = std::function<void(const std::string& folder, TSweepCheck& check)>;
// Makes the injection for a run in the folder that fails at point n
// (negative: none).
using TMakeInjection = std::function<std::unique_ptr<TInjection>(int64_t n, const std::string& folder)>;

namespace failure_sweep {

// Whether the whole sweep is asked for (VELM_FULL_SWEEP=1) rather than the
// sample the normal run takes.
inline bool Full() { return io_faults::FullSweep(); }

// The points a sweep over count points tries: all of them, or the first few,
// the last few (where a workflow releases, clones and reads back) and an even
// spread between, fewer where the leak checker scans the child's memory at
// the end of every run.
inline std::vector<int64_t> Points(int64_t count) {
#if defined(VELM_ADDRESS_SANITIZER)
  constexpr int64_t kEnds = 2;
  constexpr int64_t kSpread = 4;
#else
  constexpr int64_t kEnds = 4;
  constexpr int64_t kSpread = 8;
#endif
  std::vector<int64_t> points;
  for (int64_t n = 0; n < count; ++n) {
    if (Full() || n < kEnds || n >= count - kEnds ||
        (n - kEnds) % std::max<int64_t>(1, (count - kEnds) / kSpread) == 0) {
      points.push_back(n);
    }
  }
  return points;
}

inline bool LeakFree() {
#if defined(VELM_ADDRESS_SANITIZER)
  return __lsan_do_recoverable_leak_check() == 0;
#else
  return true;
#endif
}

// Runs the workflow in a child with the failure at point n; the child answers
// whether every step was sound, whether the failure was reached as asked and
// whether nothing leaked, and stores the points counted in *counted.
inline TChildAnswer RunInChild(const TWorkflow& workflow, const TMakeInjection& make, int64_t n,
                               const std::string& folder, int64_t* counted) {
  return AnswerInChild(TChildSetup{}, [&] {
    const std::string mine = folder + "/run" + std::to_string(n);
    std::filesystem::create_directory(mine);
    bool sound;
    {
      const std::unique_ptr<TInjection> injection = make(n, mine);
      TSweepCheck check(*injection);
      workflow(mine, check);
      *counted = injection->Counted();
      sound = check.Sound() && (n < 0 || injection->Failed());
      if (n >= 0 && !injection->Failed()) std::fprintf(stderr, "point %lld was not reached\n", (long long)n);
    }
    std::filesystem::remove_all(mine);
    return sound && LeakFree();
  });
}

}  // namespace failure_sweep

// The whole sweep of one workflow: counts its points in a run without
// failure, then fails each point of the sample in a run of its own.
inline void SweepWorkflow(const TWorkflow& workflow, const TMakeInjection& make) {
  TTestFolder folder;
  auto* counted = static_cast<int64_t*>(
      ::mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(counted, MAP_FAILED);
  *counted = -1;
  ASSERT_EQ(failure_sweep::RunInChild(workflow, make, -1, folder.Path(), counted), TChildAnswer::True)
      << "the workflow is not sound without failures";
  const int64_t count = *counted;
  EXPECT_GT(count, 0);
  for (const int64_t n : failure_sweep::Points(count)) {
    EXPECT_EQ(failure_sweep::RunInChild(workflow, make, n, folder.Path(), counted), TChildAnswer::True)
        << "failure at point " << n << " of " << count;
  }
  ::munmap(counted, sizeof(int64_t));
}
