// The files under the mapped-file classes: one owner of an open file
// descriptor, opened in one of the three ways those classes need, and the
// removal of a file by name. Every descriptor is opened close-on-exec.
//
// Share modes and a read-only attribute do not exist here, so a file is only
// handed out for writing when it is a regular file with a write permission bit
// (checked explicitly: as root, open(2) would grant any file). A file opened for
// reading must be a regular file too. Failures answer an empty handle or false;
// nothing here throws.
#pragma once

#include <cstdint>
#include <utility>

namespace os {

// Offsets and sizes of files are signed 64-bit values underneath.
inline constexpr uint64_t kMaxFileSize = INT64_MAX;

class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // An existing regular file, for reading.
  static FileHandle OpenRead(const char* name);
  // A new empty file for reading and writing; fails when the name exists.
  static FileHandle CreateNew(const char* name);
  // An existing writable regular file, or a new empty one, for reading and writing.
  static FileHandle OpenOrCreate(const char* name);
  // An existing writable regular file for reading and writing; never creates one.
  static FileHandle OpenReadWrite(const char* name);

  explicit operator bool() const { return FDescriptor >= 0; }
  int Descriptor() const { return FDescriptor; }
  // Hands the descriptor over to the caller, leaving this handle empty.
  int Release() { return std::exchange(FDescriptor, -1); }

  // The file's length in bytes.
  bool Size(uint64_t& size) const;
  // Cuts or extends (with zeros) the file to exactly size bytes.
  bool SetEnd(uint64_t size) const;
  // Extends the file to size bytes with every block reserved, so that later
  // writes through a mapped view cannot meet a full disk; never shrinks it.
  bool Grow(uint64_t size) const;
  // Reserves the blocks of length bytes at offset, filling the holes of a
  // sparse file and extending a shorter one, so that no later write through a
  // mapped view of the range can meet a full disk. A range without holes is
  // left alone (a reservation would still touch the file's times); false when
  // the disk cannot hold the range.
  bool Reserve(uint64_t offset, uint64_t length) const;

  // Reads exactly length bytes at offset, repeating short reads; false when
  // the file ends first or the system reports an error.
  bool ReadAt(uint64_t offset, void* data, uint64_t length) const;
  // Writes exactly length bytes at offset, repeating short writes; false on
  // the first error (a full disk, a file-size limit).
  bool WriteAt(uint64_t offset, const void* data, uint64_t length) const;

 private:
  explicit FileHandle(int descriptor) : FDescriptor(descriptor) {}
  static FileHandle Open(const char* name, int flags, bool needsWriteBit);
  template <class Byte, class Transfer>
  bool TransferAll(uint64_t offset, Byte* bytes, uint64_t length, Transfer transfer) const;

  int FDescriptor = -1;
};

// Removes the file of that name. Refuses (false) a missing name, a folder and
// a regular file without any write permission bit, the stand-in for a
// read-only file.
bool DeleteFile(const char* name);

}  // namespace os
