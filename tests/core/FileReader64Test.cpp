/*
 * Checks the windowed file reader, which maps a part of the file around each range it is asked
 * for, with the window size set by the constructor's second argument. Get answers a pointer to the
 * asked bytes, or null when the range does not lie wholly inside the file. The reader goes by the
 * file's length at the time of each call, so a file cut or rewritten by another program reads as
 * the file it has become. The whole-file reader, by contrast, keeps the bytes it had at opening.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/FileReader.h"
#include "core/FileReader64.h"
#include "core/TextFileReader64.h"
#include "tests/core/FileTestFolder.h"

namespace {

// The fixed seed gives every run the same bytes; each byte keeps the low 8 bits of one draw.
std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A file of n random bytes in a fresh folder.
class FileReader64 : public ::testing::Test {
 protected:
  void Store(size_t n) {
    bytes = RandomBytes(n);
    WriteBytes(name, bytes);
  }

  TTestFolder folder;
  const std::string name = folder / "bytes.bin";
  std::string bytes;
};

struct Range {
  uint64_t pos;
  uint32_t len;
};

TEST_F(FileReader64, MapsTheLastWindowOnlyToTheEndOfTheFile) {
  Store(3000000);
  TFileReader64 reader(name.c_str(), 1000000);
  EXPECT_EQ(reader.FileSize(), 3000000u);
  const char* got = reader.Get(2500000, 100);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got, 100), bytes.substr(2500000, 100));
  // With a 1,000,000-byte window asked for, the window starts at 2,097,152 and runs only to the
  // end: 3,000,000 − 2,097,152 = 902,848 bytes.
  EXPECT_EQ(reader.WindowStart(), 2097152u);
  EXPECT_EQ(reader.WindowSize(), 902848u);
}

TEST_F(FileReader64, ReadsEveryRangeThroughMovingWindows) {
  Store(300000);
  TFileReader64 reader(name.c_str(), 0);
  // The ranges include one that straddles the first 65,536-byte unit, one longer than a unit, one
  // of zero length and the whole file.
  for (const Range r : {Range{0, 1}, Range{65500, 100}, Range{10, 200000}, Range{299999, 1}, Range{131072, 0},
                        Range{0, 300000}, Range{65536, 65536}}) {
    const char* got = reader.Get(r.pos, r.len);
    ASSERT_NE(got, nullptr) << r.pos << "+" << r.len;
    EXPECT_EQ(std::memcmp(got, bytes.data() + r.pos, r.len), 0) << r.pos << "+" << r.len;
    // After each read, the window still ends at or before the file's end.
    EXPECT_LE(reader.WindowStart() + reader.WindowSize(), 300000u);
  }
}

TEST_F(FileReader64, AnswersNullForRangesPastTheEnd) {
  Store(1000);
  TFileReader64 reader(name.c_str(), 1000000);
  for (const Range r : {Range{1000, 1}, Range{999, 2}, Range{0, 1001}, Range{UINT64_MAX - 10, 100},
                        Range{UINT64_MAX, UINT32_MAX}}) {
    EXPECT_EQ(reader.Get(r.pos, r.len), nullptr) << r.pos << "+" << r.len;
  }
  EXPECT_NE(reader.Get(999, 1), nullptr);
}

TEST_F(FileReader64, GivesAnEmptyFileNoWindow) {
  Store(0);
  TFileReader64 reader(name.c_str(), 1000000);
  EXPECT_EQ(reader.FileSize(), 0u);
  EXPECT_EQ(reader.Get(0, 1), nullptr);
  // For an empty file even a zero-length range at 0 answers null.
  EXPECT_EQ(reader.Get(0, 0), nullptr);
  EXPECT_EQ(reader.WindowSize(), 0u);
}

TEST_F(FileReader64, CannotOpenAMissingFileOrAFolder) {
  for (const std::string& name : {folder / "missing.bin", folder.Path()}) {
    EXPECT_EQ(ThrownText([&] { TFileReader64 reader(name.c_str(), 1000000); }), "can't open file") << name;
  }
}

// Another program cuts the file to half while it is read: the reader answers
// null past the cut, reads what is left, and no signal kills it.
TEST_F(FileReader64, ReadsAFileCutUnderneathAsOneThatEndsThere) {
  Store(3000000);
  TFileReader64 reader(name.c_str(), 1000000);
  ASSERT_NE(reader.Get(0, 100), nullptr);
  // The file is cut after a window has been mapped.
  ASSERT_EQ(truncate(name.c_str(), 1500000), 0);
  EXPECT_EQ(reader.Get(2500000, 100), nullptr);
  EXPECT_EQ(reader.FileSize(), 1500000u);
  const char* got = reader.Get(1400000, 100);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got, 100), bytes.substr(1400000, 100));
  // A range that straddles the cut answers null, while the window stays inside the new length.
  EXPECT_EQ(reader.Get(1499950, 100), nullptr);
  EXPECT_LE(reader.WindowStart() + reader.WindowSize(), 1500000u);
}

// Rewritten in place by another program: a later window holds the new bytes,
// a rewrite that is shorter reads as a cut.
TEST_F(FileReader64, ReadsTheNewBytesOfAFileRewrittenInPlace) {
  Store(3000000);
  TFileReader64 reader(name.c_str(), 1000000);
  ASSERT_NE(reader.Get(0, 100), nullptr);
  const std::string rewritten(3000000, 'n');
  // WriteBytes truncates and rewrites the same file rather than replacing it, so the open reader
  // sees the new bytes.
  WriteBytes(name, rewritten);
  const char* got = reader.Get(2000000, 100);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got, 100), std::string(100, 'n'));
  WriteBytes(name, "short");
  // The rewrite leaves only 5 bytes, so both ranges now lie past the end.
  EXPECT_EQ(reader.Get(1000, 100), nullptr);
  EXPECT_EQ(reader.Get(2999900, 100), nullptr);
}

TEST_F(FileReader64, TextReaderReadsLinesUpToACutUnderneath) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteBytes(name, text);
  TTextFileReader64 reader(name.c_str(), 0);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "line 0");
  // Half the text's length lands the cut inside the lines, possibly in the middle of one.
  const size_t cut = text.size() / 2;
  ASSERT_EQ(truncate(name.c_str(), off_t(cut)), 0);
  std::string read = "line 0\r\n";
  while (reader.ReadLine(line)) read += line + "\r\n";
  // The last line may stop at the cut without its line end.
  EXPECT_EQ(read.substr(0, cut), text.substr(0, cut));
  // Any text read past the cut is at most the two bytes of line end appended after the last line,
  // which was read short.
  EXPECT_LE(read.size(), cut + 2);
  // Reading stops with the position exactly at the cut.
  EXPECT_EQ(reader.GetPos(), cut);
}

// The whole-file reader holds its own copy: a cut after opening changes nothing.
TEST_F(FileReader64, WholeFileReaderKeepsItsBytesWhenTheFileIsCut) {
  Store(200000);
  TFileReader reader(name.c_str());
  // The file is cut to nothing after the reader opened it, yet its size and bytes stay those of
  // the original file.
  ASSERT_EQ(truncate(name.c_str(), 0), 0);
  ASSERT_EQ(reader.Size(), 200000u);
  EXPECT_EQ(std::string(reader.View(), reader.Size()), bytes);
}

}  // namespace
