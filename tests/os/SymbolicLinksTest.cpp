// OpenFinal follows a chain of symbolic links as the system would, also
// where the system's own rules for sticky folders are off: a link that a
// third user planted in a sticky folder others may write is refused, and so
// is another user's file in such a folder. It opens only a regular file,
// the very one it looked at (a FIFO swapped in is never opened), relative to
// its folder, and tells where a name that leads to nothing would be made.
#include "platform/os/SymbolicLinks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/PlantedLinks.h"
#include "tests/core/WithoutProc.h"

namespace {

// Whether the handle holds the file at path.
bool Holds(const os::FileHandle& file, const std::string& path) {
  struct stat held, named;
  return file && ::fstat(file.Descriptor(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the name for writing: true when it opened the file at expected.
bool OpensAt(const std::string& name, const std::string& expected) {
  os::FinalName final;
  return Holds(os::OpenFinal(name.c_str(), O_WRONLY, final), expected);
}

TEST(SymbolicLinks, LinksInStickyFoldersAreFollowedOnlyWhereTheSystemWould) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  for (const TLinkCase& c : EveryLinkCase()) {
    const TPlantedLink planted(c, "victim");
    const TChildAnswer answer = AnswerInChild(CallerOf(c), [&] {
      os::FinalName final;
      const os::FileHandle file = os::OpenFinal(planted.Link().c_str(), O_WRONLY, final);
      if (!file) return errno != EACCES || final.folder;
      return Holds(file, planted.Victim()) && final.throughLink && final.leaf == "victim";
    });
    EXPECT_EQ(answer, Followed(c) ? TChildAnswer::True : TChildAnswer::False) << ::testing::PrintToString(c);
  }
}

// The rule holds for every link of a chain, wherever it stands in it.
TEST(SymbolicLinks, APlantedLinkAnywhereInAChainIsRefused) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a link of another user needs root to make it";
  TTestFolder folder;
  const std::string shared = folder / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteBytes(folder / "file", "file");
  std::filesystem::create_symlink(folder / "shared/planted", folder / "mine");
  std::filesystem::create_symlink(folder / "file", shared + "/planted");
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), kThirdUser, kThirdUser), 0);
  EXPECT_FALSE(OpensAt(folder / "mine", folder / "file"));
  EXPECT_EQ(errno, EACCES);
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), 0, 0), 0);
  EXPECT_TRUE(OpensAt(folder / "mine", folder / "file"));
}

// A relative link given by a bare name counts from the current folder, whose
// owner and bits the rule then looks at.
TEST(SymbolicLinks, ABareNameLooksAtTheCurrentFolder) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a link of another user needs root to make it";
  TTestFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
  WriteBytes(folder / "file", "file");
  std::filesystem::create_symlink("file", folder / "planted");
  ASSERT_EQ(::lchown((folder / "planted").c_str(), kThirdUser, kThirdUser), 0);
  const TCurrentFolder current(folder.Path());
  EXPECT_FALSE(OpensAt("planted", folder / "file"));
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  EXPECT_TRUE(OpensAt("planted", folder / "file"));
}

