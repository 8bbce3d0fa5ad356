#include "core/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>

#include "platform/os/ExtendedAttributes.h"
#include "platform/os/Uninterrupted.h"

namespace {

// The names of a target that a temporary takes in turn; then as many with a
// random tail, for a folder crowded with names another user holds.
constexpr int kSlots = 16;
constexpr int kRandomTries = 16;
// Tries to remove a name before it is left.
constexpr int kRemoveTries = 4;

std::string Hex(uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(size_t(digits), '0');
  for (int i = 0; i < digits; ++i) hex[size_t(i)] = kHex[(value >> (4 * (digits - 1 - i))) & 15];
  return hex;
}

// FNV-1a of the target's name: 64 bits, so that two targets of one folder
// share their temporary names only by a chance that does no harm (a
// running call's temporary is locked, whoever looks at it).
uint64_t NameHash(const std::string& leaf) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : leaf) hash = (hash ^ uint8_t(c)) * 0x100000001b3u;
  return hash;
}

// Temporary name number slot of the target leaf: one of its kSlots names,
// or past them one with a random tail.
std::string TemporaryName(const std::string& leaf, int slot) {
  const std::string name = ".velm-save-" + Hex(NameHash(leaf), 16) + "-";
  if (slot < kSlots) return name + Hex(uint64_t(slot), 1);
  std::random_device random;
  return name + Hex(uint64_t(random()) << 32 | random(), 16);
}

