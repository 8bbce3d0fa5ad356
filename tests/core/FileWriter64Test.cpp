#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/FileWriter64.h"
#include "core/WindowUnit.h"
#include "tests/core/FileTestFolder.h"

namespace {

TEST(WindowUnit, IsOneGranularityPastTheWholeMultiplesBelowTheRequest) {
  EXPECT_EQ(WindowUnit(1000000), 1048576u);
  EXPECT_EQ(WindowUnit(65536), 131072u);
  EXPECT_EQ(WindowUnit(65535), 65536u);
  EXPECT_EQ(WindowUnit(0), 65536u);
}

TEST(FileWriter64, GrowsItsMappingAndWindowInWholeUnits) {
  TTestFolder folder;
  const std::string name = folder / "grow.bin";
  const std::string record(100, 'r');
  {
    TFileWriter64 writer(name.c_str(), 1000000);
    ASSERT_TRUE(writer.Write(record.data(), 100));
    EXPECT_EQ(FileLength(name), 1048576u);
    EXPECT_EQ(writer.WindowStart(), 0u);
    EXPECT_EQ(writer.WindowSize(), 1048576u);

    writer.SetPos(1048500);
    ASSERT_TRUE(writer.Write(record.data(), 100));
    EXPECT_EQ(FileLength(name), 2097152u);
    EXPECT_EQ(writer.WindowStart(), 0u);
    EXPECT_EQ(writer.WindowSize(), 2097152u);
    EXPECT_EQ(writer.GetPos(), 1048600u);
  }
  EXPECT_EQ(FileLength(name), 1048600u);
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

// A file size limit stands in for a full disk: the growth that passes it
// fails, that write and every later one answer false, and nothing crashes.
TEST(FileWriter64, AFailedGrowthFailsEveryLaterWrite) {
  TTestFolder folder;
  const std::string name = folder / "full.bin";
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  {
    TFileWriter64 writer(name.c_str(), 0);
    rlimit limit = old;
    limit.rlim_cur = 3 * 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string record(1000, 'x');
    uint64_t written = 0;
    while (writer.Write(record.data(), 1000)) written += 1000;
    EXPECT_EQ(written, 3 * 65536 / 1000 * 1000);
    EXPECT_EQ(writer.GetPos(), written);
    writer.SetPos(0);
    EXPECT_FALSE(writer.Write("x", 1));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    // Room again, and a write past the failed growth: still refused, so no
    // later write can succeed over the bytes that were lost.
    writer.SetPos(4 * 65536);
    EXPECT_FALSE(writer.Write("x", 1));
  }
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(ReadBytes(name).substr(0, 1000), std::string(1000, 'x'));
}

}  // namespace