// A chain that ends at nothing tells the folder and name where it ends, a
// relative link counting from its own folder; anything else that fails
// holds no folder.
TEST(SymbolicLinks, TellsWhereAChainEndsAtNothing) {
  TTestFolder folder;
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  std::filesystem::create_symlink("../b/made", folder / "a/hop");
  std::filesystem::create_symlink("a/hop", folder / "start");
  os::FinalName final;
  EXPECT_FALSE(os::OpenFinal((folder / "start").c_str(), O_WRONLY, final));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_TRUE(final.folder);
  EXPECT_EQ(final.leaf, "made");
  EXPECT_TRUE(final.throughLink);
  const int made = ::openat(final.folder.Descriptor(), final.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(made, 0);
  ::close(made);
  EXPECT_TRUE(std::filesystem::exists(folder / "b/made"));
  EXPECT_FALSE(os::OpenFinal((folder / "plain").c_str(), O_WRONLY, final));
  EXPECT_TRUE(final.folder);
  EXPECT_FALSE(final.throughLink);
  EXPECT_EQ(final.leaf, "plain");
  EXPECT_FALSE(os::OpenFinal((folder / "no/such/plain").c_str(), O_WRONLY, final));
  EXPECT_FALSE(final.folder);
}

// A folder, a FIFO (opened without blocking: it is judged before), a loop
// and a name ending in '/' are refused.
TEST(SymbolicLinks, OpensOnlyARegularFile) {
  TTestFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink("loop2", folder / "loop1");
  std::filesystem::create_symlink("loop1", folder / "loop2");
  std::filesystem::create_symlink("fifo", folder / "to fifo");
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {folder / "fifo", EINVAL}, {folder / "to fifo", EINVAL}, {folder / "dir", EISDIR},
      {folder / "dir/", EISDIR}, {folder / "loop1", ELOOP},
  };
  for (const auto& c : cases) {
    os::FinalName final;
    EXPECT_FALSE(os::OpenFinal(c.name.c_str(), O_RDWR, final)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    EXPECT_FALSE(final.folder) << c.name;
  }
}

// Another user's file is opened only where it belongs to the folder's owner
// or no sticky folder others may write holds it; the caller's own file
// everywhere. final.shared tells a sticky folder that others may write.
TEST(SymbolicLinks, AnotherUsersFileInAStickyFolderIsOpenedOnlyWhereTheSystemWould) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  for (const TFileCase& c : EveryFileCase()) {
    const TSharedFolder folder(c);
    const std::string theirs = folder.Path() + "/theirs";
    const std::string mine = folder.Path() + "/mine";
    folder.Plant(theirs, "theirs");
    WriteBytes(mine, "mine");
    ASSERT_EQ(::chown(mine.c_str(), c.unprivileged ? kUnprivilegedUser : 0, kUnprivilegedGroup), 0);
    const TChildAnswer answer = AnswerInChild(CallerOf(c), [&] {
      const bool shared = c.folder != TFileFolder::Plain;
      os::FinalName final;
      const os::FileHandle own = os::OpenFinal(mine.c_str(), O_WRONLY, final);
      if (!Holds(own, mine) || final.shared != shared) return false;
      const os::FileHandle other = os::OpenFinal(theirs.c_str(), O_WRONLY, final);
      if (!Written(c)) return !other && errno == EACCES && !final.folder;
      return Holds(other, theirs) && final.shared == shared;
    });
    EXPECT_EQ(answer, TChildAnswer::True) << ::testing::PrintToString(c);
    EXPECT_EQ(ReadBytes(theirs), "theirs");
  }
}

