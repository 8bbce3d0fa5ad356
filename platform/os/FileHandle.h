// The files under the mapped-file classes and the whole-file saves: one owner
// of an open file descriptor, opened in one of the ways those need, the
// removal of a file by name and the flush of a folder. Every descriptor is
// opened close-on-exec.
//
// Share modes and a read-only attribute do not exist here, so a file is only
// handed out for writing when it is a regular file with a write permission bit
// (checked explicitly: as root, open(2) would grant any file). A file opened for
// reading must be a regular file too. Failures answer an empty handle or false;
// nothing here throws.
//
// No call here asks the system for a length or a write past the process's
// file-size limit, which would raise SIGXFSZ and end a process that has not
// ignored it: such a call answers false with errno EFBIG instead.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>

namespace os {

// Offsets and sizes of files are signed 64-bit values underneath.
inline constexpr uint64_t kMaxFileSize = INT64_MAX;

// The permission bits of a mode, which a file made to replace another takes
// over; the set-user-ID, set-group-ID and sticky bits are not among them.
inline constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

struct FinalName;

class FileHandle {
 public:
  FileHandle() = default;
  // Owns the descriptor (-1: none) from now on.
  explicit FileHandle(int descriptor) : FDescriptor(descriptor) {}
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // An existing regular file, for reading; links are followed as the
  // system follows them.
  static FileHandle OpenRead(const char* name);
  // A new empty file for reading and writing; fails when the name exists,
  // a symbolic link included.
  static FileHandle CreateNew(const char* name);

  // The opens of existing files for writing take the name as os::OpenFinal
  // does: links followed by the rule for sticky folders, another user's file
  // in a sticky folder others may write refused, the file opened relative to
  // a descriptor of its folder and judged by fstat of what was opened.
  //
  // The opens for writing in place refuse (EACCES) a file that has other
  // hard links in a sticky folder that others may write: one planted there
  // may lead to a file the caller never meant to write, which would change.
  //
  // An existing writable regular file, or a new empty one, for reading and
  // writing in place; a new one only at the name itself, never at the end of
  // a link that leads nowhere.
  static FileHandle OpenOrCreate(const char* name);
  // An existing writable regular file for reading and writing in place;
  // never creates one.
  static FileHandle OpenReadWrite(const char* name);
  // An existing writable regular file that a new file is to replace, with
  // flags (O_RDWR, or O_WRONLY, which opens a file whose bits let its owner
  // write but not read too), whatever its hard links; neither created nor
  // cut. where gets its folder and name, and whether that folder is shared
  // (see OpenFinal for what it holds on failure).
  static FileHandle OpenToReplace(const char* name, int flags, FinalName& where);

  // A folder held for the calls made in it (O_PATH): no permission on the
  // folder itself is needed to hold it.
  static FileHandle OpenFolder(const char* name);
  // A new empty file named name in the held folder, for reading and
  // writing, made with mode (under the umask or the folder's default access
  // list); fails when the name exists, a symbolic link included.
  static FileHandle CreateIn(const FileHandle& folder, const std::string& name, mode_t mode);
  // A new empty file in the held folder with no name until LinkAs gives it
  // one: no other process can open it by a name, and a crash before the
  // link leaves nothing behind. It gets the mode as open(2) gives it to a
  // new file, narrowed by the umask or by the folder's default access list;
  // by default its owner alone may read or write it. Fails with errno
  // EOPNOTSUPP, EISDIR or EINVAL where the file system or the kernel cannot
  // make such a file, and as a creation fails otherwise (EACCES for a folder
  // that takes no new file).
  static FileHandle CreateNameless(const FileHandle& folder, mode_t mode = S_IRUSR | S_IWUSR);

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

  // Reserves the blocks of length bytes at offset without changing the
  // file's length (a range past the end stays past it), so that later writes
  // there cannot meet a full disk. False with errno EOPNOTSUPP where the file
  // system reserves no blocks so, EFBIG where the range passes the file-size
  // limit, and as the reservation fails otherwise (ENOSPC).
  bool ReserveKeepingSize(uint64_t offset, uint64_t length) const;

  // Gives a file made by CreateNameless the name in the held folder; fails
  // with errno EEXIST when the name is taken, and when the system links no
  // such file.
  bool LinkAs(const FileHandle& folder, const std::string& name) const;
  // Takes the advisory lock of the open file (flock, exclusive) without
  // waiting: it is held while a descriptor of this open file exists, and
  // never blocks another's reads or writes. False with errno EWOULDBLOCK
  // when another open of the file holds it, ENOLCK, EINVAL or EOPNOTSUPP
  // where the file system takes no such lock.
  bool LockAlone() const;
  // A second descriptor of the same open file (sharing its offset and its
  // lock); an empty handle on failure.
  FileHandle Duplicate() const;
  // Flushes the file's bytes and attributes to the disk.
  bool Flush() const;
  // Closes the file and answers whether the system reported no error (some
  // file systems report a failed write only then; an interrupted close is
  // no error); the handle is empty after.
  bool Close();

  // Reads exactly length bytes at offset, repeating short reads; false when
  // the file ends first or the system reports an error.
  bool ReadAt(uint64_t offset, void* data, uint64_t length) const;
  // Writes exactly length bytes at offset, repeating short writes; false on
  // the first error (a full disk, a file-size limit).
  bool WriteAt(uint64_t offset, const void* data, uint64_t length) const;

 private:
  static FileHandle Open(const char* name, int flags, mode_t mode = 0666);
  static FileHandle OpenExisting(const char* name, int flags, FinalName& where, bool inPlace);
  template <class Byte, class Transfer>
  bool TransferAll(uint64_t offset, Byte* bytes, uint64_t length, Transfer transfer) const;
  // Whether the file may be extended to end bytes under the file-size limit
  // (a file already that long needs no extension); sets EFBIG when not.
  bool MayExtendTo(uint64_t end) const;

  int FDescriptor = -1;
};

// Whether a file may reach end bytes under the process's file-size limit. A
// write that reaches past the limit fails wherever it starts, also over bytes
// the file holds already, where no reservation looks. The handle's calls ask
// it themselves; a writer that would first fill a file's holes (a reservation
// inside its length) asks here, so that a refused write changes no block.
bool WithinFileSizeLimit(uint64_t end);

// Removes the file of that name. Refuses (false) a missing name, a folder and
// a regular file without any write permission bit, the stand-in for a
// read-only file.
bool DeleteFile(const char* name);

// Whether the open file is the file of that status (same device and inode);
// false when it cannot be told.
bool Holds(const FileHandle& file, const struct stat& judged);

// Removes the name from the held folder where it still names file, a file
// this process made there and holds open, so that a failed call leaves no
// file it made; a name that another file took meanwhile stays. True when
// the name no longer names file; false when it still does, or when file
// cannot be told apart from what it names.
bool RemoveMade(const FileHandle& folder, const std::string& name, const FileHandle& file);

// openat(2) with O_CLOEXEC, repeated while a signal interrupts it; the
// descriptor, or -1 with errno.
int OpenAt(int folder, const char* name, int flags, mode_t mode = 0);

// Flushes the entries of a held folder (a name a file took by rename or
// link) to the disk. Where the folder cannot be opened for reading (no read permission
// bit), the whole file system under it is flushed instead (syncfs) through
// onItsDisk, an open file of that file system: slower, but the same promise.
// True where the file system keeps nothing of a folder to flush; false where
// neither flush can be made.
bool FlushFolder(const FileHandle& folder, const FileHandle& onItsDisk);

}  // namespace os
