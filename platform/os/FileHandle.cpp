#include "platform/os/FileHandle.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/os/SymbolicLinks.h"
#include "platform/os/Uninterrupted.h"

namespace os {

namespace {

bool HasWriteBit(const struct stat& status) { return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

// Repeats a positioned read or write until length bytes are moved; false when
// the system reports an error or moves nothing (a read past the end).
template <class Byte, class Transfer>
bool FileHandle::TransferAll(uint64_t offset, Byte* bytes, uint64_t length, Transfer transfer) const {
  if (FDescriptor < 0 || offset > kMaxFileSize || length > kMaxFileSize - offset) return false;
  while (length > 0) {
    const ssize_t done = transfer(FDescriptor, bytes, length, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    offset += static_cast<uint64_t>(done);
    length -= static_cast<uint64_t>(done);
  }
  return true;
}

FileHandle::FileHandle(FileHandle&& other) noexcept : FDescriptor(std::exchange(other.FDescriptor, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (FDescriptor >= 0) ::close(FDescriptor);
    FDescriptor = std::exchange(other.FDescriptor, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (FDescriptor >= 0) ::close(FDescriptor);
}

// O_NONBLOCK keeps a FIFO under the name from blocking the open; it is
// refused below, and regular files ignore the flag. A file just created is
// writable through its descriptor whatever the umask left of its mode bits.
// What O_CREAT with O_EXCL and O_NOFOLLOW opens is a regular file this call
// made: it is not looked at, so that nothing can fail once it is made and
// leave it behind.
FileHandle FileHandle::Open(const char* name, int flags, mode_t mode) {
  if (!name) return FileHandle();
  const int descriptor = OpenAt(AT_FDCWD, name, flags | O_NONBLOCK | O_NOCTTY, mode);
  FileHandle file(descriptor);
  if (!file || (flags & O_EXCL)) return file;
  struct stat status;
  if (Uninterrupted([&] { return ::fstat(descriptor, &status); }) != 0 || !S_ISREG(status.st_mode)) {
    return FileHandle();
  }
  return file;
}

FileHandle FileHandle::OpenExisting(const char* name, int flags, FinalName& where, bool inPlace) {
  FileHandle file = OpenFinal(name, flags, where);
  struct stat status;
  if (!file) return file;
  // A status that cannot be read keeps its error (an I/O error is no
  // refusal of the file).
  if (Uninterrupted([&] { return ::fstat(file.Descriptor(), &status); }) != 0) return FileHandle();
  if (!HasWriteBit(status) || (inPlace && where.shared && status.st_nlink > 1)) {
    errno = EACCES;
    return FileHandle();
  }
  return file;
}

FileHandle FileHandle::OpenRead(const char* name) { return Open(name, O_RDONLY); }

FileHandle FileHandle::CreateNew(const char* name) { return Open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW); }

// A name that was free when looked at and taken before the file could be
// made there is looked at again, a bounded number of times.
FileHandle FileHandle::OpenOrCreate(const char* name) {
  constexpr int kTries = 8;
  for (int tries = 0; tries < kTries; ++tries) {
    FinalName final;
    FileHandle file = OpenExisting(name, O_RDWR, final, true);
    if (file || errno != ENOENT || !final.folder || final.throughLink) return file;
    file = CreateIn(final.folder, final.leaf, 0666);
    if (file || errno != EEXIST) return file;
  }
  errno = EAGAIN;
  return FileHandle();
}

FileHandle FileHandle::OpenReadWrite(const char* name) {
  FinalName final;
  return OpenExisting(name, O_RDWR, final, true);
}

FileHandle FileHandle::OpenToReplace(const char* name, int flags, FinalName& where) {
  return OpenExisting(name, flags, where, false);
}

FileHandle FileHandle::OpenFolder(const char* name) {
  return FileHandle(name ? OpenAt(AT_FDCWD, name, O_PATH | O_DIRECTORY) : -1);
}

FileHandle FileHandle::CreateIn(const FileHandle& folder, const std::string& name, mode_t mode) {
  return FileHandle(
      OpenAt(folder.FDescriptor, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode));
}

// Without O_EXCL, so that LinkAs can name the file later.
FileHandle FileHandle::CreateNameless(const FileHandle& folder, mode_t mode) {
  return FileHandle(OpenAt(folder.FDescriptor, ".", O_RDWR | O_TMPFILE, mode));
}

// The system lets AT_EMPTY_PATH link a descriptor only for a process that may
// search every folder (CAP_DAC_READ_SEARCH) or, on newer kernels, that opened
// it itself; the descriptor's entry under /proc serves every other process.
bool FileHandle::LinkAs(const FileHandle& folder, const std::string& name) const {
  if (FDescriptor < 0 || !folder) return false;
  if (Uninterrupted([&] { return ::linkat(FDescriptor, "", folder.FDescriptor, name.c_str(), AT_EMPTY_PATH); }) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", FDescriptor);
  return Uninterrupted([&] {
           return ::linkat(AT_FDCWD, self, folder.FDescriptor, name.c_str(), AT_SYMLINK_FOLLOW);
         }) == 0;
}

bool FileHandle::LockAlone() const {
  return FDescriptor >= 0 && Uninterrupted([this] { return ::flock(FDescriptor, LOCK_EX | LOCK_NB); }) == 0;
}

FileHandle FileHandle::Duplicate() const {
  return FileHandle(FDescriptor >= 0 ? ::fcntl(FDescriptor, F_DUPFD_CLOEXEC, 0) : -1);
}

bool FileHandle::Flush() const {
  return FDescriptor >= 0 && Uninterrupted([this] { return ::fsync(FDescriptor); }) == 0;
}

// A close that the system interrupted has released the descriptor all the
// same, so it is never repeated, and it reported no error.
bool FileHandle::Close() {
  const int descriptor = Release();
  return descriptor >= 0 && (::close(descriptor) == 0 || errno == EINTR);
}

bool FileHandle::Size(uint64_t& size) const {
  struct stat status;
  if (FDescriptor < 0 || Uninterrupted([&] { return ::fstat(FDescriptor, &status); }) != 0) return false;
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

bool FileHandle::MayExtendTo(uint64_t end) const {
  uint64_t size;
  if (WithinFileSizeLimit(end) || (Size(size) && end <= size)) return true;
  errno = EFBIG;
  return false;
}

bool FileHandle::SetEnd(uint64_t size) const {
  if (FDescriptor < 0 || size > kMaxFileSize || !MayExtendTo(size)) return false;
  return Uninterrupted([&] { return ::ftruncate(FDescriptor, static_cast<off_t>(size)); }) == 0;
}

bool FileHandle::Grow(uint64_t size) const {
  uint64_t current;
  if (!Size(current) || size > kMaxFileSize) return false;
  return size <= current || Reserve(current, size - current);
}

bool FileHandle::Reserve(uint64_t offset, uint64_t length) const {
  if (FDescriptor < 0 || offset > kMaxFileSize || length > kMaxFileSize - offset) return false;
  if (length == 0) return true;
  if (!MayExtendTo(offset + length)) return false;
  // The end of the file counts as a hole, so a range past it is reserved too.
  // The blocks before the first hole are there already: the reservation
  // starts at it, which also spares a file open for writing only the reads
  // that the C library makes where the file system cannot reserve blocks.
  const off_t hole = ::lseek(FDescriptor, static_cast<off_t>(offset), SEEK_HOLE);
  if (hole >= 0 && static_cast<uint64_t>(hole) >= offset + length) return true;
  const uint64_t start = hole >= 0 ? static_cast<uint64_t>(hole) : offset;
  int result;
  do {
    result = ::posix_fallocate(FDescriptor, static_cast<off_t>(start), static_cast<off_t>(offset + length - start));
  } while (result == EINTR);
  // posix_fallocate answers its error instead of setting errno.
  if (result != 0) errno = result;
  return result == 0;
}

bool FileHandle::ReserveKeepingSize(uint64_t offset, uint64_t length) const {
  if (FDescriptor < 0 || offset > kMaxFileSize || length > kMaxFileSize - offset) return false;
  if (length == 0) return true;
  // The system does not ask the file-size limit for blocks past the end;
  // the writes that follow would meet it.
  if (!WithinFileSizeLimit(offset + length)) {
    errno = EFBIG;
    return false;
  }
  return Uninterrupted([&] {
           return ::fallocate(FDescriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
         }) == 0;
}

bool FileHandle::ReadAt(uint64_t offset, void* data, uint64_t length) const {
  return TransferAll(offset, static_cast<char*>(data), length, ::pread);
}

bool FileHandle::WriteAt(uint64_t offset, const void* data, uint64_t length) const {
  // The system refuses a write that reaches past the limit also over bytes
  // the file holds already.
  if (offset <= kMaxFileSize && length <= kMaxFileSize - offset && !WithinFileSizeLimit(offset + length)) {
    errno = EFBIG;
    return false;
  }
  return TransferAll(offset, static_cast<const char*>(data), length, ::pwrite);
}

bool WithinFileSizeLimit(uint64_t end) {
  rlimit limit;
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || end <= limit.rlim_cur;
}

bool DeleteFile(const char* name) {
  struct stat status;
  if (!name || Uninterrupted([&] { return ::lstat(name, &status); }) != 0 || S_ISDIR(status.st_mode)) return false;
  if (S_ISREG(status.st_mode) && !HasWriteBit(status)) return false;
  return Uninterrupted([&] { return ::unlink(name); }) == 0;
}

bool Holds(const FileHandle& file, const struct stat& judged) {
  struct stat status;
  return Uninterrupted([&] { return ::fstat(file.Descriptor(), &status); }) == 0 && status.st_dev == judged.st_dev &&
         status.st_ino == judged.st_ino;
}

bool RemoveMade(const FileHandle& folder, const std::string& name, const FileHandle& file) {
  constexpr int kTries = 4;
  struct stat made;
  struct stat named;
  if (!folder || !file || Uninterrupted([&] { return ::fstat(file.Descriptor(), &made); }) != 0) return false;
  for (int tries = 0; tries < kTries; ++tries) {
    if (Uninterrupted([&] { return ::fstatat(folder.Descriptor(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW); }) != 0) {
      if (errno == ENOENT) return true;
      continue;
    }
    if (named.st_dev != made.st_dev || named.st_ino != made.st_ino) return true;
    if (Uninterrupted([&] { return ::unlinkat(folder.Descriptor(), name.c_str(), 0); }) == 0 || errno == ENOENT) {
      return true;
    }
  }
  return false;
}

// The folder is opened anew for reading through its held descriptor: fsync
// needs a descriptor that is no O_PATH one.
bool FlushFolder(const FileHandle& folder, const FileHandle& onItsDisk) {
  if (!folder) return false;
  const FileHandle opened(OpenAt(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY));
  if (!opened) {
    return errno == EACCES && onItsDisk && Uninterrupted([&] { return ::syncfs(onItsDisk.Descriptor()); }) == 0;
  }
  return Uninterrupted([&opened] { return ::fsync(opened.Descriptor()); }) == 0 || errno == EINVAL;
}

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return Uninterrupted([=] { return ::openat(folder, name, flags | O_CLOEXEC, mode); });
}

}  // namespace os
