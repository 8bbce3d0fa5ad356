#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/FileWriter64.h"
#include "core/WindowUnit.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/SmallDisk.h"

namespace {

TEST(WindowUnit, IsOneGranularityPastTheWholeMultiplesBelowTheRequest) {
  EXPECT_EQ(WindowUnit(1000000), 1048576u);
  EXPECT_EQ(WindowUnit(65536), 131072u);
  EXPECT_EQ(WindowUnit(65535), 65536u);
  EXPECT_EQ(WindowUnit(0), 65536u);
}

// The disk blocks of a whole unit are reserved ahead, past the file's end:
// the file's length is always what was written out.
TEST(FileWriter64, ReservesWholeUnitsWithoutChangingTheLength) {
  TTestFolder folder;
  const std::string name = folder / "grow.bin";
  const std::string record(100, 'r');
  const auto blockBytes = [&name] {
    struct stat status = {};
    ::stat(name.c_str(), &status);
    return uint64_t(status.st_blocks) * 512;
  };
  {
    TFileWriter64 writer(name.c_str(), 1000000);
    ASSERT_TRUE(writer.Write(record.data(), 100));
    EXPECT_EQ(FileLength(name), 0u);
    EXPECT_GE(blockBytes(), 1048576u);
    EXPECT_EQ(writer.WindowStart(), 0u);
    EXPECT_EQ(writer.WindowSize(), 1048576u);

    writer.SetPos(1048500);
    ASSERT_TRUE(writer.Write(record.data(), 100));
    EXPECT_EQ(FileLength(name), 100u);
    EXPECT_GE(blockBytes(), 2097152u);
    EXPECT_EQ(writer.WindowStart(), 0u);
    EXPECT_EQ(writer.WindowSize(), 2097152u);
    EXPECT_EQ(writer.GetPos(), 1048600u);
  }
  EXPECT_EQ(FileLength(name), 1048600u);
  EXPECT_LT(blockBytes(), 2097152u);
}

TEST(FileWriter64, CutsTheFileAtTheHighestEndWritten) {
  TTestFolder folder;
  const std::string name = folder / "cut.bin";
  const std::string bytes(200, 'b');
  {
    TFileWriter64 writer(name.c_str(), 1000000);
    ASSERT_TRUE(writer.Write("0123456789", 10));
    writer.SetPos(100);
    ASSERT_TRUE(writer.Write("abcdefghij", 10));
  }
  EXPECT_EQ(ReadBytes(name), "0123456789" + std::string(90, '\0') + "abcdefghij");
  {
    TFileWriter64 writer(name.c_str(), 1000000);
    ASSERT_TRUE(writer.Write(bytes.data(), 200));
    writer.SetPos(0);
    ASSERT_TRUE(writer.Write("0123456789", 10));
  }
  EXPECT_EQ(ReadBytes(name), "0123456789" + bytes.substr(10));
}

TEST(FileWriter64, ReplacesAnOldFileAndLeavesAnUnwrittenOneEmpty) {
  TTestFolder folder;
  const std::string name = folder / "old.bin";
  WriteBytes(name, "old contents");
  { TFileWriter64 writer(name.c_str(), 1000000); }
  EXPECT_EQ(FileLength(name), 0u);
}

// A new file gets 0666 under the umask.
TEST(FileWriter64, MakesAFileWithTheBitsTheUmaskLeaves) {
  TTestFolder folder;
  const std::string name = folder / "plain.bin";
  const mode_t old = umask(022);
  TFileWriter64 writer(name.c_str(), 1000000);
  umask(old);
  struct stat status;
  ASSERT_EQ(::fstat(writer.File().Descriptor(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// A header rewritten after records that span several window units gives the
// same file as one written first.
TEST(FileWriter64, RewritesAHeaderAfterSeveralWindowUnits) {
  TTestFolder folder;
  std::string expected(48, 'H');
  for (int i = 0; i < 3000; ++i) expected += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  const std::string name = folder / "header.bin";
  {
    TFileWriter64 writer(name.c_str(), 0);
    ASSERT_TRUE(writer.Write(std::string(48, '?').data(), 48));
    for (size_t at = 48; at < expected.size(); at += 100) ASSERT_TRUE(writer.Write(expected.data() + at, 100));
    EXPECT_EQ(writer.WindowStart(), 3 * 65536u);
    const uint64_t end = writer.GetPos();
    writer.SetPos(0);
    ASSERT_TRUE(writer.Write(expected.data(), 48));
    writer.SetPos(end);
    ASSERT_TRUE(writer.Write("tail", 4));
  }
  EXPECT_EQ(ReadBytes(name), expected + "tail");
}

TEST(FileWriter64, RefusesNullDataAndRangesPastTheLargestFile) {
  TTestFolder folder;
  const std::string name = folder / "refuse.bin";
  {
    TFileWriter64 writer(name.c_str(), 1000000);
    EXPECT_FALSE(writer.Write(nullptr, 10));
    for (uint64_t pos : {UINT64_MAX - 5, uint64_t{INT64_MAX} - 5, uint64_t{INT64_MAX}}) {
      writer.SetPos(pos);
      EXPECT_FALSE(writer.Write("0123456789", 10)) << pos;
      EXPECT_EQ(writer.GetPos(), pos);
      EXPECT_FALSE(writer.MapRange(pos, 10)) << pos;
    }
    writer.SetPos(0);
    EXPECT_TRUE(writer.Write("ok", 2));
  }
  EXPECT_EQ(ReadBytes(name), "ok");
}

TEST(FileWriter64, CannotOpenAFolderAnUnwritableFileOrAMissingFolder) {
  TTestFolder folder;
  const std::string locked = folder / "locked.bin";
  WriteBytes(locked, "keep");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  for (const std::string& name : {folder.Path(), locked, folder / "missing/new.bin"}) {
    EXPECT_EQ(ThrownText([&] { TFileWriter64 writer(name.c_str(), 1000000); }), "can't open file") << name;
  }
  EXPECT_EQ(ReadBytes(locked), "keep");
  EXPECT_EQ(ThrownText([] { TFileWriter64 writer(nullptr, 1000000); }), "can't open file");
}

// A file size limit: the growth that passes it fails that write; writes inside
// the space already reserved still succeed; no later growth is tried, so
// nothing can be written beyond the bytes that were lost; the file ends at the
// last write acknowledged.
TEST(FileWriter64, AFailedGrowthFailsThatWriteAndEveryLaterGrowth) {
  TTestFolder folder;
  const std::string name = folder / "full.bin";
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  uint64_t written = 0;
  {
    TFileWriter64 writer(name.c_str(), 0);
    rlimit limit = old;
    limit.rlim_cur = 3 * 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string record(1000, 'x');
    while (writer.Write(record.data(), 1000)) written += 1000;
    EXPECT_EQ(written, 3 * 65536 / 1000 * 1000);
    EXPECT_EQ(writer.GetPos(), written);
    writer.SetPos(0);
    EXPECT_TRUE(writer.Write("H", 1));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    writer.SetPos(4 * 65536);
    EXPECT_FALSE(writer.Write("x", 1));
  }
  signal(SIGXFSZ, oldSignal);
  std::string expected(written, 'x');
  expected[0] = 'H';
  EXPECT_EQ(ReadBytes(name), expected);
}

// A window that moves back over bytes written two windows before reads them
// back, so a rewrite across a window edge keeps the bytes around it.
TEST(FileWriter64, RewritesBytesTwoWindowsBack) {
  TTestFolder folder;
  const std::string name = folder / "back.bin";
  std::string expected;
  for (int i = 0; expected.size() < 5 * 65536; ++i) expected += std::string(99, char('a' + i % 26)) + "\n";
  {
    TFileWriter64 writer(name.c_str(), 0);
    for (size_t at = 0; at < expected.size(); at += 100) ASSERT_TRUE(writer.Write(expected.data() + at, 100));
    ASSERT_GE(writer.WindowStart(), 3 * 65536u);
    const uint64_t end = writer.GetPos();
    writer.SetPos(2 * 65536 - 20);
    ASSERT_TRUE(writer.Write("0123456789012345678901234567890123456789", 40));
    EXPECT_EQ(writer.WindowStart(), 65536u);
    writer.SetPos(end);
    ASSERT_TRUE(writer.Write("tail", 4));
  }
  expected.replace(2 * 65536 - 20, 40, "0123456789012345678901234567890123456789");
  EXPECT_EQ(ReadBytes(name), expected + "tail");
}

// Truncate takes back what was written from a point on, also bytes that
// already reached the file: a later write past that point finds zeros between.
TEST(FileWriter64, TruncateTakesBackWrittenBytes) {
  TTestFolder folder;
  const std::string name = folder / "truncate.bin";
  const std::string bytes(200000, 't');
  {
    TFileWriter64 writer(name.c_str(), 0);
    ASSERT_TRUE(writer.Write(bytes.data(), uint32_t(bytes.size())));
    writer.Truncate(300000);
    EXPECT_EQ(writer.GetPos(), 200000u);
    writer.Truncate(70000);
    EXPECT_EQ(writer.GetPos(), 70000u);
    writer.SetPos(150000);
    ASSERT_TRUE(writer.Write("end", 3));
  }
  EXPECT_EQ(ReadBytes(name), bytes.substr(0, 70000) + std::string(80000, '\0') + "end");
}

// On a full filesystem (or under a file size limit where none can be
// mounted) and under a file size limit, the write that needs the space fails,
// the rewrite of a header inside the reserved space succeeds, and the file
// ends at the last write acknowledged, with no hole of zeros.
class FileWriter64Room : public ::testing::TestWithParam<TRoomEnd> {};

TEST_P(FileWriter64Room, KeepsEveryAcknowledgedWriteWhenTheRoomRunsOut) {
  const TSmallDisk disk(GetParam(), 4 * 65536);
  const std::string name = disk / "room.bin";
  std::string expected;
  {
    TFileWriter64 writer(name.c_str(), 0);
    std::string record(1000, ' ');
    for (int i = 0;; ++i) {
      record.assign(1000, char('a' + i % 26));
      if (!writer.Write(record.data(), 1000)) break;
      expected += record;
    }
    EXPECT_GT(expected.size(), 0u);
    EXPECT_LT(expected.size(), 4 * 65536u);
    EXPECT_EQ(writer.GetPos(), expected.size());
    writer.SetPos(0);
    ASSERT_TRUE(writer.Write("HEAD", 4));
  }
  expected.replace(0, 4, "HEAD");
  EXPECT_EQ(ReadBytes(name), expected);
}

// Less room than one growth unit (1 MiB here): the growth falls back to the
// bytes each write needs, and everything that fits is written.
TEST_P(FileWriter64Room, WritesWhatFitsInLessThanAUnit) {
  const TSmallDisk disk(GetParam(), GetParam() == TRoomEnd::FullDisk ? 256 << 10 : 500 << 10);
  const std::string name = disk / "small.bin";
  std::string expected;
  {
    TFileWriter64 writer(name.c_str(), 1000000);
    for (int i = 0; i < 200; ++i) {
      const std::string record(1000, char('a' + i % 26));
      ASSERT_TRUE(writer.Write(record.data(), 1000)) << i;
      expected += record;
    }
  }
  EXPECT_EQ(ReadBytes(name), expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, FileWriter64Room, ::testing::Values(TRoomEnd::FullDisk, TRoomEnd::SizeLimit),
                         [](const auto& info) { return RoomEndName(info.param); });

// The file-size limit is asked before the file grows: a writer that meets
// it answers false, and the process, which has SIGXFSZ at its default
// action, is not killed.
TEST(FileWriter64, MeetsTheFileSizeLimitWithoutTheSignal) {
  TTestFolder folder;
  const std::string name = folder / "limit.bin";
  const uint64_t limit = 300 << 10;
  const auto write = [&] {
    signal(SIGXFSZ, SIG_DFL);
    TFileWriter64 writer(name.c_str(), 1000000);
    const std::string record(1000, 'l');
    uint64_t written = 0;
    while (writer.Write(record.data(), 1000)) written += 1000;
    return written == limit / 1000 * 1000;
  };
  ASSERT_EQ(AnswerInChild({.sizeLimit = limit}, write), TChildAnswer::True);
  EXPECT_EQ(FileLength(name), limit / 1000 * 1000);
}

}  // namespace