// The openat(2) calls of the calling thread other than for lookups (O_PATH)
// stop until the listener answers them: the stop is the moment between the
// look at a name and the open of the file. The listener's descriptor, -1
// where no such filter can be installed.
int StopOpensOfThisThread() {
  const uint32_t flags = offsetof(seccomp_data, args) + 2 * sizeof(uint64_t);  // low half, little-endian
  sock_filter program[] = {
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, arch)},
      {BPF_JMP | BPF_JEQ | BPF_K, 1, 0, AUDIT_ARCH_X86_64},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
      {BPF_JMP | BPF_JEQ | BPF_K, 0, 3, SYS_openat},
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, flags},
      {BPF_JMP | BPF_JSET | BPF_K, 1, 0, O_PATH},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_USER_NOTIF},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
  };
  const sock_fprog filter = {static_cast<unsigned short>(std::size(program)), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

// What an open of the name answered when swap ran in the moment between
// the look at it and the open; how the open ended.
struct TSwappedOpen {
  bool stopped = false;  // the open stopped there, and swap ran
  bool opened = false;
  struct stat status = {};
  int error = 0;
};

// Opens the name for writing on a thread whose opens stop as
// StopOpensOfThisThread tells, and runs swap at the first stop.
template <class Swap>
TSwappedOpen OpenWithSwapBeforeTheOpen(const std::string& name, Swap swap) {
  TSwappedOpen result;
  std::promise<int> listening;
  std::future<int> listened = listening.get_future();
  std::atomic<bool> done = false;
  std::thread opener([&] {
    const int listener = StopOpensOfThisThread();
    listening.set_value(listener);
    if (listener >= 0) {
      os::FinalName final;
      const os::FileHandle file = os::OpenFinal(name.c_str(), O_WRONLY, final);
      result.error = errno;
      result.opened = file && ::fstat(file.Descriptor(), &result.status) == 0;
    }
    done = true;
  });
  const os::FileHandle listener(listened.get());
  while (listener && !done) {
    pollfd ready = {listener.Descriptor(), POLLIN, 0};
    if (::poll(&ready, 1, 10) <= 0 || !(ready.revents & POLLIN)) continue;
    seccomp_notif stop = {};
    if (::ioctl(listener.Descriptor(), SECCOMP_IOCTL_NOTIF_RECV, &stop) != 0) continue;
    if (!result.stopped) swap();
    result.stopped = true;
    seccomp_notif_resp go = {};
    go.id = stop.id;
    go.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ::ioctl(listener.Descriptor(), SECCOMP_IOCTL_NOTIF_SEND, &go);
  }
  opener.join();
  return result;
}

// A regular file at "name" and a FIFO with a reader, so that an open of it
// for writing would succeed, which a watch tells: its close after writing.
class TFifoSwap {
 public:
  TFifoSwap() {
    WriteBytes(Name(), "file");
    FInode = InodeOf(Name());
    EXPECT_EQ(::mkfifo(Fifo().c_str(), 0666), 0);
    FReader = os::FileHandle(::open(Fifo().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    FWatch = os::FileHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    EXPECT_TRUE(FReader && FWatch);
    EXPECT_GE(::inotify_add_watch(FWatch.Descriptor(), Fifo().c_str(), IN_CLOSE_WRITE), 0);
  }

  std::string Name() const { return FFolder / "name"; }
  std::string Fifo() const { return FFolder / "fifo"; }
  ino_t FileInode() const { return FInode; }

  // Puts the FIFO in the file's place, in one step.
  void Swap() const {
    const std::string swapped = FFolder / "swapped";
    EXPECT_EQ(::link(Fifo().c_str(), swapped.c_str()), 0);
    EXPECT_EQ(::rename(swapped.c_str(), Name().c_str()), 0);
  }

  bool FifoOpenedForWriting() const {
    alignas(inotify_event) char events[4096];
    return ::read(FWatch.Descriptor(), events, sizeof events) > 0;
  }

 private:
  TTestFolder FFolder;
  os::FileHandle FReader;
  os::FileHandle FWatch;
  ino_t FInode = 0;
};

// A FIFO swapped in between the look at the name and the open is never
// opened: the open reopens the file looked at, which it answers.
TEST(SymbolicLinks, AFifoSwappedInAfterTheLookIsNeverOpened) {
  const TFifoSwap fifo;
  const TChildAnswer answer = AnswerInChild({}, [&] {
    const TSwappedOpen open = OpenWithSwapBeforeTheOpen(fifo.Name(), [&] { fifo.Swap(); });
    if (!open.stopped) ::_exit(child_process::kNoFilter);
    return open.opened && open.status.st_ino == fifo.FileInode() && !fifo.FifoOpenedForWriting();
  });
  if (answer == TChildAnswer::NotSetUp) GTEST_SKIP() << "no seccomp filter can stop an open here";
  EXPECT_EQ(answer, TChildAnswer::True);
}

// Where /proc is missing, the name is opened again: the FIFO swapped in may
// open for a moment, but it is not what was looked at, so the name is looked
// at again and refused as a FIFO.
TEST(SymbolicLinks, WithoutProcAFileSwappedInAfterTheLookIsLookedAtAgain) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a mount namespace of its own needs root";
  const TFifoSwap fifo;
  const TChildAnswer answer = AnswerInChild({}, [&] {
    if (!HideProc()) ::_exit(child_process::kNoUser);
    if (!OpensAt(fifo.Name(), fifo.Name())) return false;
    const TSwappedOpen open = OpenWithSwapBeforeTheOpen(fifo.Name(), [&] { fifo.Swap(); });
    if (!open.stopped) ::_exit(child_process::kNoFilter);
    return !open.opened && open.error == EINVAL;
  });
  if (answer == TChildAnswer::NotSetUp) GTEST_SKIP() << "no mount namespace without /proc, or no seccomp filter";
  EXPECT_EQ(answer, TChildAnswer::True);
}

}  // namespace
