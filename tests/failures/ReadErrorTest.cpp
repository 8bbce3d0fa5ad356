// Readers that once took a file read in part for the whole when a read failed
// part way: each read call of the case failed in turn (EIO), in a child each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/core/IoFaults.h"
#include "tests/failures/Datasets.h"

namespace {

// More than one read window of a dataset file (1 MiB), so that the file
// takes two reads or more.
constexpr int kLongVertices = 70000;

// Runs check in a child with read call n failed, n = 1, 2, ... until a run
// no longer reaches its call; each run must answer true. Answers the runs.
template <class Check>
int ForEachFailedRead(const std::string& folder, Check check) {
  int runs = 0;
  for (uint64_t n = 1;; ++n) {
    const io_faults::TFaultRun run = io_faults::RunUnderFault({folder, io_faults::kRead, n}, check);
    if (!run.reached) break;
    EXPECT_EQ(run.answer, TChildAnswer::True) << "read " << n << " failed";
    ++runs;
  }
  return runs;
}

// The records NextSR walks, walking on once after a walk that ended early.
std::vector<int> Walk(HSPATIALREADER sr) {
  std::vector<int> ids;
  for (int walk = 0; walk < 2; ++walk) {
    while (NextSR(sr)) ids.push_back(GetIdSR(sr));
  }
  return ids;
}

// Three short records, and a text index whose three entries for them follow
// 60,000 entries of ids whose positions hold other records: an index read in
// part knows none of the three.
TEST(ReadError, ATextIndexReadInPartIsNotAccepted) {
  TTestFolder folder;
  const std::string name = folder / "roads.spatial";
  const std::vector<int64_t> positions = WriteLineRecords(name, false, 3);
  std::string index;
  for (int id = 100; id < 60100; ++id) index += TextIndexLine(id, 0);
  for (int id = 1; id <= 3; ++id) index += TextIndexLine(id, positions[size_t(id - 1)]);
  ASSERT_GT(index.size(), 1u << 20);
  WriteBytes(folder / "roads.index", index);
  const int runs = ForEachFailedRead(folder.Path(), [&] {
    HSPATIALREADER sr = CreateSR(name.c_str());
    if (!sr) return true;
    const bool whole = Walk(sr) == std::vector<int>{1, 2, 3};
    const bool indexed = _IsNetworkSR(sr);
    const bool found = _FindPositionSR(sr, 3);
    FreeSR(sr);
    return whole && found == indexed;
  });
  EXPECT_GE(runs, 3);
}

// A text dataset whose first record is longer than a read window: FindMP
// either reads it all and answers its bound, or answers false and keeps the
// bound it had.
TEST(ReadError, FindMPOnATextDatasetReadInPartAnswersFalse) {
  TTestFolder folder;
  const std::string name = folder / "coast.spatial";
  HSPATIALWRITER sw = CreateSW(name.c_str());
  std::vector<double> xy;
  for (int i = 0; i < kLongVertices; ++i) {
    xy.push_back(1e6 + i);
    xy.push_back(5e6 + i % 7);
  }
  const int longCount[] = {kLongVertices};
  ASSERT_GE(AddRecordSW(sw, 1, 2, longCount, xy.data(), 1), 0);
  const int shortCount[] = {2};
  const double far[] = {-3e6, -4e6, -3e6 + 1, -4e6 + 1};
  ASSERT_GE(AddRecordSW(sw, 2, 2, shortCount, far, 1), 0);
  FreeSW(sw);
  const double kept[4] = {1, 2, 3, 4};
  const std::vector<double> whole = {-3e6, -4e6, 1e6 + kLongVertices - 1, 5e6 + 6};
  const int runs = ForEachFailedRead(folder.Path(), [&] {
    HMAPPASSPORT mp = CreateMP();
    SetBoundMP(mp, kept);
    const bool found = FindMP(mp, name.c_str(), false);
    double bound[4];
    GetBoundMP(mp, bound);
    FreeMP(mp);
    const std::vector<double> got(bound, bound + 4);
    return got == (found ? whole : std::vector<double>(kept, kept + 4));
  });
  EXPECT_GE(runs, 2);
}

}  // namespace
