// A line reader over a file of several read windows, with each of its reads
// failed in turn (EIO): the failed ReadLine answers false short of the end
// (AtEnd false) and keeps its place, so the lines read before it and after
// it are every line once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/TextFileReader64.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/IoFaults.h"

namespace {

constexpr int kLines = 400000;

TEST(LineReadError, AFailedReadIsNoEndAndLosesNoLine) {
  TTestFolder folder;
  const std::string name = folder / "lines.txt";
  std::string text;
  for (int i = 0; i < kLines; ++i) text += std::to_string(i) + "\r\n";
  ASSERT_GT(text.size(), 2u << 20);
  WriteBytes(name, text);
  int runs = 0;
  for (uint64_t n = 1;; ++n) {
    const io_faults::TFaultRun run = io_faults::RunUnderFault({folder.Path(), io_faults::kRead, n}, [&] {
      TTextFileReader64 reader(name.c_str());
      std::string line;
      int next = 0;
      int failures = 0;
      for (;;) {
        const uint64_t before = reader.GetPos();
        if (reader.ReadLine(line)) {
          if (line != std::to_string(next++)) return false;
          continue;
        }
        if (reader.AtEnd()) break;
        if (reader.GetPos() != before || ++failures > 1) return false;
      }
      return next == kLines && failures == 1;
    });
    if (!run.reached) break;
    EXPECT_EQ(run.answer, TChildAnswer::True) << "read " << n << " failed";
    ++runs;
  }
  EXPECT_GE(runs, 2);
}

}  // namespace
