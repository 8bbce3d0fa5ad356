/*
 * Tests TTawsMap, which opens an elevation tile for writing and exposes its dimension, path and a
 * grid of little-endian 16-bit cells that are changed in place. When it goes out of scope, the
 * height range of the grid is stored in the header. Files that are missing, empty, unwritable or
 * whose header does not match the length are refused with a thrown text and left as they were,
 * except that an empty regular file is deleted. A tile that is only read keeps its bytes and
 * modification time.
 */
#include "raster/Tawsmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/TawsFiles.h"

namespace {

class Tawsmap : public ::testing::Test {
 protected:
  TTestFolder folder;
  const std::string path = folder / "E010N51.taws";
};

std::string SoundTile() {
  // Cell (r, c) holds 10r + c, so cells run from 0 to 22, which matches the stored range.
  return TawsBytes(3, [](int r, int c) { return 10 * r + c; }, 0, 22);
}

TEST_F(Tawsmap, OpensASoundTileAndReadsItsCellsInPlace) {
  const std::string bytes = SoundTile();
  WriteFileBytes(path, bytes);
  {
    TTawsMap tile(path.c_str());
    EXPECT_EQ(tile.dimension, 3);
    EXPECT_EQ(tile.path, path);
    // Cell 7 is row 2, column 1, holding 21.
    EXPECT_EQ(LoadLE<int16_t>(tile.grid + 2 * 7), 21);
    // Overwrites the old maximum 22 at (2, 2), so on close the range becomes -40 to 21.
    StoreLE(tile.grid + 2 * 8, int16_t(-40));
  }
  const std::string after = ReadBytes(path);
  EXPECT_EQ(TawsCell(after, 3, 2, 2), -40);
  EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, minHeight)), -40);
  EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, maxHeight)), 21);
}

TEST_F(Tawsmap, AMissingTileIsNotCreated) {
  // This text has a capital C, unlike the refusal of unwritable paths below.
  EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "Can't open file");
  // symlink_status also counts a dangling link, so no link may be left behind either.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

TEST_F(Tawsmap, AnEmptyTileIsDeletedButNotThroughALink) {
  WriteFileBytes(path, "");
  EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "Can't open file");
  EXPECT_FALSE(std::filesystem::exists(path));

  const std::string target = folder / "empty.bin";
  WriteFileBytes(target, "");
  // Through a link to an empty file, both the link and its target survive the refusal.
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "Can't open file");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(Tawsmap, WhatCannotBeOpenedForWritingIsRefusedUntouched) {
  const std::string locked = folder / "locked.taws";
  WriteFileBytes(locked, SoundTile());
  // Read-only, so opening for writing is refused.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string emptyFolder = folder / "empty.taws";
  std::filesystem::create_directory(emptyFolder);
  for (const std::string& name : {locked, emptyFolder, folder / "no/such.taws"}) {
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(name.c_str()); }), "can't open file") << name;
  }
  EXPECT_EQ(ReadBytes(locked), SoundTile());
  EXPECT_TRUE(std::filesystem::is_directory(emptyFolder));
}

TEST_F(Tawsmap, RefusesAHeaderThatDoesNotDescribeTheFileAndLeavesItsBytes) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string sound = SoundTile();
  // Overwrites the 4-byte field at offset with value, working on a copy.
  auto withField = [&](std::string bytes, size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  const int32_t length = int32_t(sound.size());
  const std::vector<Case> cases = {
      {"fileSize one more", withField(sound, offsetof(TAWSHEADER, fileSize), length + 1)},
      {"fileSize one less", withField(sound, offsetof(TAWSHEADER, fileSize), length - 1)},
      {"139 bytes", sound.substr(0, 139)},
      {"dimension 1", withField(withField(TawsBytes(1, [](int, int) { return 5; }), 124, 1), 36, 142)},
      {"dimension -1201", withField(sound, offsetof(TAWSHEADER, dimension), -1201)},
      {"dimension of another length", withField(sound, offsetof(TAWSHEADER, dimension), 4)},
      {"grid one byte short", withField(sound.substr(0, sound.size() - 1), 36, length - 1)},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.bytes);
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "wrong file format") << c.what;
    // The refused file must still hold exactly the bytes written.
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
  }
}

TEST_F(Tawsmap, ClosingStoresTheHeightRangeOfTheGrid) {
  struct Case {
    std::vector<int> cells;
    int32_t low, high;
  };
  // Values from 9998 up are left out of the range: all 9999 gives 9999 to 9999, while {9998, 9999,
  // 10000, 9999} has no counted cell and gives 0 to 0.
  const std::vector<Case> cases = {
      {{9999, 9999, 9999, 9999}, 9999, 9999},
      {{9998, 9999, 10000, 9999}, 0, 0},
      {{-5, 120, 9998, 9999}, -5, 120},
      {{32767, -32768, 7, 9999}, -32768, 7},
  };
  for (const Case& c : cases) {
    // The header claims 1234 to -1234, so any stored range shows that closing rewrote it.
    WriteFileBytes(path, TawsBytes(2, [&](int r, int col) { return c.cells[2 * r + col]; }, 1234, -1234));
    { TTawsMap tile(path.c_str()); }
    const std::string after = ReadBytes(path);
    EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, minHeight)), c.low) << c.cells[0];
    EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, maxHeight)), c.high) << c.cells[0];
  }
}

TEST_F(Tawsmap, ATileOnlyReadIsLeftExactlyAsItWas) {
  const std::string bytes = SoundTile();
  WriteFileBytes(path, bytes);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  { TTawsMap tile(path.c_str()); }
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadBytes(path), bytes);
  // The stored range 0 to 22 already matches the cells, and even the nanoseconds of the
  // modification time must stay the same, so closing must not write.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

}  // namespace