// Offers take the target's temporary names in turn until one is taken;
// false, with errno set by take, when take fails otherwise than for a taken
// name.
template <class Take>
bool TakeTemporaryName(const std::string& leaf, std::string& name, Take&& take) {
  for (int slot = 0; slot < kSlots + kRandomTries; ++slot) {
    name = TemporaryName(leaf, slot);
    if (take(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// Makes the file just made under name in the folder its maker's: locked,
// and still under that name once locked. A cleaner may have taken the lock
// of a file just made and not yet locked, taking it for one left behind:
// the name is then the cleaner's to remove, and the maker takes another. A
// file system that takes no lock leaves the file unlocked. False with errno
// EEXIST for a name to leave to another, and as the look at the name failed
// otherwise; the name is then removed where it still names the file.
bool Claim(const os::FileHandle& file, const os::FileHandle& folder, const std::string& name) {
  if (!file.LockAlone()) {
    if (errno != EWOULDBLOCK) return true;
    errno = EEXIST;
    return false;
  }
  struct stat named;
  const bool looked = os::Uninterrupted([&] {
                        return ::fstatat(folder.Descriptor(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW);
                      }) == 0;
  if (looked && os::Holds(file, named)) return true;
  const int error = looked || errno == ENOENT ? EEXIST : errno;
  os::RemoveMade(folder, name, file);
  errno = error;
  return false;
}

// Removes the temporary name from the folder when it names a regular file
// of the caller's whose lock no one holds: what a killed call of the caller
// left. Another user's file of that name is never the caller's to remove,
// even where the caller may (root, or a folder without the sticky bit). The
// lock is held while the name is removed, and only while it still names that
// file (a name its maker gave up and another took meanwhile stays).
void RemoveIfLeft(const os::FileHandle& folder, const std::string& name) {
  const os::FileHandle file(
      os::OpenAt(folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat status;
  if (!file || os::Uninterrupted([&] { return ::fstat(file.Descriptor(), &status); }) != 0 ||
      !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || !file.LockAlone()) {
    return;
  }
  os::RemoveMade(folder, name, file);
}

// An owner, group, attribute or permission that the new file cannot be given
// (EINVAL: an owner or group without an id in the user namespace of the
// process; ENOTSUP, E2BIG, ERANGE: an attribute the file system cannot hold;
// ENOSPC, EDQUOT: no room left for it): a rename would change what the user
// had.
TReplace GivingRefused(int error) {
  const bool refused = error == EPERM || error == EACCES || error == EINVAL || error == ENOTSUP || error == E2BIG ||
                       error == ERANGE || error == ENOSPC || error == EDQUOT;
  return refused ? TReplace::WriteInPlace : TReplace::Failed;
}

// A name in a folder that is removed again, while it names file, when the
// holder goes: a temporary name on every path, exceptions included.
class TTemporaryName {
 public:
  TTemporaryName(const os::FileHandle& folder, std::string name, const os::FileHandle& file)
      : FFolder(folder), FName(std::move(name)), FFile(file) {}
  TTemporaryName(const TTemporaryName&) = delete;
  TTemporaryName& operator=(const TTemporaryName&) = delete;
  ~TTemporaryName() { os::RemoveMade(FFolder, FName, FFile); }

  const char* Name() const { return FName.c_str(); }

 private:
  const os::FileHandle& FFolder;
  const std::string FName;
  const os::FileHandle& FFile;
};

}  // namespace

bool FindTarget(const char* fileName, int flags, TTarget& target) {
  target.file = os::FileHandle::OpenToReplace(fileName, flags, target.name);
  if (!target.file) return errno == ENOENT && target.name.folder;
  return os::Uninterrupted([&] { return ::fstat(target.file.Descriptor(), &target.status); }) == 0;
}

bool MayWriteInPlace(const TTarget& target) {
  return target.file && !(target.name.shared && target.status.st_nlink > 1);
}

// EROFS: the target is a file mounted on its own over a read-only folder.
TReplace CreationRefused(int error) {
  if (error == EACCES || error == EPERM || error == EROFS) return TReplace::WriteInPlace;
  if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return TReplace::NeedsName;
  return TReplace::Failed;
}

void ClearLeftovers(const os::FinalName& where) {
  for (int slot = 0; slot < kSlots; ++slot) RemoveIfLeft(where.folder, TemporaryName(where.leaf, slot));
}

// A nameless file is locked before it takes a name, so no cleaner ever
// finds its name unlocked; where no lock can be had, it stays unlocked.
os::FileHandle CreateBeside(const os::FinalName& where, bool nameless, mode_t mode, std::string& name) {
  name.clear();
  const os::FileHandle& folder = where.folder;
  if (nameless) {
    os::FileHandle file = os::FileHandle::CreateNameless(folder, mode);
    if (file) file.LockAlone();
    return file;
  }
  os::FileHandle file;
  TakeTemporaryName(where.leaf, name, [&](const std::string& taken) {
    file = os::FileHandle::CreateIn(folder, taken, mode);
    if (!file || Claim(file, folder, taken)) return bool(file);
    const int error = errno;
    file = os::FileHandle();
    errno = error;
    return false;
  });
  return file;
}

TReplace NameBeside(const os::FileHandle& file, const os::FinalName& where, std::string& name) {
  if (TakeTemporaryName(where.leaf, name, [&](const std::string& taken) { return file.LinkAs(where.folder, taken); })) {
    return TReplace::Done;
  }
  return errno == EEXIST ? TReplace::Failed : TReplace::NeedsName;
}

bool CreateWhole(const os::FinalName& where, mode_t mode, const std::function<bool(const os::FileHandle&)>& fill) {
  const os::FileHandle& folder = where.folder;
  const auto complete = [&fill](const os::FileHandle& file) { return fill(file) && file.Duplicate().Close(); };
  if (const os::FileHandle file = os::FileHandle::CreateNameless(folder, mode); file) {
    if (!complete(file)) return false;
    if (file.LinkAs(folder, where.leaf)) return true;
    if (errno == EEXIST) return false;
  } else if (CreationRefused(errno) != TReplace::NeedsName) {
    return false;
  }
  std::string name;
  const os::FileHandle file = CreateBeside(where, false, mode, name);
  if (!file) return false;
  const TTemporaryName temporary(folder, std::move(name), file);
  if (!complete(file)) return false;
  const int at = folder.Descriptor();
  return os::Uninterrupted([&] { return ::linkat(at, temporary.Name(), at, where.leaf.c_str(), 0); }) == 0;
}

TReplace TakeOver(const os::FileHandle& file, const TTarget& model) {
  struct stat made;
  if (os::Uninterrupted([&] { return ::fstat(file.Descriptor(), &made); }) != 0) return TReplace::Failed;
  const uid_t owner = made.st_uid == model.status.st_uid ? uid_t(-1) : model.status.st_uid;
  const gid_t group = made.st_gid == model.status.st_gid ? gid_t(-1) : model.status.st_gid;
  if ((owner != uid_t(-1) || group != gid_t(-1)) &&
      os::Uninterrupted([&] { return ::fchown(file.Descriptor(), owner, group); }) != 0) {
    return GivingRefused(errno);
  }
  if (!os::CopyAttributes(model.file, file) ||
      os::Uninterrupted([&] { return ::fchmod(file.Descriptor(), model.status.st_mode & os::kPermissionBits); }) != 0) {
    return GivingRefused(errno);
  }
  return TReplace::Done;
}

// A sticky folder refuses (EPERM, EACCES) to replace a file of another user;
// a file mounted on its own cannot be replaced at all (EBUSY, EXDEV).
TReplace RenameOver(const TTarget& target, const std::string& name) {
  const int folder = target.name.folder.Descriptor();
  if (os::Uninterrupted([&] { return ::renameat(folder, name.c_str(), folder, target.name.leaf.c_str()); }) == 0) {
    return TReplace::Done;
  }
  const bool refused = errno == EPERM || errno == EACCES || errno == EBUSY || errno == EXDEV;
  return refused ? TReplace::WriteInPlace : TReplace::Failed;
}

bool RemoveName(const os::FileHandle& folder, const std::string& name) {
  for (int tries = 0; tries < kRemoveTries; ++tries) {
    if (os::Uninterrupted([&] { return ::unlinkat(folder.Descriptor(), name.c_str(), 0); }) == 0 || errno == ENOENT) {
      return true;
    }
  }
  return false;
}
