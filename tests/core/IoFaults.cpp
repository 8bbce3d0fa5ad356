/*
 * Interposes the C library's file calls so that a test can strike the Nth call of chosen kinds
 * made on files under one folder. A struck call can fail with an errno, move only part of its
 * bytes, or have the process killed. Arm stores the plan and resets the counts. From then on, each
 * interposed call asks Strike whether it is armed, of a watched kind and aimed under the folder;
 * Strike counts the call and says what happens to it. Answer and Move apply that outcome, or else
 * forward the call to the next definition found through dlsym. ShareCounts moves the counters into
 * a shared mapping so that a forked child's counts can be read by its parent.
 */
#include "tests/core/IoFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace io_faults {

namespace {

// calls counts the watched calls since Arm, starting at 1, and reached records that call number
// gNth was met. Both are atomic, as interposed calls may come from any thread.
struct TCounts {
  std::atomic<uint64_t> calls{0};
  std::atomic<bool> reached{false};
};

TCounts gOwnCounts;
// Points at this process's own counts until ShareCounts repoints it at shared memory.
TCounts* gCounts = &gOwnCounts;

// The plan; written by Arm only while unarmed.
std::atomic<bool> gArmed{false};
// A bit mask of call kinds such as kOpen and kWrite; Strike ignores any kind whose bit is clear.
unsigned gKinds = 0;
// The number of the call to strike. Numbering starts at 1, so with 0 no call matches: only
// FailFromThenOn strikes then, on every watched call, and reached stays false.
uint64_t gNth = 0;
TFaultAction gAction = TFaultAction::Fail;
int gError = EIO;
// The bytes a halved read or write moves; 0, or a value not below the count, means half the count.
uint64_t gCut = 0;
// The folder with every link resolved, as the system names open files.
char gFolder[PATH_MAX];
// Stays 0 until Arm, and while it is 0 NamesFolderOrBelow matches nothing.
size_t gFolderLength = 0;

// Pass runs the call unchanged. Fail skips it and sets errno. Half moves part of the bytes.
// HalfThenKill moves part and then raises SIGKILL.
enum class TStrike { Pass, Fail, Half, HalfThenKill };

struct TStrikeAt {
  TStrike what = TStrike::Pass;
  int error = 0;
};

bool NamesFolderOrBelow(const char* path) {
  // The check on the byte after the prefix keeps a folder "/tmp/a" from matching "/tmp/ab".
  return gFolderLength > 0 && strncmp(path, gFolder, gFolderLength) == 0 &&
         (path[gFolderLength] == '/' || path[gFolderLength] == '\0');
}

// What the descriptor names (a deleted file's name ends in " (deleted)");
// false for a descriptor that names no file.
bool DescriptorName(int fd, char (&name)[PATH_MAX]) {
  // AT_FDCWD has no entry under /proc/self/fd, so the current folder comes from getcwd.
  if (fd == AT_FDCWD) return getcwd(name, sizeof name) != nullptr;
  char entry[40];
  snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
  // readlink writes no terminating NUL, so one byte is kept free for it. A result of 0 or -1 means
  // no name.
  const ssize_t length = readlink(entry, name, sizeof name - 1);
  if (length <= 0) return false;
  name[length] = '\0';
  return true;
}

bool DescriptorUnder(int fd) {
  char name[PATH_MAX];
  return fd >= 0 && DescriptorName(fd, name) && NamesFolderOrBelow(name);
}

// A name as the *at calls take it: absolute, or relative to a folder's
// descriptor (AT_FDCWD: the current folder); "" names the descriptor itself.
bool PathUnder(int folder, const char* path) {
  if (!path) return false;
  if (path[0] == '/') return NamesFolderOrBelow(path);
  char name[PATH_MAX];
  if (!DescriptorName(folder, name)) return false;
  if (path[0] == '\0') return NamesFolderOrBelow(name);
  const size_t length = strlen(name);
  // A joined name that would not fit is treated as unwatched rather than cut short.
  if (length + 1 + strlen(path) >= sizeof name) return false;
  name[length] = '/';
  strcpy(name + length + 1, path);
  return NamesFolderOrBelow(name);
}

// Counts the call when it is of a watched kind on a watched file, and tells
// what it meets. Looking at the file keeps errno as it was.
template <class Under>
TStrikeAt Strike(unsigned kind, Under under) {
  // The armed flag and kind mask are checked first, so an unarmed or unwatched call never looks at
  // /proc.
  if (!gArmed.load(std::memory_order_acquire) || (gKinds & kind) == 0) return {};
  // under() may call readlink or getcwd, which can change errno; restoring it keeps the errno the
  // caller had before the call.
  const int saved = errno;
  const bool watched = under();
  errno = saved;
  if (!watched) return {};
  const uint64_t number = ++gCounts->calls;
  if (number < gNth) return {};
  // With gNth 3 and FailFromThenOn, calls 1 and 2 pass, call 3 sets reached and fails, and every
  // later call fails too. Any other action strikes call 3 alone.
  if (number == gNth) {
    gCounts->reached = true;
  } else if (gAction != TFaultAction::FailFromThenOn) {
    return {};
  }
  switch (gAction) {
    case TFaultAction::Kill:
      // The process dies before the call is made, so the call leaves no effect.
      raise(SIGKILL);
      return {};
    case TFaultAction::HalfDone:
      return {TStrike::Half, 0};
    case TFaultAction::CutAndKill:
      // A kind that moves no bytes is killed at once; a read or write is first allowed a partial
      // transfer, and Move kills after it.
      if ((kind & (kRead | kWrite)) == 0) raise(SIGKILL);
      return {TStrike::HalfThenKill, 0};
    case TFaultAction::Interrupt:
      // Interrupt always gives EINTR, whatever error the plan names.
      return {TStrike::Fail, EINTR};
    default:
      return {TStrike::Fail, gError};
  }
}

TStrikeAt StrikeDescriptor(unsigned kind, int fd) {
  return Strike(kind, [fd] { return DescriptorUnder(fd); });
}

TStrikeAt StrikePath(unsigned kind, int folder, const char* path) {
  return Strike(kind, [folder, path] { return PathUnder(folder, path); });
}

TStrikeAt StrikePaths(unsigned kind, int folder, const char* path, int otherFolder, const char* otherPath) {
  return Strike(kind, [=] { return PathUnder(folder, path) || PathUnder(otherFolder, otherPath); });
}

// The call's own answer, unless the strike fails it: then failed, with errno set.
template <class Result, class Call>
Result Answer(TStrikeAt strike, Result failed, Call call) {
  // Half and HalfThenKill still run the call; only Move shortens its count.
  if (strike.what != TStrike::Fail) return call();
  errno = strike.error;
  return failed;
}

// The bytes a read or write moves.
size_t Moved(TStrikeAt strike, size_t count) {
  const bool half = strike.what == TStrike::Half || strike.what == TStrike::HalfThenKill;
  // A count of 0 or 1 cannot be split and moves whole. With a count of 100, gCut 0 gives 50, gCut
  // 30 gives 30, and gCut 200 gives 50.
  if (!half || count <= 1) return count;
  return gCut > 0 && gCut < count ? size_t(gCut) : count / 2;
}

// A read or write that moves the bytes the strike lets it, and is killed
// after when the strike says so.
template <class Call>
ssize_t Move(TStrikeAt strike, size_t count, Call call) {
  const ssize_t moved = Answer<ssize_t>(strike, -1, [&] { return call(Moved(strike, count)); });
  // The kill comes after the real call returns, so the partial bytes have reached the file.
  if (strike.what == TStrike::HalfThenKill) raise(SIGKILL);
  return moved;
}

// The next definition of a C library call after this executable's: the C
// library's, or a sanitizer's that passes it on.
template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT skips this object's own definition; each interposer stores the result in a static,
  // so the lookup happens once.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The mode an open takes after its flags, there only when they make a file.
mode_t ModeAfter(int flags, va_list arguments) {
  // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared. The mode argument is
  // read only when such a flag says the caller passed one.
  const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return makes ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

void Arm(const TFaultPlan& plan) {
  // The plan is unarmed while it is rewritten, and gArmed is set last, so Strike, which loads the
  // flag with acquire, never sees a half-written plan.
  gArmed = false;
  // realpath resolves links so the folder matches the names /proc gives open files; when it fails,
  // the text as given is used.
  if (!realpath(plan.folder.c_str(), gFolder)) {
    snprintf(gFolder, sizeof gFolder, "%s", plan.folder.c_str());
  }
  gFolderLength = strlen(gFolder);
  while (gFolderLength > 1 && gFolder[gFolderLength - 1] == '/') gFolder[--gFolderLength] = '\0';
  gKinds = plan.kinds;
  gNth = plan.nth;
  gAction = plan.action;
  gError = plan.error;
  gCut = plan.cut;
  gCounts->calls = 0;
  gCounts->reached = false;
  gArmed = true;
}

void Disarm() { gArmed = false; }

uint64_t CallsSeen() { return gCounts->calls; }

bool Reached() { return gCounts->reached; }

namespace detail {

void ShareCounts() {
  // The mapping is made only on the first call. MAP_SHARED keeps the counts shared across fork,
  // and a failed mmap falls back to the process's own counts.
  static TCounts* const shared = [] {
    void* page = mmap(nullptr, sizeof(TCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? &gOwnCounts : new (page) TCounts;
  }();
  gCounts = shared;
  gCounts->calls = 0;
  gCounts->reached = false;
}

}  // namespace detail

}  // namespace io_faults

using namespace io_faults;

// The interposed calls. On x86_64 the C library's 64-bit names are the same
// calls as the plain ones, so they are aliases here.
extern "C" {

int openat(int folder, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeAfter(flags, arguments);
  va_end(arguments);
  // The mode is always passed on, as 0 when the flags create no file.
  return Answer(StrikePath(kOpen, folder, path), -1, [&] { return next(folder, path, flags, mode); });
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeAfter(flags, arguments);
  va_end(arguments);
  // open and creat go through openat, so each is counted once as kOpen.
  return openat(AT_FDCWD, path, flags, mode);
}

int creat(const char* path, mode_t mode) { return openat(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

ssize_t read(int fd, void* bytes, size_t count) {
  static const auto next = Next<decltype(&::read)>("read");
  // The real read is asked for the count Moved allows, which may be less than the caller's.
  return Move(StrikeDescriptor(kRead, fd), count, [&](size_t moved) { return next(fd, bytes, moved); });
}

ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
  static const auto next = Next<decltype(&::pread)>("pread");
  return Move(StrikeDescriptor(kRead, fd), count, [&](size_t moved) { return next(fd, bytes, moved, offset); });
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto next = Next<decltype(&::write)>("write");
  return Move(StrikeDescriptor(kWrite, fd), count, [&](size_t moved) { return next(fd, bytes, moved); });
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  static const auto next = Next<decltype(&::pwrite)>("pwrite");
  return Move(StrikeDescriptor(kWrite, fd), count, [&](size_t moved) { return next(fd, bytes, moved, offset); });
}

int fsync(int fd) {
  static const auto next = Next<decltype(&::fsync)>("fsync");
  return Answer(StrikeDescriptor(kSync, fd), -1, [&] { return next(fd); });
}

int fdatasync(int fd) {
  static const auto next = Next<decltype(&::fdatasync)>("fdatasync");
  return Answer(StrikeDescriptor(kSync, fd), -1, [&] { return next(fd); });
}

int syncfs(int fd) noexcept {
  static const auto next = Next<decltype(&::syncfs)>("syncfs");
  return Answer(StrikeDescriptor(kSync, fd), -1, [&] { return next(fd); });
}

int ftruncate(int fd, off_t length) noexcept {
  static const auto next = Next<decltype(&::ftruncate)>("ftruncate");
  return Answer(StrikeDescriptor(kTruncate, fd), -1, [&] { return next(fd, length); });
}

int truncate(const char* path, off_t length) noexcept {
  static const auto next = Next<decltype(&::truncate)>("truncate");
  return Answer(StrikePath(kTruncate, AT_FDCWD, path), -1, [&] { return next(path, length); });
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  static const auto next = Next<decltype(&::fallocate)>("fallocate");
  return Answer(StrikeDescriptor(kAllocate, fd), -1, [&] { return next(fd, mode, offset, length); });
}

// Answers its error rather than setting errno.
int posix_fallocate(int fd, off_t offset, off_t length) {
  static const auto next = Next<decltype(&::posix_fallocate)>("posix_fallocate");
  const TStrikeAt strike = StrikeDescriptor(kAllocate, fd);
  // posix_fallocate returns its error number and leaves errno alone, so a failed strike returns
  // strike.error.
  return strike.what == TStrike::Fail ? strike.error : next(fd, offset, length);
}

int close(int fd) {
  static const auto next = Next<decltype(&::close)>("close");
  // The strike is worked out before the real close, because the descriptor's /proc entry is gone
  // once it is closed. The descriptor is closed even when the strike then reports failure.
  const TStrikeAt strike = StrikeDescriptor(kClose, fd);
  const int closed = next(fd);
  return Answer(strike, -1, [&] { return closed; });
}

int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath, unsigned flags) noexcept {
  static const auto next = Next<decltype(&::renameat2)>("renameat2");
  // A rename is watched when either of its names lies under the folder.
  return Answer(StrikePaths(kRename, oldFolder, oldPath, newFolder, newPath), -1,
                [&] { return next(oldFolder, oldPath, newFolder, newPath, flags); });
}

int renameat(int oldFolder, const char* oldPath, int newFolder, const char* newPath) noexcept {
  static const auto next = Next<decltype(&::renameat)>("renameat");
  return Answer(StrikePaths(kRename, oldFolder, oldPath, newFolder, newPath), -1,
                [&] { return next(oldFolder, oldPath, newFolder, newPath); });
}

int rename(const char* oldPath, const char* newPath) noexcept {
  static const auto next = Next<decltype(&::rename)>("rename");
  return Answer(StrikePaths(kRename, AT_FDCWD, oldPath, AT_FDCWD, newPath), -1,
                [&] { return next(oldPath, newPath); });
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  static const auto next = Next<decltype(&::unlinkat)>("unlinkat");
  return Answer(StrikePath(kUnlink, folder, path), -1, [&] { return next(folder, path, flags); });
}

int unlink(const char* path) noexcept {
  static const auto next = Next<decltype(&::unlink)>("unlink");
  return Answer(StrikePath(kUnlink, AT_FDCWD, path), -1, [&] { return next(path); });
}

int linkat(int oldFolder, const char* oldPath, int newFolder, const char* newPath, int flags) noexcept {
  static const auto next = Next<decltype(&::linkat)>("linkat");
  return Answer(StrikePaths(kLink, oldFolder, oldPath, newFolder, newPath), -1,
                [&] { return next(oldFolder, oldPath, newFolder, newPath, flags); });
}

int link(const char* oldPath, const char* newPath) noexcept {
  static const auto next = Next<decltype(&::link)>("link");
  return Answer(StrikePaths(kLink, AT_FDCWD, oldPath, AT_FDCWD, newPath), -1,
                [&] { return next(oldPath, newPath); });
}

int fstat(int fd, struct stat* status) noexcept {
  static const auto next = Next<decltype(&::fstat)>("fstat");
  return Answer(StrikeDescriptor(kStat, fd), -1, [&] { return next(fd, status); });
}

int fstatat(int folder, const char* path, struct stat* status, int flags) noexcept {
  static const auto next = Next<decltype(&::fstatat)>("fstatat");
  return Answer(StrikePath(kStat, folder, path), -1, [&] { return next(folder, path, status, flags); });
}

int stat(const char* path, struct stat* status) noexcept {
  static const auto next = Next<decltype(&::stat)>("stat");
  return Answer(StrikePath(kStat, AT_FDCWD, path), -1, [&] { return next(path, status); });
}

int lstat(const char* path, struct stat* status) noexcept {
  static const auto next = Next<decltype(&::lstat)>("lstat");
  return Answer(StrikePath(kStat, AT_FDCWD, path), -1, [&] { return next(path, status); });
}

int statx(int folder, const char* path, int flags, unsigned mask, struct statx* status) noexcept {
  static const auto next = Next<decltype(&::statx)>("statx");
  return Answer(StrikePath(kStat, folder, path), -1, [&] { return next(folder, path, flags, mask, status); });
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
  static const auto next = Next<decltype(&::mmap)>("mmap");
  // An anonymous mapping has no file behind it and is never struck; this keeps ShareCounts' own
  // mmap unaffected.
  const TStrikeAt strike = (flags & MAP_ANONYMOUS) != 0 ? TStrikeAt{} : StrikeDescriptor(kMap, fd);
  return Answer(strike, MAP_FAILED, [&] { return next(address, length, protection, flags, fd, offset); });
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  static const auto next = Next<decltype(&::fsetxattr)>("fsetxattr");
  return Answer(StrikeDescriptor(kSetAttribute, fd), -1, [&] { return next(fd, name, value, size, flags); });
}

int fchmod(int fd, mode_t mode) noexcept {
  static const auto next = Next<decltype(&::fchmod)>("fchmod");
  return Answer(StrikeDescriptor(kSetAttribute, fd), -1, [&] { return next(fd, mode); });
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  static const auto next = Next<decltype(&::fchown)>("fchown");
  return Answer(StrikeDescriptor(kSetAttribute, fd), -1, [&] { return next(fd, owner, group); });
}

// Each 64-bit name is the same function as its plain one, so both names share one lookup and one
// count.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
int creat64(const char* path, mode_t mode) __attribute__((alias("creat")));
ssize_t pread64(int fd, void* bytes, size_t count, off_t offset) __attribute__((alias("pread")));
ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) __attribute__((alias("pwrite")));
int ftruncate64(int fd, off_t length) noexcept __attribute__((alias("ftruncate")));
int truncate64(const char* path, off_t length) noexcept __attribute__((alias("truncate")));
int fallocate64(int fd, int mode, off_t offset, off_t length) __attribute__((alias("fallocate")));
int posix_fallocate64(int fd, off_t offset, off_t length) __attribute__((alias("posix_fallocate")));
void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
    __attribute__((alias("mmap")));

}  // extern "C"
