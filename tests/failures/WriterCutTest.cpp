// The four dataset writers killed inside each of their writes, the write cut
// part-way as Linux cuts a large write when SIGKILL arrives (at a page, and
// inside one), on a file system that reserves blocks keeping the file's
// length and on one that refuses that reservation (NFSv3, many FUSE file
// systems), where the writer grows the file with zeros ahead of its data.
// Every record read back is one that was written, in order, whole: a piece
// of a record, with zeros after it or not, is never read as one.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/core/IoFaults.h"
#include "tests/vector/DatasetWriters.h"

namespace {

// Two vertices with heights a record, whole numbers of several digits (which
// every text reading takes back exactly), so that a cut inside one leaves a
// shorter number.
std::vector<double> XyOf(int record) {
  return {-201070.0 - record, 3003.0 + record, -201071.0 - 2 * record, 4004.0 + 3 * record};
}

std::vector<double> ZOf(int record) { return {17.0 + record, 1250.0 - record}; }

std::string TextOf(int record) { return "text of record " + std::to_string(record) + " with a tail"; }

std::vector<unsigned char> BlobOf(int record) {
  return {uint8_t(record), uint8_t(record >> 8), 0x5A, 0xA5, uint8_t(record * 7)};
}

// The file a writer of the table makes in folder.
std::string CutName(const TDatasetWriter& kind, const TTestFolder& folder) {
  return folder / (std::string("cut") + kind.Extension());
}

// About 2.5 MiB in every format: two write-outs in the stream and the one at
// Free.
constexpr int kRecords = 30000;

// Writes the records, then frees the writer; false when a record is refused.
bool WriteAll(const TDatasetWriter& kind, const std::string& name) {
  if (kind.attribute) {
    HATTRIBUTEWRITER aw = CreateExAW(name.c_str(), kind.binary);
    if (!aw) return false;
    for (int i = 0; i < kRecords; ++i) {
      if (AddRecordAW(aw, i + 1, 7 * i, "class") < 0) return false;
      AddIntAttributeAW(aw, "INT", -3 * i);
      AddAttributeAW(aw, "TEXT", TextOf(i).c_str());
      AddDoubleAttributeAW(aw, "DOUBLE", -201070.0 - i);
      AddBlobAttributeAW(aw, "BLOB", BlobOf(i).data(), 5);
    }
    FreeAW(aw);
    return true;
  }
  HSPATIALWRITER sw = CreateExSW(name.c_str(), kind.binary);
  if (!sw) return false;
  const int counts[] = {2};
  for (int i = 0; i < kRecords; ++i) {
    if (AddRecord3DSW(sw, i + 1, 2, counts, XyOf(i).data(), 1, ZOf(i).data()) < 0) return false;
  }
  FreeSW(sw);
  return true;
}

std::string AttributeText(HATTRIBUTEREADER ar, int i) {
  char buffer[128] = {};
  return GetAttributeAR(ar, i, buffer, sizeof buffer) ? std::string(buffer) : "(failed)";
}

// Reads the file back: every record must be the next one written, whole.
// Answers how many were read.
int ReadBack(const TDatasetWriter& kind, const std::string& name) {
  int read = 0;
  if (kind.attribute) {
    HATTRIBUTEREADER ar = CreateExAR(name.c_str(), kind.binary);
    EXPECT_NE(ar, nullptr);
    for (; ar && NextAR(ar); ++read) {
      EXPECT_EQ(GetIdAR(ar), read + 1);
      EXPECT_EQ(GetUserIdAR(ar), 7 * read);
      EXPECT_EQ(GetAttributeCountAR(ar), 4);
      EXPECT_EQ(GetIntAttributeAR(ar, 0), -3 * read);
      EXPECT_EQ(AttributeText(ar, 1), TextOf(read));
      EXPECT_EQ(GetDoubleAttributeAR(ar, 2), -201070.0 - read);
      unsigned char blob[5] = {};
      EXPECT_EQ(GetBlobAttributeAR(ar, 3, blob, 5), 5);
      EXPECT_EQ(std::vector<unsigned char>(blob, blob + 5), BlobOf(read));
      if (::testing::Test::HasFailure()) break;
    }
    FreeAR(ar);
    return read;
  }
  HSPATIALREADER sr = CreateExSR(name.c_str(), kind.binary);
  EXPECT_NE(sr, nullptr);
  for (; sr && NextSR(sr); ++read) {
    EXPECT_EQ(GetIdSR(sr), read + 1);
    EXPECT_EQ(GetVertexCountSR(sr), 2);
    EXPECT_EQ(std::vector<double>(GetMetricSR(sr), GetMetricSR(sr) + 4), XyOf(read)) << "record " << read;
    const double* z = GetZSR(sr);
    EXPECT_NE(z, nullptr);
    if (z) {
      EXPECT_EQ(std::vector<double>(z, z + 2), ZOf(read)) << "record " << read;
    }
    if (::testing::Test::HasFailure()) break;
  }
  FreeSR(sr);
  return read;
}

struct TCutCase {
  TDatasetWriter kind;
  bool keepSizeRefused;
};

std::vector<TCutCase> CutCases() {
  std::vector<TCutCase> cases;
  for (const TDatasetWriter& kind : kDatasetWriters) {
    for (const bool refused : {false, true}) cases.push_back({kind, refused});
  }
  return cases;
}

void PrintTo(const TCutCase& c, std::ostream* out) {
  *out << c.kind.label << (c.keepSizeRefused ? " growing the file" : " keeping the length");
}

class WriterCut : public ::testing::TestWithParam<TCutCase> {};

// Each write of the writer's life cut after a whole number of pages and
// inside a page, in places spread over a write-out of 1 MiB; a write shorter
// than the cut is cut in half.
TEST_P(WriterCut, EveryRecordReadBackWasWrittenWhole) {
  const TCutCase& c = GetParam();
  const TChildSetup setup = {.refused = c.keepSizeRefused ? unsigned(kRefuseKeepSizeReservations) : 0u};
  if (const std::string why = WhyNoChild(setup); !why.empty()) GTEST_SKIP() << why;
  const auto runAt = [&](const TTestFolder& folder, uint64_t nth, uint64_t cut) {
    return io_faults::RunUnderFault({.folder = folder.Path(),
                                     .kinds = io_faults::kWrite,
                                     .nth = nth,
                                     .action = io_faults::TFaultAction::CutAndKill,
                                     .cut = cut},
                                    [&] { return WriteAll(c.kind, CutName(c.kind, folder)); }, setup);
  };
  const uint64_t writes = [&] {
    TTestFolder folder;
    const io_faults::TFaultRun run = runAt(folder, UINT64_MAX, 0);
    EXPECT_EQ(run.answer, TChildAnswer::True);
    EXPECT_EQ(ReadBack(c.kind, CutName(c.kind, folder)), kRecords);
    return run.calls;
  }();
  ASSERT_GE(writes, 3u);
  for (uint64_t nth = 1; nth <= writes; ++nth) {
    for (const uint64_t cut : {uint64_t(4096) * 61, uint64_t(4096) * 130 + 1001, uint64_t(4096) * 203 + 2987}) {
      SCOPED_TRACE("write " + std::to_string(nth) + " of " + std::to_string(writes) + " cut after " +
                   std::to_string(cut) + " bytes");
      TTestFolder folder;
      const io_faults::TFaultRun run = runAt(folder, nth, cut);
      ASSERT_TRUE(run.reached);
      EXPECT_EQ(run.answer, TChildAnswer::Died);
      if (!std::filesystem::exists(CutName(c.kind, folder))) continue;
      ReadBack(c.kind, CutName(c.kind, folder));
      // A text file's first zero byte, where it has one, starts a line: the
      // first byte of a write-out not yet whole, written last.
      const std::string bytes = ReadBytes(CutName(c.kind, folder));
      const size_t zero = bytes.find('\0');
      if (!c.kind.binary && zero != std::string::npos) {
        EXPECT_TRUE(zero == 0 || bytes[zero - 1] == '\n') << "first zero byte at " << zero;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterCut, ::testing::ValuesIn(CutCases()), [](const auto& info) {
  return std::string(info.param.kind.label) + (info.param.keepSizeRefused ? "GrowingTheFile" : "KeepingTheLength");
});

}  // namespace
