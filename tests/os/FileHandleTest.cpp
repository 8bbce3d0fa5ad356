#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/os/FileHandle.h"
#include "tests/core/FileTestFolder.h"

namespace {

class FileHandle : public ::testing::Test {
 protected:
  FileHandle() {
    WriteBytes(writable, "writable");
    WriteBytes(locked, "locked");
    chmod(locked.c_str(), 0444);
    mkfifo(fifo.c_str(), 0666);
  }

  TTestFolder folder;
  const std::string writable = folder / "writable.bin";
  const std::string locked = folder / "locked.bin";
  const std::string fifo = folder / "fifo";
  const std::string missing = folder / "missing.bin";
};

TEST_F(FileHandle, OpensOnlyRegularFilesAndWritesOnlyWritableOnes) {
  const struct {
    std::string name;
    bool read, create, openOrCreate, readWrite;
  } cases[] = {
      {writable, true, false, true, true},
      {locked, true, false, false, false},
      {folder.Path(), false, false, false, false},
      {fifo, false, false, false, false},
      {missing, false, true, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(os::FileHandle::OpenReadWrite(c.name.c_str())), c.readWrite) << c.name;
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "OpenReadWrite never creates";
    EXPECT_EQ(static_cast<bool>(os::FileHandle::OpenRead(c.name.c_str())), c.read) << c.name;
    EXPECT_EQ(static_cast<bool>(os::FileHandle::CreateNew(c.name.c_str())), c.create) << c.name;
    unlink(missing.c_str());
    EXPECT_EQ(static_cast<bool>(os::FileHandle::OpenOrCreate(c.name.c_str())), c.openOrCreate) << c.name;
    unlink(missing.c_str());
  }
  EXPECT_FALSE(os::FileHandle::OpenRead(nullptr));
}

TEST_F(FileHandle, CreatesANewFileWritableWhateverTheUmask) {
  const mode_t old = umask(0777);
  const os::FileHandle file = os::FileHandle::CreateNew(missing.c_str());
  const std::string other = folder / "other.bin";
  const os::FileHandle opened = os::FileHandle::OpenOrCreate(other.c_str());
  umask(old);
  ASSERT_TRUE(file);
  EXPECT_EQ(write(file.Descriptor(), "new", 3), 3);
  ASSERT_TRUE(opened);
  EXPECT_EQ(write(opened.Descriptor(), "new", 3), 3);
}

TEST_F(FileHandle, ClosesItsDescriptorOnExecAndOnDestruction) {
  int descriptor;
  {
    const os::FileHandle file = os::FileHandle::OpenRead(writable.c_str());
    descriptor = file.Descriptor();
    EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
    os::FileHandle moved = os::FileHandle::OpenOrCreate(writable.c_str());
    moved = os::FileHandle::OpenOrCreate(missing.c_str());
    EXPECT_TRUE(moved);
  }
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
}

TEST_F(FileHandle, GrowsWithReservedBlocksAndSetsTheEnd) {
  const os::FileHandle file = os::FileHandle::OpenOrCreate(writable.c_str());
  uint64_t size = 0;
  ASSERT_TRUE(file.Grow(1 << 20));
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 1u << 20);
  struct stat status;
  ASSERT_EQ(fstat(file.Descriptor(), &status), 0);
  EXPECT_GE(status.st_blocks * 512, 1 << 20);

  EXPECT_TRUE(file.Grow(100));
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 1u << 20);
  EXPECT_FALSE(file.Grow(os::kMaxFileSize + 1));

  ASSERT_TRUE(file.SetEnd(3));
  EXPECT_EQ(ReadBytes(writable), "wri");
  EXPECT_FALSE(file.SetEnd(os::kMaxFileSize + 1));
}

TEST_F(FileHandle, ReadsAndWritesWholeRangesAtOffsets) {
  const os::FileHandle file = os::FileHandle::OpenReadWrite(writable.c_str());
  ASSERT_TRUE(file);
  EXPECT_TRUE(file.WriteAt(10, "tail", 4));
  char bytes[14] = {};
  EXPECT_TRUE(file.ReadAt(0, bytes, 14));
  EXPECT_EQ(std::string(bytes, 14), std::string("writable\0\0tail", 14));
  EXPECT_FALSE(file.ReadAt(12, bytes, 3)) << "the file ends after 2 of the 3 bytes";
  EXPECT_TRUE(file.ReadAt(14, bytes, 0));
  EXPECT_FALSE(file.WriteAt(os::kMaxFileSize, "x", 1));
  const os::FileHandle readOnly = os::FileHandle::OpenRead(writable.c_str());
  EXPECT_FALSE(readOnly.WriteAt(0, "x", 1));
}

TEST_F(FileHandle, DeletesOnlyWritableFiles) {
  EXPECT_FALSE(os::DeleteFile(missing.c_str()));
  EXPECT_FALSE(os::DeleteFile(folder.Path().c_str()));
  EXPECT_FALSE(os::DeleteFile(locked.c_str()));
  EXPECT_FALSE(os::DeleteFile(nullptr));
  EXPECT_EQ(ReadBytes(locked), "locked");
  EXPECT_TRUE(os::DeleteFile(writable.c_str()));
  EXPECT_FALSE(os::FileHandle::OpenRead(writable.c_str()));
}

}  // namespace
