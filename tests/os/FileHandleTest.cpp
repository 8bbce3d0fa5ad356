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
    bool read, create, openOrCreate;
  } cases[] = {
      {writable, true, false, true},
      {locked, true, false, false},
      {folder.Path(), false, false, false},
      {fifo, false, false, false},
      {missing, false, true, true},
  };
  for (const auto& c : cases) {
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
