// What a piece of work costs against a reference measured in the same run,
// in the CPU time of this process: time the machine gives to other work
// counts for neither, and a slower or busier machine slows both alike. A test
// judges growth (the same call on n and on 8n items) or a walk bounded by
// what a file holds (the same call on a file claiming only that) by the
// ratio, never by a duration.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>

// The CPU time this process has used, every thread's, in seconds.
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// How many times the CPU time of reference the work takes. Both run the same
// number of times in a row, as many as the reference needs to take a few
// milliseconds (so that the clock's grain and a stray interrupt do not
// count), and the least of three alternating rounds is taken for each, the
// round other work disturbed least. A round of the work stops as soon as it
// has cost cap times the reference, so that a fault answers once its cost is
// clear rather than after every repetition; the answer is then at least cap.
inline double CostRatio(const std::function<void()>& work, const std::function<void()>& reference, double cap = 1000) {
  constexpr double kMeasurable = 0.005;
  constexpr int kRounds = 3;
  int64_t repeats = 1;
  const auto cost = [&repeats](const std::function<void()>& run, double limit) {
    const double start = ProcessCpuSeconds();
    double spent = 0;
    for (int64_t i = 0; i < repeats && spent <= limit; ++i) {
      run();
      spent = ProcessCpuSeconds() - start;
    }
    return spent;
  };
  while (cost(reference, kMeasurable) < kMeasurable && repeats < (int64_t(1) << 30)) repeats *= 2;
  double least = 0, leastReference = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double referenceCost = cost(reference, 1e300);
    leastReference = round == 0 ? referenceCost : std::min(leastReference, referenceCost);
    const double workCost = cost(work, cap * referenceCost);
    least = round == 0 ? workCost : std::min(least, workCost);
  }
  return least / leastReference;
}
