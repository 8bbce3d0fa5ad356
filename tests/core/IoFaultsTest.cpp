/*
 * Tests the fault injector of IoFaults.h from start to finish. Each test arms a plan in a forked
 * child through RunUnderFault and makes real file calls there. It then checks the child's answer,
 * whether call nth was reached, the call count read back from shared memory, and the bytes left on
 * disk. KindCases gives one call for each kind, and ThreeCalls runs that call three times with
 * call 2 struck, so rounds 1 and 3 show that calls which are not struck pass untouched.
 */
#include "tests/core/IoFaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/FileHandle.h"
#include "tests/core/FileTestFolder.h"

namespace {

using io_faults::RunUnderFault;
using io_faults::TFaultAction;
using io_faults::TFaultPlan;
using io_faults::TFaultRun;

// 0 when the call succeeded, else the error it answered.
int ErrorOf(bool succeeded) { return succeeded ? 0 : errno; }

// One call of a kind on a file of the folder: "file" holds 16 bytes and is
// open for reading and writing as fd, opened before the plan was armed.
struct TKindCase {
  const char* name;
  unsigned kind;
  // Answers 0 on success, else the error. The close case answers -1 when its descriptor outlived
  // the close, and -1 matches no expected list.
  std::function<int(const std::string& folder, int fd)> call;
};

// The open in the close and unlink cases, and the unlink in the link case, are outside the plan's
// kinds (only the case's own kind is armed), so they are neither counted nor struck.
std::vector<TKindCase> KindCases() {
  return {
      {"open", io_faults::kOpen,
       [](const std::string& folder, int) {
         const int fd = ::open((folder + "/file").c_str(), O_RDONLY | O_CLOEXEC);
         const int error = ErrorOf(fd >= 0);
         if (fd >= 0) ::close(fd);
         return error;
       }},
      {"read", io_faults::kRead,
       [](const std::string&, int fd) {
         char bytes[4];
         // pread leaves the descriptor's offset alone, so every round reads the same 4 of the 16
         // bytes.
         return ErrorOf(::pread(fd, bytes, 4, 0) == 4);
       }},
      {"write", io_faults::kWrite, [](const std::string&, int fd) { return ErrorOf(::pwrite(fd, "abcd", 4, 0) == 4); }},
      {"sync", io_faults::kSync, [](const std::string&, int fd) { return ErrorOf(::fsync(fd) == 0); }},
      {"folder sync", io_faults::kSync,
       [](const std::string& folder, int) {
         // A descriptor of the folder itself counts as under the folder, so this fsync is counted
         // and struck like a file's.
         const int parent = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         const int error = ErrorOf(::fsync(parent) == 0);
         ::close(parent);
         return error;
       }},
      {"truncate", io_faults::kTruncate, [](const std::string&, int fd) { return ErrorOf(::ftruncate(fd, 16) == 0); }},
      {"allocate", io_faults::kAllocate, [](const std::string&, int fd) { return ::posix_fallocate(fd, 0, 4096); }},
      {"close", io_faults::kClose,
       [](const std::string& folder, int) {
         const int fd = ::open((folder + "/file").c_str(), O_RDONLY | O_CLOEXEC);
         // A fresh descriptor is opened each round. Whether the close succeeded or was struck,
         // fcntl on it must then fail with EBADF.
         const int error = ErrorOf(::close(fd) == 0);
         // A failed close has released the descriptor all the same.
         return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF ? error : -1;
       }},
      {"rename", io_faults::kRename,
       [](const std::string& folder, int) {
         const std::string name = folder + "/file";
         // Renaming the file onto itself changes nothing, so the three rounds leave the folder as
         // it was.
         return ErrorOf(::rename(name.c_str(), name.c_str()) == 0);
       }},
      {"unlink", io_faults::kUnlink,
       [](const std::string& folder, int) {
         // The file is made again each round, so every unlink has something to remove.
         const std::string name = folder + "/gone";
         ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
         return ErrorOf(::unlink(name.c_str()) == 0);
       }},
      {"stat", io_faults::kStat,
       [](const std::string&, int fd) {
         struct stat status;
         return ErrorOf(::fstat(fd, &status) == 0);
       }},
      {"map", io_faults::kMap,
       [](const std::string&, int fd) {
         // Maps the file's whole 16 bytes and unmaps them at once when the map succeeded.
         void* view = ::mmap(nullptr, 16, PROT_READ, MAP_SHARED, fd, 0);
         if (view != MAP_FAILED) ::munmap(view, 16);
         return ErrorOf(view != MAP_FAILED);
       }},
      {"set attribute", io_faults::kSetAttribute,
       [](const std::string&, int fd) { return ErrorOf(::fchmod(fd, 0644) == 0); }},
      {"link", io_faults::kLink,
       [](const std::string& folder, int) {
         const std::string name = folder + "/linked";
         // The link is removed after each round so that the next round's link finds the name free.
         const int error = ErrorOf(::link((folder + "/file").c_str(), name.c_str()) == 0);
         ::unlink(name.c_str());
         return error;
       }},
  };
}

// Makes the case's call three times in a child under the plan (call 2
// struck); answers whether the three answered as expected.
TFaultRun ThreeCalls(const TKindCase& kindCase, const TTestFolder& folder, TFaultAction action, int error,
                     const std::vector<int>& expected) {
  // Rewritten before each run, so every action starts on the same 16-byte file.
  WriteBytes(folder / "file", std::string(16, 'x'));
  const TFaultPlan plan = {.folder = folder.Path(), .kinds = kindCase.kind, .nth = 2, .action = action, .error = error};
  // Opened in the parent before the fork: the child inherits it, and this open is made before Arm,
  // so it is never counted.
  const int fd = ::open((folder / "file").c_str(), O_RDWR | O_CLOEXEC);
  const TFaultRun run = RunUnderFault(plan, [&] {
    std::vector<int> answers;
    for (int round = 0; round < 3; ++round) answers.push_back(kindCase.call(folder.Path(), fd));
    // The child answers true only when all three rounds gave exactly the expected errors.
    return answers == expected;
  });
  ::close(fd);
  return run;
}

TEST(IoFaults, StrikesTheNthCallOfEachKindOnceOrFromThenOn) {
  for (const TKindCase& kindCase : KindCases()) {
    SCOPED_TRACE(kindCase.name);
    TTestFolder folder;
    // Fail strikes only round 2; rounds 1 and 3 pass, and all three are counted.
    const TFaultRun once = ThreeCalls(kindCase, folder, TFaultAction::Fail, ENOSPC, {0, ENOSPC, 0});
    EXPECT_EQ(once.answer, TChildAnswer::True);
    EXPECT_TRUE(once.reached);
    EXPECT_EQ(once.calls, 3u);
    const TFaultRun always = ThreeCalls(kindCase, folder, TFaultAction::FailFromThenOn, EDQUOT, {0, EDQUOT, EDQUOT});
    EXPECT_EQ(always.answer, TChildAnswer::True);
    // Interrupt ignores the plan's error (EIO here), and round 2 answers EINTR.
    const TFaultRun interrupted = ThreeCalls(kindCase, folder, TFaultAction::Interrupt, EIO, {0, EINTR, 0});
    EXPECT_EQ(interrupted.answer, TChildAnswer::True);
  }
}

TEST(IoFaults, HalfDoneMovesHalfTheBytesOfOneReadOrWrite) {
  TTestFolder folder;
  WriteBytes(folder / "file", "0123456789");
  const TFaultPlan plan = {.folder = folder.Path(),
                           .kinds = io_faults::kRead | io_faults::kWrite,
                           .nth = 2,
                           .action = TFaultAction::HalfDone};
  const TFaultRun run = RunUnderFault(plan, [&] {
    const int fd = ::open((folder / "file").c_str(), O_RDWR | O_CLOEXEC);
    char bytes[10];
    // Call 1, the pread, reads all 10 bytes. Call 2, a pwrite, is cut to 5 and writes "abcde" over
    // "01234". Call 3 writes "A" at 9. Call 4, the read, starts at offset 0 because pread and
    // pwrite never moved it. The result is "abcde5678A".
    return ::pread(fd, bytes, 10, 0) == 10 && ::pwrite(fd, "abcdefghij", 10, 0) == 5 &&
           ::pwrite(fd, "ABCDEFGHIJ", 1, 9) == 1 && ::read(fd, bytes, 10) == 10;
  });
  EXPECT_EQ(run.answer, TChildAnswer::True);
  EXPECT_EQ(run.calls, 4u);
  EXPECT_EQ(ReadBytes(folder / "file"), "abcde5678A");
}

// A kill on entry to the second write: the first write is in the file, the
// second never started.
TEST(IoFaults, KillEndsTheProcessOnEntryToTheNthCall) {
  TTestFolder folder;
  WriteBytes(folder / "file", "0123456789");
  const TFaultPlan plan = {.folder = folder.Path(), .kinds = io_faults::kWrite, .nth = 2, .action = TFaultAction::Kill};
  const TFaultRun run = RunUnderFault(plan, [&] {
    const int fd = ::open((folder / "file").c_str(), O_RDWR | O_CLOEXEC);
    // "ab" is in the file before the second pwrite is killed on entry, so "cd" never lands.
    return ::pwrite(fd, "ab", 2, 0) == 2 && ::pwrite(fd, "cd", 2, 2) == 2;
  });
  EXPECT_EQ(run.answer, TChildAnswer::Died);
  EXPECT_TRUE(run.reached);
  EXPECT_EQ(run.calls, 2u);
  EXPECT_EQ(ReadBytes(folder / "file"), "ab23456789");
}

// A kill inside the second write: half of it is in the file, and nothing
// after it runs; a call of another kind is killed on entry.
TEST(IoFaults, CutAndKillEndsTheProcessInsideTheNthWrite) {
  TTestFolder folder;
  WriteBytes(folder / "file", "0123456789");
  const TFaultPlan plan = {
      .folder = folder.Path(), .kinds = io_faults::kWrite, .nth = 2, .action = TFaultAction::CutAndKill};
  const TFaultRun run = RunUnderFault(plan, [&] {
    const int fd = ::open((folder / "file").c_str(), O_RDWR | O_CLOEXEC);
    // The second pwrite of 4 bytes is cut to 2, so "cd" lands at offset 2 before the kill. The
    // third pwrite never runs, so only 2 calls are counted.
    return ::pwrite(fd, "ab", 2, 0) == 2 && ::pwrite(fd, "cdef", 4, 2) == 4 && ::pwrite(fd, "gh", 2, 6) == 2;
  });
  EXPECT_EQ(run.answer, TChildAnswer::Died);
  EXPECT_EQ(run.calls, 2u);
  EXPECT_EQ(ReadBytes(folder / "file"), "abcd456789");

  // On the same file, truncate is killed before it acts, so the file keeps its 10 bytes instead of
  // being cut to 2.
  const TFaultRun truncated = RunUnderFault(
      {.folder = folder.Path(), .kinds = io_faults::kTruncate, .nth = 1, .action = TFaultAction::CutAndKill},
      [&] { return ::truncate((folder / "file").c_str(), 2) == 0; });
  EXPECT_EQ(truncated.answer, TChildAnswer::Died);
  EXPECT_EQ(ReadBytes(folder / "file"), "abcd456789");
}

TEST(IoFaults, LeavesFilesOutsideTheFolderAlone) {
  TTestFolder watched;
  TTestFolder other;
  // This is the default plan: every kind, call 1, Fail. All calls touch only the other folder, so
  // none is counted and none is struck.
  const TFaultRun run = RunUnderFault({.folder = watched.Path()}, [&] {
    const int fd = ::open((other / "file").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 && ::pwrite(fd, "abcd", 4, 0) == 4 && ::fsync(fd) == 0 && ::close(fd) == 0;
  });
  EXPECT_EQ(run.answer, TChildAnswer::True);
  EXPECT_FALSE(run.reached);
  EXPECT_EQ(run.calls, 0u);
}

TEST(IoFaults, CountsFilesOpenedThroughTheFoldersDescriptorAndRelativeNames) {
  TTestFolder folder;
  ASSERT_EQ(::mkdir((folder / "inner").c_str(), 0755), 0);
  const TFaultRun run = RunUnderFault({.folder = folder / "inner", .kinds = io_faults::kOpen | io_faults::kWrite,
                                       .nth = 3, .action = TFaultAction::Fail, .error = EIO},
                                      [&] {
                                        const TCurrentFolder current(folder.Path());
                                        // "inner" is resolved against the current folder and names
                                        // the plan's folder itself (call 1). The openat through
                                        // that descriptor is call 2, and the write is call 3,
                                        // which fails with EIO.
                                        const int parent = ::open("inner", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                                        const int fd = ::openat(parent, "made", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                                        return parent >= 0 && fd >= 0 && ::write(fd, "ab", 2) == -1 && errno == EIO;
                                      });
  EXPECT_EQ(run.answer, TChildAnswer::True);
  EXPECT_EQ(run.calls, 3u);
}

// The library's own file calls meet the faults, and a sweep ends where the
// calls end: a file made, written, flushed and closed makes four calls under
// the folder (open, pwrite, fsync, close), each of which fails it.
TEST(IoFaults, SweepsTheLibrarysCallsUntilTheNthIsNoLongerReached) {
  TTestFolder folder;
  const std::string name = folder / "swept";
  // The unlink runs in the parent before arming, so it is never counted. It clears any file left
  // by the previous run before CreateNew.
  for (uint64_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    ::unlink(name.c_str());
    const TFaultRun run = RunUnderFault({.folder = folder.Path(), .nth = nth}, [&] {
      os::FileHandle file = os::FileHandle::CreateNew(name.c_str());
      const bool written = file && file.WriteAt(0, "abcd", 4) && file.Flush();
      // Close is evaluated first, so it runs even when the write or flush failed.
      return file.Close() && written;
    });
    // Only nth 5, one past the four calls, goes unreached. Each earlier nth must have made the run
    // answer false.
    if (!run.reached) {
      EXPECT_EQ(nth, 5u);
      EXPECT_EQ(run.answer, TChildAnswer::True);
      EXPECT_EQ(run.calls, 4u);
      break;
    }
    EXPECT_EQ(run.answer, TChildAnswer::False);
    // Ends the loop if a fifth call turns out to be reached.
    ASSERT_LT(nth, 5u);
  }
}

TEST(IoFaults, TellsHowFarAChildThatDiedHadCome) {
  TTestFolder folder;
  // Call 1, the open, is struck with EIO, and close receives -1, which is no descriptor under the
  // folder. The child then kills itself, and the parent still reads reached and one call from
  // shared memory.
  const TFaultRun run = RunUnderFault({.folder = folder.Path(), .nth = 1}, [&] {
    ::close(::open((folder / "file").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    ::raise(SIGKILL);
    return true;
  });
  EXPECT_EQ(run.answer, TChildAnswer::Died);
  EXPECT_TRUE(run.reached);
  EXPECT_EQ(run.calls, 1u);
}

}  // namespace
