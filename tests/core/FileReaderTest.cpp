/*
 * Checks the whole-file reader: it gives all of a file's bytes in one view, gives an empty file a
 * null view and no line, and refuses a missing file, a folder and a file of 4 GiB by throwing
 * "can't open file".
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/FileReader.h"
#include "core/TextFileReader.h"
#include "tests/core/FileTestFolder.h"

namespace {

TEST(FileReader, MapsTheWholeFile) {
  TTestFolder folder;
  const std::string name = folder / "whole.bin";
  // The tail "end" differs from the rest, so a view that stops short fails the compare.
  const std::string bytes = std::string(100000, 'w') + "end";
  WriteBytes(name, bytes);
  TFileReader reader(name.c_str());
  ASSERT_EQ(reader.Size(), bytes.size());
  ASSERT_NE(reader.View(), nullptr);
  EXPECT_EQ(std::string(reader.View(), reader.Size()), bytes);
}

TEST(FileReader, GivesAnEmptyFileNoView) {
  TTestFolder folder;
  const std::string name = folder / "empty.bin";
  WriteBytes(name, "");
  // The text reader is used so that the same empty file is also checked to yield no line.
  TTextFileReader reader(name.c_str());
  EXPECT_EQ(reader.Size(), 0u);
  EXPECT_EQ(reader.View(), nullptr);
  std::string line;
  EXPECT_FALSE(reader.ReadLine(line));
}

// Sizes are 32-bit: a file of 4 GiB is refused rather than read cut short.
// The file is sparse, so it costs no disk.
TEST(FileReader, CannotOpenAMissingFileAFolderOrFourGibibytes) {
  TTestFolder folder;
  const std::string big = folder / "big.bin";
  WriteBytes(big, "");
  ASSERT_EQ(truncate(big.c_str(), 4294967296), 0);
  for (const std::string& name : {folder / "missing.bin", folder.Path(), big}) {
    EXPECT_EQ(ThrownText([&] { TFileReader reader(name.c_str()); }), "can't open file") << name;
  }
}

}  // namespace
