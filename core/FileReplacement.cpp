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

namespace {

// Tries for a temporary name before giving up on a folder crowded with them.
constexpr int kNameTries = 16;
// Tries to remove a name before it is left.
constexpr int kRemoveTries = 4;

std::string TemporaryName() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  const uint64_t tag = uint64_t(random()) << 32 | random();
  std::string hex(16, '0');
  for (size_t i = 0; i < hex.size(); ++i) hex[i] = kHex[(tag >> (60 - 4 * i)) & 15];
  return ".velm-save-" + hex;
}

// Offers take fresh temporary names until one is taken; false, with errno
// set by take, when take fails otherwise than for a taken name.
template <class Take>
bool TakeTemporaryName(std::string& name, Take&& take) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    name = TemporaryName();
    if (take(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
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

}  // namespace

bool FindTarget(const char* fileName, int flags, TTarget& target) {
  target.file = os::FileHandle::OpenToReplace(fileName, flags, target.name);
  if (!target.file) return errno == ENOENT && target.name.folder;
  return ::fstat(target.file.Descriptor(), &target.status) == 0;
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

os::FileHandle CreateBeside(const os::FileHandle& folder, bool nameless, mode_t mode, std::string& name) {
  name.clear();
  if (nameless) return os::FileHandle::CreateNameless(folder, mode);
  os::FileHandle file;
  TakeTemporaryName(name, [&](const std::string& taken) {
    file = os::FileHandle::CreateIn(folder, taken, mode);
    return bool(file);
  });
  return file;
}

TReplace NameBeside(const os::FileHandle& file, const os::FileHandle& folder, std::string& name) {
  if (TakeTemporaryName(name, [&](const std::string& taken) { return file.LinkAs(folder, taken); })) {
    return TReplace::Done;
  }
  return errno == EEXIST ? TReplace::Failed : TReplace::NeedsName;
}

TReplace TakeOver(const os::FileHandle& file, const TTarget& model) {
  struct stat made;
  if (::fstat(file.Descriptor(), &made) != 0) return TReplace::Failed;
  const uid_t owner = made.st_uid == model.status.st_uid ? uid_t(-1) : model.status.st_uid;
  const gid_t group = made.st_gid == model.status.st_gid ? gid_t(-1) : model.status.st_gid;
  if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(file.Descriptor(), owner, group) != 0) {
    return GivingRefused(errno);
  }
  if (!os::CopyAttributes(model.file, file) ||
      ::fchmod(file.Descriptor(), model.status.st_mode & os::kPermissionBits) != 0) {
    return GivingRefused(errno);
  }
  return TReplace::Done;
}

// A sticky folder refuses (EPERM, EACCES) to replace a file of another user;
// a file mounted on its own cannot be replaced at all (EBUSY, EXDEV).
TReplace RenameOver(const TTarget& target, const std::string& name) {
  const int folder = target.name.folder.Descriptor();
  if (::renameat(folder, name.c_str(), folder, target.name.leaf.c_str()) == 0) return TReplace::Done;
  const bool refused = errno == EPERM || errno == EACCES || errno == EBUSY || errno == EXDEV;
  return refused ? TReplace::WriteInPlace : TReplace::Failed;
}

bool RemoveName(const os::FileHandle& folder, const std::string& name) {
  for (int tries = 0; tries < kRemoveTries; ++tries) {
    if (::unlinkat(folder.Descriptor(), name.c_str(), 0) == 0 || errno == ENOENT) return true;
  }
  return false;
}
