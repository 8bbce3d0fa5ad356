/*
 * Checks the file map: a file mapped for reading and writing, with a logical size (Size) inside a
 * capacity that the file's length follows while it is mapped. A new or empty file gets no view
 * until it grows, growth rounds the capacity up in steps of Step, and Fit shrinks capacity and
 * file to the logical size. When the map goes, the file is cut to the logical size. The
 * open-existing mode and a caller's handle map a file as it stands. HeldAt tells whether a name is
 * the mapped file itself, and opening for writing reserves the blocks of a sparse file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/FileMap.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FullDisk.h"
#include "tests/core/SmallDisk.h"

namespace {

// The step in which a growing map's capacity, and the file's length with it, rises: 1 MiB.
constexpr uint32_t Step = 1048576;

class FileMap : public ::testing::Test {
 protected:
  TTestFolder folder;
  const std::string name = folder / "map.bin";
};

TEST_F(FileMap, LeavesANewEmptyFileUnmappedUntilItGrows) {
  {
    TFileMap map(name.c_str(), 0);
    EXPECT_EQ(map.View(), nullptr);
    EXPECT_EQ(map.Size(), 0u);
    map.SetSize(10);
    EXPECT_EQ(map.Capacity(), Step);
    EXPECT_EQ(map.Size(), 10u);
    ASSERT_NE(map.View(), nullptr);
    // While mapped, the file is as long as the capacity, not the logical size; it is cut to 10
    // bytes only when the map goes, as the read after the block shows.
    EXPECT_EQ(FileLength(name), Step);
    std::memcpy(map.View(), "0123456789", 10);
  }
  EXPECT_EQ(ReadBytes(name), "0123456789");
}

TEST_F(FileMap, StartsANewFileAtItsInitialSize) {
  {
    TFileMap map(name.c_str(), 20);
    EXPECT_EQ(map.Size(), 20u);
    EXPECT_EQ(map.Capacity(), Step);
  }
  // The 20 bytes of a new file start as zeros.
  EXPECT_EQ(ReadBytes(name), std::string(20, '\0'));
}

TEST_F(FileMap, MapsAnExistingFileWholeAndCutsItToTheLogicalSize) {
  const std::string bytes(5000, 'e');
  WriteBytes(name, bytes);
  {
    TFileMap map(name.c_str(), 0);
    // An existing file's capacity is its own length, not rounded up to Step.
    EXPECT_EQ(map.Capacity(), 5000u);
    EXPECT_EQ(map.Size(), 5000u);
    EXPECT_EQ(std::string(map.View(), 5000), bytes);
    map.SetSize(4000);
    EXPECT_EQ(map.Capacity(), 5000u);
  }
  EXPECT_EQ(ReadBytes(name), bytes.substr(0, 4000));
}

TEST_F(FileMap, GrowsAnExistingFileKeepingItsBytes) {
  WriteBytes(name, std::string(5000, 'g'));
  {
    TFileMap map(name.c_str(), 0);
    map.SetSize(6000);
    // Growth past the capacity rounds up to whole steps here: 6000 bytes gives one Step, Step + 1
    // gives two.
    EXPECT_EQ(map.Capacity(), Step);
    EXPECT_EQ(FileLength(name), Step);
    std::memcpy(map.View() + 5000, std::string(1000, 'h').data(), 1000);
    map.SetSize(Step + 1);
    EXPECT_EQ(map.Capacity(), 2 * Step);
    map.SetSize(6000);
    // Fit brings capacity and file length down to the logical size, keeping both the old bytes and
    // the ones written through the view.
    map.Fit();
    EXPECT_EQ(map.Capacity(), 6000u);
    EXPECT_EQ(FileLength(name), 6000u);
    EXPECT_EQ(std::string(map.View(), 6000), std::string(5000, 'g') + std::string(1000, 'h'));
  }
  EXPECT_EQ(FileLength(name), 6000u);
}

TEST_F(FileMap, CannotMapALogicalSizeOfZeroOrBeyondFourGibibytes) {
  {
    TFileMap map(name.c_str(), 10);
    // A logical size of UINT32_MAX cannot be mapped; the throw leaves the size and the view as
    // they were.
    EXPECT_EQ(ThrownText([&] { map.SetSize(UINT32_MAX); }), "can't map file");
    EXPECT_EQ(map.Size(), 10u);
    ASSERT_NE(map.View(), nullptr);
    map.SetSize(0);
    // Fit on a logical size of zero throws and leaves no view, and the file still ends at length
    // zero when the map goes.
    EXPECT_EQ(ThrownText([&] { map.Fit(); }), "can't map file");
    EXPECT_EQ(map.View(), nullptr);
  }
  EXPECT_EQ(FileLength(name), 0u);
}

TEST_F(FileMap, CannotOpenAFolderAnUnwritableFileOrFourGibibytes) {
  const std::string locked = folder / "locked.bin";
  WriteBytes(locked, "keep");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string big = folder / "big.bin";
  WriteBytes(big, "");
  // truncate makes the file 4 GiB (2^32 bytes) long without writing it.
  ASSERT_EQ(truncate(big.c_str(), 4294967296), 0);
  // A folder, a read-only file, a 4 GiB file and a file in a missing folder are each refused;
  // afterwards the read-only file keeps its bytes and the big one its length.
  for (const std::string& path : {folder.Path(), locked, big, folder / "missing/new.bin"}) {
    EXPECT_EQ(ThrownText([&] { TFileMap map(path.c_str(), 0); }), "can't open file") << path;
  }
  EXPECT_EQ(ReadBytes(locked), "keep");
  EXPECT_EQ(FileLength(big), 4294967296u);
}

TEST_F(FileMap, OpenExistingMapsAFileWholeAndLeavesItsLengthAndTimesAlone) {
  WriteBytes(name, "tile bytes");
  struct stat before;
  ASSERT_EQ(stat(name.c_str(), &before), 0);
  {
    // TExisting maps the file as it stands, its size and capacity both equal to its length.
    TFileMap map(name.c_str(), TFileMap::TExisting{});
    EXPECT_EQ(map.Size(), 10u);
    EXPECT_EQ(map.Capacity(), 10u);
    EXPECT_EQ(std::string(map.View(), 10), "tile bytes");
  }
  struct stat after;
  ASSERT_EQ(stat(name.c_str(), &after), 0);
  // The modification time is unchanged to the nanosecond, so mapping and unmapping without a write
  // left the file untouched.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadBytes(name), "tile bytes");
}

TEST_F(FileMap, OpenExistingNeverCreatesAFileAndLeavesAnEmptyOneUnmapped) {
  // A missing file is refused, and the refused open makes no file.
  EXPECT_EQ(ThrownText([&] { TFileMap map(name.c_str(), TFileMap::TExisting{}); }), "can't open file");
  EXPECT_FALSE(std::filesystem::exists(name));
  WriteBytes(name, "");
  TFileMap map(name.c_str(), TFileMap::TExisting{});
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_EQ(map.View(), nullptr);
}

// A file the caller opened maps as the open-existing mode maps it; no file
// opened refuses.
TEST_F(FileMap, MapsAFileTheCallerOpenedWhole) {
  WriteBytes(name, "tile bytes");
  {
    // Bytes written through the view of a map made from the caller's handle reach the file.
    TFileMap map(os::FileHandle::OpenReadWrite(name.c_str()));
    EXPECT_EQ(map.Size(), 10u);
    EXPECT_EQ(std::string(map.View(), 10), "tile bytes");
    map.View()[0] = 'T';
    EXPECT_TRUE(map.HeldAt(name.c_str()));
  }
  EXPECT_EQ(ReadBytes(name), "Tile bytes");
  // An empty handle is refused with the same text as a failed open.
  EXPECT_EQ(ThrownText([] { TFileMap map{os::FileHandle()}; }), "can't open file");
}

TEST_F(FileMap, IsHeldAtItsOwnNameOnlyNotThroughALinkOrAnotherFile) {
  WriteBytes(name, "x");
  const std::string link = folder / "link.bin";
  const std::string other = folder / "other.bin";
  ASSERT_EQ(symlink(name.c_str(), link.c_str()), 0);
  WriteBytes(other, "x");
  TFileMap map(name.c_str(), TFileMap::TExisting{});
  EXPECT_TRUE(map.HeldAt(name.c_str()));
  // HeldAt is true only for a name that is itself the mapped file: a symbolic link to it, another
  // file with the same bytes and a missing name all answer false.
  EXPECT_FALSE(map.HeldAt(link.c_str()));
  EXPECT_FALSE(map.HeldAt(other.c_str()));
  EXPECT_FALSE(map.HeldAt((folder / "missing.bin").c_str()));
  TFileMap throughLink(link.c_str(), TFileMap::TExisting{});
  // A map opened through a link is held at the name of the file the link leads to, not at the
  // link.
  EXPECT_TRUE(throughLink.HeldAt(name.c_str()));
  EXPECT_FALSE(throughLink.HeldAt(link.c_str()));
}

TEST_F(FileMap, OpeningASparseFileForWritingReservesItsBlocks) {
  WriteBytes(name, "");
  ASSERT_EQ(truncate(name.c_str(), 300000), 0);
  struct stat before;
  ASSERT_EQ(stat(name.c_str(), &before), 0);
  // st_blocks counts 512-byte units, so fewer than 300,000 bytes' worth means the file has holes.
  ASSERT_LT(before.st_blocks * 512, 300000) << "the folder's file system keeps no sparse files";
  for (const bool existing : {true, false}) {
    if (existing) {
      TFileMap map(name.c_str(), TFileMap::TExisting{});
      EXPECT_EQ(map.Size(), 300000u);
    } else {
      TFileMap map(name.c_str(), 0);
      EXPECT_EQ(map.Size(), 300000u);
    }
    struct stat after;
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    // Each open mode leaves the file with blocks for all its bytes and with its length unchanged.
    EXPECT_GE(after.st_blocks * 512, 300000) << existing;
    EXPECT_EQ(FileLength(name), 300000u);
  }
}

// Without the reservation the open would succeed and the first write into a
// hole would kill the process.
TEST_F(FileMap, ASparseFileOnAFullDiskIsRefusedAtOpenWithoutASignal) {
  TSmallDisk disk(TRoomEnd::FullDisk, 256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk can be mounted here";
  const std::string sparse = disk / "sparse.bin";
  WriteBytes(sparse, "head");
  ASSERT_EQ(truncate(sparse.c_str(), 1000000), 0);
  // Filling the 256 KiB disk leaves no block for the sparse file's holes.
  FillDisk(disk / "filler");
  // Both open modes must throw the open failure, inside a child process that must end cleanly.
  EXPECT_TRUE(RunsCleanlyInAChild([&] {
    return ThrownText([&] { TFileMap map(sparse.c_str(), TFileMap::TExisting{}); }) == "can't open file" &&
           ThrownText([&] { TFileMap map(sparse.c_str(), 0); }) == "can't open file";
  }));
  // The refused opens leave the length and the first bytes, "head" and then a zero from the hole,
  // as they were.
  EXPECT_EQ(FileLength(sparse), 1000000u);
  EXPECT_EQ(ReadBytes(sparse).substr(0, 5), std::string("head\0", 5));
}

}  // namespace
