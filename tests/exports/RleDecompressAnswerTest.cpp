// What RleDecompress answers, as the client header says it: true where a run
// ends exactly at dstLen (the source after it ignored), false when a run would
// pass dstLen or the source ends first, with the runs decoded before in dst.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kRuns = 16;
constexpr int kRunLength = 8;  // 1-byte cells: the runs make 128 bytes
constexpr uint8_t kUntouched = 0xEE;

// Run i repeats the cell i + 1.
std::vector<uint8_t> Runs() {
  std::vector<uint8_t> runs;
  for (int i = 0; i < kRuns; ++i) runs.insert(runs.end(), {uint8_t(kRunLength), 0, uint8_t(i + 1)});
  return runs;
}

// dst after the first `runs` runs were decoded into it.
std::vector<uint8_t> Decoded(int runs, size_t size) {
  std::vector<uint8_t> out(size, kUntouched);
  for (int i = 0; i < runs * kRunLength; ++i) out[size_t(i)] = uint8_t(i / kRunLength + 1);
  return out;
}

TEST(RleDecompressAnswer, TrueWhereARunEndsAtTheLengthAsked) {
  const std::vector<uint8_t> runs = Runs();
  const int total = kRuns * kRunLength;
  for (int dstLen = 0; dstLen <= total + kRunLength; ++dstLen) {
    std::vector<uint8_t> out(size_t(total + 2 * kRunLength), kUntouched);
    const bool atRunEnd = dstLen % kRunLength == 0 && dstLen <= total;
    EXPECT_EQ(RleDecompress(out.data(), dstLen, runs.data(), int(runs.size()), 1), atRunEnd) << dstLen;
    EXPECT_EQ(out, Decoded(std::min(dstLen, total) / kRunLength, out.size())) << dstLen;
  }
}

TEST(RleDecompressAnswer, FalseWhenTheSourceEndsOrCutsARun) {
  const std::vector<uint8_t> runs = Runs();
  const int total = kRuns * kRunLength;
  for (int srcLen = 0; srcLen < int(runs.size()); ++srcLen) {
    std::vector<uint8_t> out(size_t(total), kUntouched);
    EXPECT_FALSE(RleDecompress(out.data(), total, runs.data(), srcLen, 1)) << srcLen;
    EXPECT_EQ(out, Decoded(srcLen / 3, out.size())) << srcLen;
  }
}

}  // namespace
