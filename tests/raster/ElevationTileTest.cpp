/*
 * Tests TTawsMap, which maps an elevation tile file holding a header and a square grid of 2-byte
 * little-endian cells, opened for writing by default or for reading with TTawsAccess::Read. Each
 * test writes tile bytes with the TawsBytes helpers into its own folder, opens the tile, reads or
 * stores cells through grid in place, then reads the file back to check the cells, the header and
 * the file's times. Writers store the grid's lowest and highest heights when they are destroyed,
 * and they reserve a sparse tile's blocks at open. Readers leave the file as it was. The failure
 * cases check the thrown text and what is left on disk.
 */
#include "raster/terrain/ElevationTile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FullDisk.h"
#include "tests/core/SmallDisk.h"
#include "tests/raster/TawsFiles.h"

namespace {

// path is declared after folder so that it is built from it, since members are initialised in
// declaration order.
class ElevationTile : public ::testing::Test {
 protected:
  TTestFolder folder;
  const std::string path = folder / "E010N51.taws";
};

// The file's bytes and its modification time are as before.
void ExpectUnchanged(const std::string& path, const std::string& bytes, const struct stat& before) {
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadBytes(path), bytes);
  // Comparing the modification time as well catches a write that put back the very same bytes.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A 3 x 3 tile whose cell at row r, column c holds 10r + c, with a header that describes the file.
std::string SoundTile() {
  return TawsBytes(3, [](int r, int c) { return 10 * r + c; }, 0, 22);
}

TEST_F(ElevationTile, OpensASoundTileAndReadsItsCellsInPlace) {
  const std::string bytes = SoundTile();
  WriteFileBytes(path, bytes);
  {
    TTawsMap tile(path.c_str());
    EXPECT_EQ(tile.dimension, 3);
    EXPECT_EQ(tile.path, path);
    // Byte offset 2 * 7 is cell 7 in row-major order, row 2 column 1, which holds 10 * 2 + 1 = 21.
    EXPECT_EQ(LoadLE<int16_t>(tile.grid + 2 * 7), 21);
    // Cell 8 (row 2, column 2) is stored in the mapping. No explicit write call follows; the value
    // reaches the file through the map.
    StoreLE(tile.grid + 2 * 8, int16_t(-40));
  }
  // The file is read only after the scope has destroyed the tile, so the stored range is in the
  // header. -40 is now the lowest cell, and 21 is the highest because the former 22 was
  // overwritten.
  const std::string after = ReadBytes(path);
  EXPECT_EQ(TawsCell(after, 3, 2, 2), -40);
  EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, minHeight)), -40);
  EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, maxHeight)), 21);
}

// Two writers of one tile share its cells; each destruction stores the range
// of the file's cells as they are then, so the last covers what both wrote.
TEST_F(ElevationTile, WritersOfOneTileShareItsCellsAndTheLastStoresTheRangeOfBoth) {
  WriteFileBytes(path, SoundTile());
  auto range = [&] {
    const std::string bytes = ReadBytes(path);
    return std::vector<int32_t>{TawsHeaderField(bytes, offsetof(TAWSHEADER, minHeight)),
                                TawsHeaderField(bytes, offsetof(TAWSHEADER, maxHeight))};
  };
  auto first = std::make_unique<TTawsMap>(path.c_str());
  auto second = std::make_unique<TTawsMap>(path.c_str());
  // Both maps see one set of cells, so a store through either one reads back through the other.
  StoreLE(first->grid, int16_t(-40));
  EXPECT_EQ(LoadLE<int16_t>(second->grid), -40);
  StoreLE(second->grid + 2 * 8, int16_t(900));
  EXPECT_EQ(LoadLE<int16_t>(first->grid + 2 * 8), 900);
  // Destroying the first writer stores the range of the cells as they are now: -40 from the first
  // writer and 900 from the second.
  first.reset();
  EXPECT_EQ(range(), (std::vector<int32_t>{-40, 900}));
  // A value written while the second writer stays open is in the cells but not yet in the header.
  StoreLE(second->grid + 2 * 4, int16_t(1000));
  EXPECT_EQ(range(), (std::vector<int32_t>{-40, 900}));
  second.reset();
  EXPECT_EQ(range(), (std::vector<int32_t>{-40, 1000}));
}

// symlink_status checks the path itself, so a dangling link left behind would also fail the check.
TEST_F(ElevationTile, AMissingTileIsNotCreated) {
  EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "Can't open file");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

TEST_F(ElevationTile, AnEmptyTileIsDeletedButNotThroughALink) {
  WriteFileBytes(path, "");
  // An empty regular file is refused and then removed.
  EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "Can't open file");
  EXPECT_FALSE(std::filesystem::exists(path));

  const std::string target = folder / "empty.bin";
  WriteFileBytes(target, "");
  // Through a symlink to an empty file, the same refusal removes neither the link nor its target.
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "Can't open file");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_TRUE(std::filesystem::exists(target));
}

