// Every family of exports run with the n-th allocation of its calls refused
// (new throws), for n = 0, 1, 2, ... in a child each: a sample of the points
// in the normal run, every point with VELM_FULL_SWEEP=1 in the environment
// (the ctest label full_sweep of a build configured with VELM_FULL_SWEEP).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/failures/FailureSweep.h"
#include "tests/failures/Workflows.h"
#include "tests/gdi/FailingAllocation.h"

namespace {

class TAllocationInjection final : public TInjection {
 public:
  explicit TAllocationInjection(int64_t n) : FCalls(n) {}
  void Arm() override { FCalls.Arm(); }
  void Disarm() override { FCalls.Disarm(); }
  int64_t Counted() const override { return FCalls.Counted(); }
  bool Failed() const override { return FCalls.Refused(); }

 private:
  TRefusedInCalls FCalls;
};

class AllocationSweep : public ::testing::TestWithParam<TFamily> {};

TEST_P(AllocationSweep, EveryRefusalAnswersTheFailureValueAndLeavesTheHandleUsable) {
  SweepWorkflow(
      GetParam().workflow, [](int64_t n, const std::string&) { return std::make_unique<TAllocationInjection>(n); },
      GetParam().setup);
}

INSTANTIATE_TEST_SUITE_P(Families, AllocationSweep, ::testing::ValuesIn(AllFamilies()), FamilyName);

}  // namespace
