#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/FileReader64.h"
#include "tests/core/FileTestFolder.h"

namespace {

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
  EXPECT_EQ(reader.WindowStart(), 2097152u);
  EXPECT_EQ(reader.WindowSize(), 902848u);
}

TEST_F(FileReader64, ReadsEveryRangeThroughMovingWindows) {
  Store(300000);
  TFileReader64 reader(name.c_str(), 0);
  for (const Range r : {Range{0, 1}, Range{65500, 100}, Range{10, 200000}, Range{299999, 1}, Range{131072, 0},
                        Range{0, 300000}, Range{65536, 65536}}) {
    const char* got = reader.Get(r.pos, r.len);
    ASSERT_NE(got, nullptr) << r.pos << "+" << r.len;
    EXPECT_EQ(std::memcmp(got, bytes.data() + r.pos, r.len), 0) << r.pos << "+" << r.len;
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
  EXPECT_EQ(reader.Get(0, 0), nullptr);
  EXPECT_EQ(reader.WindowSize(), 0u);
}

TEST_F(FileReader64, CannotOpenAMissingFileOrAFolder) {
  for (const std::string& name : {folder / "missing.bin", folder.Path()}) {
    EXPECT_EQ(ThrownText([&] { TFileReader64 reader(name.c_str(), 1000000); }), "can't open file") << name;
  }
}

}  // namespace