// A read-only file, a directory and a path under a missing folder all throw the lower-case text,
// unlike the missing or empty tile. None of them is changed.
TEST_F(ElevationTile, WhatCannotBeOpenedForWritingIsRefusedUntouched) {
  const std::string locked = folder / "locked.taws";
  WriteFileBytes(locked, SoundTile());
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string emptyFolder = folder / "empty.taws";
  std::filesystem::create_directory(emptyFolder);
  for (const std::string& name : {locked, emptyFolder, folder / "no/such.taws"}) {
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(name.c_str()); }), "can't open file") << name;
  }
  EXPECT_EQ(ReadBytes(locked), SoundTile());
  EXPECT_TRUE(std::filesystem::is_directory(emptyFolder));
}

TEST_F(ElevationTile, RefusesAHeaderThatDoesNotDescribeTheFileAndLeavesItsBytes) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string sound = SoundTile();
  auto withField = [&](std::string bytes, size_t offset, int32_t value) {
    bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
  };
  // length is the sound tile's byte count, so fileSize values one above and one below it both
  // disagree with the file.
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
  // Every case is refused with the same text, and the bytes read back equal those written, so a
  // refusal never rewrites the header.
  for (const Case& c : cases) {
    WriteFileBytes(path, c.bytes);
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str()); }), "wrong file format") << c.what;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
  }
}

// A sparse tile that a writer refuses (another dimension than asked for, a
// header that does not describe the file) is refused before its blocks are
// reserved: its bytes, blocks and times stay. The sound one of the asked
// dimension is taken, its blocks reserved.
TEST_F(ElevationTile, ARefusedSparseTileKeepsItsBlocks) {
  // expected is the dimension asked of the writer, and 0 accepts any dimension. taken says whether
  // the writer accepts the tile.
  struct Case {
    const char* what;
    uint32_t fileSize;
    int32_t expected;
    bool taken;
  };
  // The full size of a 301 tile: its header plus 301 x 301 cells of 2 bytes.
  const uint32_t length = uint32_t(sizeof(TAWSHEADER) + 2 * 301 * 301);
  const std::vector<Case> cases = {
      {"another dimension", length, 101, false},
      {"fileSize one more", length + 1, 0, false},
      {"fileSize one more, the dimension asked", length + 1, 301, false},
      {"the dimension asked", length, 301, true},
      {"any dimension", length, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string head = TawsBytes(301, [](int, int) { return 0; }).substr(0, sizeof(TAWSHEADER));
    std::memcpy(head.data() + offsetof(TAWSHEADER, fileSize), &c.fileSize, sizeof c.fileSize);
    std::filesystem::remove(path);
    // Only the header is written. truncate then extends the file to its full length, leaving the
    // grid as a hole with no blocks.
    WriteFileBytes(path, head);
    ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // If the file system filled the hole, the block counts compared below would prove nothing.
    ASSERT_LT(before.st_blocks * 512, 65536) << "the folder's file system keeps no sparse files";
    const std::string bytes = ReadBytes(path);
    const std::string thrown = ThrownText([&] { TTawsMap tile(path.c_str(), TTawsAccess::Write, c.expected); });
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    if (c.taken) {
      EXPECT_EQ(thrown, "");
      // An accepted tile has blocks for at least its whole length, because the writer reserved
      // them at open.
      EXPECT_GE(after.st_blocks * 512, int64_t(length));
      continue;
    }
    EXPECT_EQ(thrown, "wrong file format");
    // A refused tile keeps its block count, bytes and times. A reader given the same expected
    // dimension refuses it too.
    EXPECT_EQ(after.st_blocks, before.st_blocks);
    ExpectUnchanged(path, bytes, before);
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str(), TTawsAccess::Read, c.expected); }), "wrong file format");
  }
}

TEST_F(ElevationTile, ClosingStoresTheHeightRangeOfTheGrid) {
  struct Case {
    std::vector<int> cells;
    int32_t low, high;
  };
  // All-9999 cells store 9999 for both values. In the second case no cell below 9998 exists and 0,
  // 0 is stored. In the last case 32767 and 9999 are left out, giving -32768 to 7.
  const std::vector<Case> cases = {
      {{9999, 9999, 9999, 9999}, 9999, 9999},
      {{9998, 9999, 10000, 9999}, 0, 0},
      {{-5, 120, 9998, 9999}, -5, 120},
      {{32767, -32768, 7, 9999}, -32768, 7},
  };
  for (const Case& c : cases) {
    // The header starts with values that differ from every expected range, so the checks see what
    // closing stored.
    WriteFileBytes(path, TawsBytes(2, [&](int r, int col) { return c.cells[2 * r + col]; }, 1234, -1234));
    { TTawsMap tile(path.c_str()); }
    const std::string after = ReadBytes(path);
    EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, minHeight)), c.low) << c.cells[0];
    EXPECT_EQ(TawsHeaderField(after, offsetof(TAWSHEADER, maxHeight)), c.high) << c.cells[0];
  }
}

