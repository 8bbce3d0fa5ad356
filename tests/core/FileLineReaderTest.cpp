// The line readers over the whole mapped file and over the sliding window
// read lines by the same rules; every case runs on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/TextFileReader.h"
#include "core/TextFileReader64.h"
#include "tests/core/FileTestFolder.h"

namespace {

using Lines = std::vector<std::string>;

// The sliding reader with the smallest window unit (65,536 bytes), so that a
// small file already spans several windows.
struct SmallWindowReader : TTextFileReader64 {
  explicit SmallWindowReader(const char* name) : TTextFileReader64(name, 0) {}
};

// Each case writes lines.txt afresh into a folder of its own, then reads it through Reader either
// in pieces of bounded size or as whole lines of any length.
template <class Reader>
class LineReader : public ::testing::Test {
 protected:
  std::string Store(const std::string& bytes) {
    const std::string name = FFolder / "lines.txt";
    WriteBytes(name, bytes);
    return name;
  }
  // Every line of the file in pieces of at most max bytes.
  Lines Pieces(const std::string& bytes, uint32_t max) {
    Reader reader(Store(bytes).c_str());
    // The buffer holds max bytes plus one more, and each piece is taken from it as a C string, so
    // the reader must end each piece with a terminator within that room.
    std::vector<char> buf(max + 1, '#');
    Lines lines;
    while (reader.ReadLine(buf.data(), max)) lines.emplace_back(buf.data());
    return lines;
  }
  Lines Whole(const std::string& bytes) {
    Reader reader(Store(bytes).c_str());
    Lines lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    return lines;
  }

  TTestFolder FFolder;
};

using Readers = ::testing::Types<TTextFileReader, TTextFileReader64, SmallWindowReader>;
TYPED_TEST_SUITE(LineReader, Readers);

struct Case {
  const char* bytes;
  Lines lines;
};

TYPED_TEST(LineReader, EndsLinesAtLfCrAndTheirPairs) {
  // Each of LF, CR, CR LF and LF CR ends one line, but a repeated character starts a new end:
  // "a\n\rb" gives two lines, "a\r\rb" gives three with an empty one between. A final line end
  // adds no empty line, so "a\n\n" gives "a" and "", and an empty file gives none.
  const Case cases[] = {
      {"ab\r\nc\n\nd", {"ab", "c", "", "d"}},
      {"a\n\rb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"a\r\n\r\nb\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\r\r", {"", ""}},
      {"last", {"last"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(this->Pieces(c.bytes, 100), c.lines) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(this->Whole(c.bytes), c.lines) << testing::PrintToString(std::string(c.bytes));
  }
}

TYPED_TEST(LineReader, CutsLongLinesIntoPiecesOfMaxBytes) {
  // A line of exactly max bytes comes out whole, and its line end then yields an empty piece of
  // its own.
  EXPECT_EQ(this->Pieces("abcd\r\nx", 4), (Lines{"abcd", "", "x"}));
  // Ten bytes in pieces of 4 come out as 4, 4 and 2, and the line end follows only the last piece.
  EXPECT_EQ(this->Pieces("abcdefghij\nk", 4), (Lines{"abcd", "efgh", "ij", "k"}));
  // A max of 0 reads nothing at all rather than endless empty pieces.
  EXPECT_EQ(this->Pieces("abc", 0), Lines{});
}

TYPED_TEST(LineReader, ReadsLinesOfAnyLengthWhole) {
  // 300,000 bytes is more than four 65,536-byte units, so the small-window reader must carry one
  // line across several windows.
  const std::string longLine(300000, 'L');
  EXPECT_EQ(this->Whole(longLine + "\r\nshort\n" + longLine), (Lines{longLine, "short", longLine}));
}

// The line end falls on the boundary of the first 65,536-byte window unit.
TYPED_TEST(LineReader, KeepsALineEndSplitAcrossWindowsTogether) {
  // 65,535 bytes put the first character of the line end at offset 65,535, the last byte of the
  // first unit, and the second at 65,536.
  const std::string first(65535, 'x');
  const struct {
    const char* end;
    Lines after;
  } ends[] = {{"\r\n", {"y"}}, {"\n\r", {"y"}}, {"\r\r", {"", "y"}}, {"\n\n", {"", "y"}}};
  for (const auto& e : ends) {
    const std::string bytes = first + e.end + "y";
    Lines expected{first};
    expected.insert(expected.end(), e.after.begin(), e.after.end());
    EXPECT_EQ(this->Whole(bytes), expected) << testing::PrintToString(std::string(e.end));

    // In pieces of 2048, the 65,535 'x' make 31 full pieces (63,488 bytes) and one of 2047. A
    // piece shorter than max ends at the line end, so unlike a full piece no empty piece follows
    // it.
    Lines pieces(31, std::string(2048, 'x'));
    pieces.push_back(std::string(2047, 'x'));
    pieces.insert(pieces.end(), e.after.begin(), e.after.end());
    EXPECT_EQ(this->Pieces(bytes, 2048), pieces) << testing::PrintToString(std::string(e.end));
  }
}

TYPED_TEST(LineReader, RefusesANullBuffer) {
  TypeParam reader(this->Store("line\n").c_str());
  // A null buffer is refused without consuming anything: the next whole-line read still gets the
  // first line.
  EXPECT_FALSE(reader.ReadLine(nullptr, 10));
  std::string line;
  EXPECT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "line");
}

TEST(TextFileReader64, SetsPositionsInsideTheFileOnly) {
  TTestFolder folder;
  const std::string name = folder / "pos.txt";
  WriteBytes(name, "one\ntwo\n");
  TTextFileReader64 reader(name.c_str());
  // Position 8 equals the file's length and is refused, leaving the position at 0.
  EXPECT_FALSE(reader.SetPos(8));
  EXPECT_EQ(reader.GetPos(), 0u);
  ASSERT_TRUE(reader.SetPos(4));
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "two");
  // After "two" the position is past its line end, at the file's end.
  EXPECT_EQ(reader.GetPos(), 8u);
  // Position 7 is the final LF, so reading from there gives one empty line and then nothing.
  ASSERT_TRUE(reader.SetPos(7));
  EXPECT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(reader.ReadLine(line));
}

}  // namespace
