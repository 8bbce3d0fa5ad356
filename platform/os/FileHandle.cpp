#include "platform/os/FileHandle.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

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
FileHandle FileHandle::Open(const char* name, int flags, bool needsWriteBit, mode_t mode) {
  if (!name) return FileHandle();
  int descriptor;
  do {
    descriptor = ::open(name, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
  } while (descriptor < 0 && errno == EINTR);
  FileHandle file(descriptor);
  if (!file) return file;
  struct stat status;
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || (needsWriteBit && !HasWriteBit(status))) {
    return FileHandle();
  }
  return file;
}

FileHandle FileHandle::OpenRead(const char* name) { return Open(name, O_RDONLY, false); }

FileHandle FileHandle::CreateNew(const char* name) { return Open(name, O_RDWR | O_CREAT | O_EXCL, false); }

// Created first, so that a file made here is writable whatever the umask, as
// CreateNew makes it; only a file that was there already needs a write bit.
FileHandle FileHandle::OpenOrCreate(const char* name) {
  FileHandle created = CreateNew(name);
  if (created || errno != EEXIST) return created;
  return Open(name, O_RDWR, true);
}

FileHandle FileHandle::OpenReadWrite(const char* name) { return Open(name, O_RDWR, true); }

FileHandle FileHandle::OpenWrite(const char* name) { return Open(name, O_WRONLY, true); }

FileHandle FileHandle::CreatePrivate(const char* name) {
  return Open(name, O_RDWR | O_CREAT | O_EXCL, false, S_IRUSR | S_IWUSR);
}

// Without O_EXCL, so that LinkAs can name the file later.
FileHandle FileHandle::CreateNameless(const char* folder, mode_t mode) {
  return Open(folder, O_RDWR | O_TMPFILE, false, mode);
}

// The system lets AT_EMPTY_PATH link a descriptor only for a process that may
// search every folder (CAP_DAC_READ_SEARCH) or, on newer kernels, that opened
// it itself; the descriptor's entry under /proc serves every other process.
bool FileHandle::LinkAs(const char* name) const {
  if (FDescriptor < 0 || !name) return false;
  if (::linkat(FDescriptor, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", FDescriptor);
  return ::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
}

bool FileHandle::Flush() const { return FDescriptor >= 0 && ::fsync(FDescriptor) == 0; }

// A close that the system interrupted has released the descriptor all the
// same, so it is never repeated.
bool FileHandle::Close() {
  const int descriptor = Release();
  return descriptor >= 0 && ::close(descriptor) == 0;
}

bool FileHandle::Size(uint64_t& size) const {
  struct stat status;
  if (FDescriptor < 0 || ::fstat(FDescriptor, &status) != 0) return false;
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
  int result;
  do {
    result = ::ftruncate(FDescriptor, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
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
  int result;
  do {
    result = ::fallocate(FDescriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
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
  if (!name || ::lstat(name, &status) != 0 || S_ISDIR(status.st_mode)) return false;
  if (S_ISREG(status.st_mode) && !HasWriteBit(status)) return false;
  return ::unlink(name) == 0;
}

bool FlushFolder(const char* folder, const FileHandle& onItsDisk) {
  if (!folder) return false;
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return errno == EACCES && onItsDisk && ::syncfs(onItsDisk.Descriptor()) == 0;
  const bool flushed = ::fsync(descriptor) == 0 || errno == EINVAL;
  ::close(descriptor);
  return flushed;
}

}  // namespace os