// The tile is opened with the default access and closed without a change. It must keep its bytes
// and its modification time.
TEST_F(ElevationTile, ATileOnlyReadIsLeftExactlyAsItWas) {
  const std::string bytes = SoundTile();
  WriteFileBytes(path, bytes);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  { TTawsMap tile(path.c_str()); }
  ExpectUnchanged(path, bytes, before);
}

TEST_F(ElevationTile, AReaderReadsAReadOnlyTileWholeAndNeverWritesIt) {
  const std::string bytes = TawsBytes(3, [](int r, int c) { return 10 * r + c; }, 1234, -1234);
  WriteFileBytes(path, bytes);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  {
    TTawsMap tile(path.c_str(), TTawsAccess::Read);
    EXPECT_FALSE(tile.Writable());
    EXPECT_EQ(tile.dimension, 3);
    EXPECT_EQ(LoadLE<int16_t>(tile.grid + 2 * 7), 21);
    // Neither a store into a reader's grid nor UpdateMinMax reaches the file, as ExpectUnchanged
    // checks after the scope.
    StoreLE(tile.grid, int16_t(-40));
    tile.UpdateMinMax();
  }
  ExpectUnchanged(path, bytes, before);
}

TEST_F(ElevationTile, AReaderRefusesAsAWriterDoesButRemovesNothing) {
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    const char* text;
  };
  const std::string sound = SoundTile();
  std::string longer = sound;
  // Adding one to the low byte of the little-endian fileSize makes it one more than the file's
  // length.
  longer[offsetof(TAWSHEADER, fileSize)] += 1;
  const std::vector<Case> cases = {
      {"missing", false, "", "Can't open file"},
      {"empty", true, "", "Can't open file"},
      {"fileSize one more", true, longer, "wrong file format"},
      {"139 bytes", true, sound.substr(0, 139), "wrong file format"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (c.present) WriteFileBytes(path, c.bytes);
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(path.c_str(), TTawsAccess::Read); }), c.text) << c.what;
    // A reader creates nothing and removes nothing: the empty file is still there afterwards.
    EXPECT_EQ(std::filesystem::exists(path), c.present) << c.what;
    if (c.present) {
      EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
    }
  }
  // A directory and a path under a missing folder give the lower-case text to readers as well.
  for (const std::string& name : {folder.Path(), folder / "no/such.taws"}) {
    EXPECT_EQ(ThrownText([&] { TTawsMap tile(name.c_str(), TTawsAccess::Read); }), "can't open file") << name;
  }
}

// A writer reserves the tile's blocks at open: a sparse tile on a full disk is
// refused there, cleanly, instead of killing the process at its first write.
TEST_F(ElevationTile, ASparseTileOnAFullDiskIsRefusedToAWriterAndReadByAReader) {
  TSmallDisk disk(TRoomEnd::FullDisk, 256 * 1024);
  // Without a mounted small disk there is no way to fill a file system, so the test is skipped.
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk can be mounted here";
  const std::string sparse = disk / "E010N51.taws";
  const std::string head = TawsBytes(301, [](int, int) { return 0; }).substr(0, sizeof(TAWSHEADER));
  WriteFileBytes(sparse, head);
  // The grid, 2 * 301 * 301 bytes, stays a hole that the filled disk has no room to back.
  ASSERT_EQ(truncate(sparse.c_str(), sizeof(TAWSHEADER) + 2 * 301 * 301), 0);
  FillDisk(disk / "filler");
  // The check runs in a child process, so a fault while touching the mapping fails the expectation
  // instead of ending the test binary.
  EXPECT_TRUE(RunsCleanlyInAChild([&] {
    TTawsMap reader(sparse.c_str(), TTawsAccess::Read);
    // A writer, which cannot reserve blocks, throws. A reader still maps the tile and reads the
    // first cell of the last row, at 2 * 301 * 300, as 0 from the hole.
    return ThrownText([&] { TTawsMap tile(sparse.c_str()); }) == "can't open file" && reader.dimension == 301 &&
           LoadLE<int16_t>(reader.grid + 2 * 301 * 300) == 0;
  }));
  // The header is unchanged after the writer's refused open.
  EXPECT_EQ(ReadBytes(sparse).substr(0, sizeof(TAWSHEADER)), head);
}

}  // namespace
