/*
 * Checks that a file wrapper opens a regular file in the mode asked, emptying it for "wb" and
 * reporting a successful close. It refuses a folder, a fifo, a missing file and a write to a
 * read-only file by throwing "can't open file".
 */
#include "core/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

// Answers whether opening the file in that mode threw nothing; any throw must carry the open
// failure text.
bool Opens(const std::string& name, const char* mode) {
  // The file is closed again as soon as it has been made.
  const std::string thrown = ThrownText([&] { TFile file(name.c_str(), mode); });
  if (thrown.empty()) return true;
  EXPECT_EQ(thrown, "can't open file");
  return false;
}

TEST(File, WritesCreateOrEmptyAndCloseReportsSuccess) {
  TTestFolder folder;
  const std::string name = folder / "a.txt";
  WriteBytes(name, "old contents");
  // "wb" empties the existing file, so only the new bytes remain after the close.
  TFile file(name.c_str(), "wb");
  std::fputs("new", file.Stream());
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadBytes(name), "new");
}

TEST(File, RefusesWhatIsNoWritableRegularFile) {
  TTestFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string locked = folder / "locked.txt";
  WriteBytes(locked, "keep");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);

  EXPECT_FALSE(Opens(folder.Path(), "rb"));
  EXPECT_FALSE(Opens(folder.Path(), "wb"));
  EXPECT_FALSE(Opens(fifo, "rb"));
  EXPECT_FALSE(Opens(fifo, "wb"));
  EXPECT_FALSE(Opens(locked, "wb"));
  EXPECT_FALSE(Opens(folder / "missing", "rb"));
  // A read-only file still opens for reading, and the write open that was refused left its bytes
  // as they were.
  EXPECT_TRUE(Opens(locked, "rb"));
  EXPECT_EQ(ReadBytes(locked), "keep");
}

}  // namespace
