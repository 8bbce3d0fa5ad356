// Every family of exports that reads a file run with the n-th open, read,
// map or status call on its folder failed (EIO), for n = 1, 2, ... in a child
// each: every reader answers its failure value, never a part of its file as
// a success, and the calls after the failure work or fail cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/core/IoFaults.h"
#include "tests/failures/FailureSweep.h"
#include "tests/failures/Workflows.h"

namespace {

// Counts the folder's read calls over the armed calls only and fails the
// chosen one (from 0); the injector counts from 1 each time it is armed.
class TReadInjection final : public TInjection {
 public:
  TReadInjection(int64_t n, std::string folder) : FFirst(n < 0 ? INT64_MAX : n), FFolder(std::move(folder)) {}

  void Arm() override {
    if (FFailed) return;
    io_faults::Arm({FFolder, io_faults::kOpen | io_faults::kRead | io_faults::kMap | io_faults::kStat,
                    uint64_t(FFirst - FCounted) + 1});
  }
  void Disarm() override {
    if (FFailed) return;
    io_faults::Disarm();
    FFailed = io_faults::Reached();
    if (!FFailed) FCounted += int64_t(io_faults::CallsSeen());
  }
  int64_t Counted() const override { return FCounted; }
  bool Failed() const override { return FFailed; }

 private:
  int64_t FFirst;
  std::string FFolder;
  int64_t FCounted = 0;
  bool FFailed = false;
};

class ReadErrorSweep : public ::testing::TestWithParam<TFamily> {};

TEST_P(ReadErrorSweep, EveryFailedReadAnswersTheFailureValueAndNoPartOfAFile) {
  SweepWorkflow(GetParam().workflow, [](int64_t n, const std::string& folder) {
    return std::make_unique<TReadInjection>(n, folder);
  });
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadErrorSweep, ::testing::ValuesIn(ReadingFamilies()), FamilyName);

}  // namespace
