/*
 * Tests os::FileHandle and the free functions beside it: which kinds of file each open call
 * accepts, the modes of new and nameless files, linking nameless files, flushing folders,
 * close-on-exec, growing, reserving and size limits, positional reads and writes, deletion and
 * RemoveMade. The fixture fills a fresh test folder with a writable file, a 0444 file, a fifo and
 * a name left missing. Tests that need another user or refused system calls run their body in a
 * child through AnswerInChild, after WhyNoChild says whether such a child can be set up, and skip
 * when it cannot.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/os/FileHandle.h"
#include "platform/os/SymbolicLinks.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/UnprivilegedUser.h"

namespace {

// The file a new one is to replace, opened for writing only.
os::FileHandle OpenWriteOnly(const std::string& name) {
  // OpenToReplace fills in a FinalName, which is thrown away here, because these tests only look
  // at the handle.
  os::FinalName where;
  return os::FileHandle::OpenToReplace(name.c_str(), O_WRONLY, where);
}

class FileHandle : public ::testing::Test {
 protected:
  // The 0444 file is the case that every writing open must refuse, and the fifo is the non-regular
  // case.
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

// Each row gives the expected success of OpenRead, CreateNew, OpenOrCreate and the two writing
// opens. The folder and the fifo are refused by every call. Existing files make CreateNew fail,
// and the missing name only succeeds where a call creates.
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
    EXPECT_EQ(static_cast<bool>(OpenWriteOnly(c.name)), c.readWrite) << c.name;
    // This check comes after each writing open, so that a writing open that created the missing
    // file would be caught at once.
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "OpenReadWrite and OpenToReplace never create";
    EXPECT_EQ(static_cast<bool>(os::FileHandle::OpenRead(c.name.c_str())), c.read) << c.name;
    EXPECT_EQ(static_cast<bool>(os::FileHandle::CreateNew(c.name.c_str())), c.create) << c.name;
    // CreateNew may just have made the missing file. Removing it lets OpenOrCreate create it
    // afresh, and the second unlink leaves it missing for the next row.
    unlink(missing.c_str());
    EXPECT_EQ(static_cast<bool>(os::FileHandle::OpenOrCreate(c.name.c_str())), c.openOrCreate) << c.name;
    unlink(missing.c_str());
  }
  EXPECT_FALSE(os::FileHandle::OpenRead(nullptr));
}

// Under umask 0777, a mode passed to open(2) would become 0. The descriptors must still accept
// writes. The umask is restored before the ASSERTs, so that a failure cannot leave it set for
// later tests.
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

// The folder is made 0755 so that the unprivileged child can reach the file it owns. Only the
// owner write bit 0200 allows the write-only open. Afterwards the file reads "Writable", which
// shows that the one-byte write replaced 'w' and that no open truncated the file.
TEST_F(FileHandle, OpensForWritingOnlyWhatItsOwnerMayWriteAndNeverCutsIt) {
  if (const std::string why = WhyNoChild({.unprivileged = true}); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(chown(writable.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0);
  for (const mode_t bits : {0200, 0400, 0020}) {
    ASSERT_EQ(chmod(writable.c_str(), bits), 0);
    const TChildAnswer answer = AnswerInChild({.unprivileged = true}, [this] {
      const os::FileHandle file = OpenWriteOnly(writable);
      return file && file.WriteAt(0, "W", 1);
    });
    EXPECT_EQ(answer, bits == 0200 ? TChildAnswer::True : TChildAnswer::False) << std::oct << bits;
  }
  EXPECT_EQ(ReadBytesOfAnyFile(writable), "Writable");
}

// With umask 0, the 0600 mode comes from CreateNameless itself. EOPNOTSUPP or EISDIR are taken
// here to mean that the file system makes no nameless files. LinkAs onto an existing name fails
// with EEXIST and leaves that file's bytes unchanged. Close succeeds once, leaves the handle
// false, and fails a second time.
TEST_F(FileHandle, MakesNamelessFilesOnlyItsOwnerMayRead) {
  const mode_t old = umask(0);
  const os::FileHandle held = os::FileHandle::OpenFolder(folder.Path().c_str());
  os::FileHandle nameless = os::FileHandle::CreateNameless(held);
  umask(old);
  struct stat status;
  if (!nameless && (errno == EOPNOTSUPP || errno == EISDIR)) GTEST_SKIP() << "no nameless files here";
  ASSERT_TRUE(nameless);
  ASSERT_EQ(fstat(nameless.Descriptor(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_nlink, 0u);
  EXPECT_TRUE(nameless.WriteAt(0, "nameless", 8));
  EXPECT_FALSE(nameless.LinkAs(held, "writable.bin"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadBytes(writable), "writable");
  const std::string linked = folder / "linked.bin";
  EXPECT_TRUE(nameless.LinkAs(held, "linked.bin"));
  EXPECT_TRUE(nameless.Close());
  EXPECT_FALSE(nameless);
  EXPECT_FALSE(nameless.Close());
  EXPECT_EQ(ReadBytes(linked), "nameless");
  EXPECT_FALSE(os::FileHandle::CreateNameless(os::FileHandle()));
  EXPECT_FALSE(os::FileHandle::OpenFolder(missing.c_str()));
  EXPECT_FALSE(os::FileHandle::OpenFolder(writable.c_str()));
}

// Given a mode, a nameless file gets it as open(2) gives it: under the umask.
TEST_F(FileHandle, MakesANamelessFileWithTheModeAsOpenWould) {
  // A 0666 request gives 0644 under 0022, 0600 under 0077 and 0666 under 0.
  for (const mode_t mask : {0022, 0077, 0}) {
    const mode_t old = umask(mask);
    const os::FileHandle file = os::FileHandle::CreateNameless(os::FileHandle::OpenFolder(folder.Path().c_str()), 0666);
    umask(old);
    if (!file && (errno == EOPNOTSUPP || errno == EISDIR)) GTEST_SKIP() << "no nameless files here";
    ASSERT_TRUE(file);
    struct stat status;
    ASSERT_EQ(fstat(file.Descriptor(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask) << std::oct << mask;
  }
}

// Without the right to link a descriptor directly, the link goes through
// /proc; where the system links nothing, the file keeps no name.
TEST_F(FileHandle, LinksANamelessFileForAnyUser) {
  // The folder is made 0777 so that every child, privileged or not, may create and link in it.
  // Where links are refused, the test expects an empty read for a name that was never linked.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  const struct {
    TChildSetup setup;
    bool links;
  } cases[] = {
      {{.unprivileged = true}, true},
      {{.refused = kRefuseLinksByDescriptor}, true},
      {{.unprivileged = true, .refused = kRefuseLinksByDescriptor}, true},
      {{.refused = kRefuseLinks}, false},
  };
  for (const auto& c : cases) {
    if (const std::string why = WhyNoChild(c.setup); !why.empty()) GTEST_SKIP() << why;
    const std::string linked = folder / "linked.bin";
    const TChildAnswer answer = AnswerInChild(c.setup, [&] {
      const os::FileHandle held = os::FileHandle::OpenFolder(folder.Path().c_str());
      const os::FileHandle file = os::FileHandle::CreateNameless(held);
      return file && file.WriteAt(0, "linked", 6) && file.LinkAs(held, "linked.bin");
    });
    EXPECT_EQ(answer, c.links ? TChildAnswer::True : TChildAnswer::False);
    EXPECT_EQ(ReadBytes(linked), c.links ? "linked" : "");
    // LinkAs refuses a name that already exists, so each row needs linked.bin to be gone first.
    unlink(linked.c_str());
  }
}

// A folder that cannot be read is flushed with its whole file system, through
// a file open on it; without one, nothing can be flushed.
TEST_F(FileHandle, FlushesFoldersOrTheirFileSystem) {
  // The owner's flush succeeds with or without a file on the file system, but not without a folder
  // handle.
  const os::FileHandle onIt = os::FileHandle::OpenRead(writable.c_str());
  ASSERT_TRUE(onIt);
  const os::FileHandle held = os::FileHandle::OpenFolder(folder.Path().c_str());
  EXPECT_TRUE(os::FlushFolder(held, onIt));
  EXPECT_TRUE(os::FlushFolder(held, os::FileHandle()));
  EXPECT_FALSE(os::FlushFolder(os::FileHandle(), onIt));
  if (const std::string why = WhyNoChild({.unprivileged = true}); !why.empty()) GTEST_SKIP() << why;
  const std::string dropBox = folder / "drop-box";
  ASSERT_EQ(mkdir(dropBox.c_str(), 0700), 0);
  // The drop box, at 0300, can be written and entered but not read by its unprivileged owner. The
  // parent folder is opened to 0755 so the child can reach the box.
  const TUnprivilegedFolder theirs(dropBox, 0300);
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  const struct {
    TChildSetup setup;
    bool withFile;
    TChildAnswer answer;
  } cases[] = {
      {{.unprivileged = true}, true, TChildAnswer::True},
      {{.unprivileged = true}, false, TChildAnswer::False},
      {{.unprivileged = true, .refused = kRefuseFileSystemFlushes}, true, TChildAnswer::False},
  };
  // Inside the box, the child's flush succeeds only with a nameless file in it and file system
  // flushes allowed. Without the file, or with file system flushes refused, it fails.
  for (const auto& c : cases) {
    if (const std::string why = WhyNoChild(c.setup); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(AnswerInChild(c.setup,
                            [&] {
                              const os::FileHandle box = os::FileHandle::OpenFolder(dropBox.c_str());
                              const os::FileHandle file = os::FileHandle::CreateNameless(box);
                              const os::FileHandle none;
                              return file && os::FlushFolder(box, c.withFile ? file : none);
                            }),
              c.answer)
        << c.withFile << " " << c.setup.refused;
  }
}

// The descriptor number is kept past the handle's scope. After destruction, fcntl returns -1 for
// it, which shows it was closed. The move assignment to moved must leave a valid handle.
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

// Growing to 1 MiB sets the size and allocates blocks, counted in 512-byte units, to cover it.
// Growing to 100 leaves it at 1 MiB, and sizes beyond kMaxFileSize are refused. SetEnd(3) cuts the
// content to "wri".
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

// Through a handle open for writing only, the holes of a sparse file and the
// range past its end are reserved and the bytes before them stay.
TEST_F(FileHandle, ReservesTheHolesOfAFileOpenForWritingOnly) {
  // SetEnd(1 MiB) leaves a hole after the 8 bytes of "writable". Reserve(0, 2 MiB) must extend the
  // size to 2 MiB and allocate blocks for all of it, through a handle that cannot read.
  const os::FileHandle file = OpenWriteOnly(writable);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file.SetEnd(1 << 20));
  EXPECT_TRUE(file.Reserve(0, 2 << 20));
  struct stat status;
  ASSERT_EQ(fstat(file.Descriptor(), &status), 0);
  EXPECT_EQ(status.st_size, 2 << 20);
  EXPECT_GE(status.st_blocks * 512, 2 << 20);
  EXPECT_EQ(ReadBytes(writable).substr(0, 9), std::string("writable\0", 9));
}

// Writing 4 bytes at offset 10 of the 8-byte file leaves bytes 8 and 9 as zeros. A read that would
// run past the end fails, while an empty read exactly at the end succeeds. Writing at kMaxFileSize
// and writing through a read-only handle are refused.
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

// A length or a write past the file-size limit is refused before the system
// sees it, so that SIGXFSZ at its default ends no process; within the limit,
// and over what a longer file holds already, everything works as before.
TEST_F(FileHandle, NeverPassesTheFileSizeLimit) {
  // The chain stops at its first false, so every refusal, with EFBIG, must come before the allowed
  // calls. The refused ranges end at 4097, 8192, 4196, 4196 and 4097, all past the 4096 limit.
  // Calls that end exactly at the limit, and Reserve over the 12288 bytes that longer already
  // holds, succeed. The two SetEnd(8) calls cut writable back to its own bytes, and big keeps 200
  // zeros before its first 8192 bytes of 'x'.
  constexpr uint64_t kLimit = 4096;
  const std::string longer = folder / "longer.bin";
  WriteBytes(longer, std::string(3 * kLimit, 'x'));
  const auto refused = [](bool answer) { return !answer && errno == EFBIG; };
  const TChildAnswer answer = AnswerInChild({.sizeLimit = kLimit, .limitSignals = true}, [&] {
    const os::FileHandle file = os::FileHandle::OpenReadWrite(writable.c_str());
    const os::FileHandle big = os::FileHandle::OpenReadWrite(longer.c_str());
    const char bytes[200] = {};
    return refused(file.SetEnd(kLimit + 1)) && refused(file.Grow(2 * kLimit)) &&
           refused(file.Reserve(kLimit - 100, 200)) && refused(file.WriteAt(kLimit - 100, bytes, 200)) &&
           refused(big.WriteAt(0, bytes, kLimit + 1)) && file.SetEnd(kLimit) && file.SetEnd(8) &&
           file.WriteAt(kLimit - 200, bytes, 200) && file.SetEnd(8) && big.Reserve(0, 3 * kLimit) &&
           big.SetEnd(2 * kLimit) && big.WriteAt(0, bytes, 200);
  });
  // NotSetUp means the child could not set the limit, so the test skips rather than fails.
  if (answer == TChildAnswer::NotSetUp) GTEST_SKIP() << "no file-size limit can be set";
  EXPECT_EQ(answer, TChildAnswer::True);
  EXPECT_EQ(ReadBytes(writable), "writable");
  EXPECT_EQ(ReadBytes(longer), std::string(200, '\0') + std::string(2 * kLimit - 200, 'x'));
}

// DeleteFile refuses a missing name, a folder, a file without a write bit and null, and removes
// only the writable file.
TEST_F(FileHandle, DeletesOnlyWritableFiles) {
  EXPECT_FALSE(os::DeleteFile(missing.c_str()));
  EXPECT_FALSE(os::DeleteFile(folder.Path().c_str()));
  EXPECT_FALSE(os::DeleteFile(locked.c_str()));
  EXPECT_FALSE(os::DeleteFile(nullptr));
  EXPECT_EQ(ReadBytes(locked), "locked");
  EXPECT_TRUE(os::DeleteFile(writable.c_str()));
  EXPECT_FALSE(os::FileHandle::OpenRead(writable.c_str()));
}

// A file made and then given up goes with its name, a file without a write
// bit too; a name another file took meanwhile keeps that file, and a name
// already gone is no failure.
TEST_F(FileHandle, RemovesAFileItMadeOnlyWhileTheNameIsStillItsOwn) {
  // RemoveMade removes the 0444 file it made, and calling it again once the name is gone still
  // succeeds. For "moved", the file was renamed away and a new file took its name. RemoveMade then
  // succeeds but leaves both files. An empty folder handle fails.
  const os::FileHandle held = os::FileHandle::OpenFolder(folder.Path().c_str());
  ASSERT_TRUE(held);
  const os::FileHandle made = os::FileHandle::CreateIn(held, "made", 0444);
  ASSERT_TRUE(made);
  EXPECT_TRUE(os::RemoveMade(held, "made", made));
  EXPECT_FALSE(std::filesystem::exists(folder / "made"));
  EXPECT_TRUE(os::RemoveMade(held, "made", made));

  const os::FileHandle moved = os::FileHandle::CreateIn(held, "moved", 0666);
  ASSERT_TRUE(moved);
  ASSERT_EQ(::rename((folder / "moved").c_str(), (folder / "away").c_str()), 0);
  WriteBytes(folder / "moved", "another's");
  EXPECT_TRUE(os::RemoveMade(held, "moved", moved));
  EXPECT_EQ(ReadBytes(folder / "moved"), "another's");
  EXPECT_TRUE(std::filesystem::exists(folder / "away"));
  EXPECT_FALSE(os::RemoveMade(os::FileHandle(), "away", moved));
}

}  // namespace
