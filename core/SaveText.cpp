#include "core/SaveText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "core/Paths.h"
#include "platform/os/ExtendedAttributes.h"
#include "platform/os/FileHandle.h"
#include "platform/os/SymbolicLinks.h"

namespace {

// Tries for a temporary name before giving up on a folder crowded with them.
constexpr int kNameTries = 16;

// The file a save replaces, open for writing only, and what it was when
// opened; no file when the save makes a new one. The model that stands for a
// new target (MakeModel) is held the same way.
struct TTarget {
  std::string path;
  os::FileHandle file;
  struct stat status = {};
};

// An existing target is opened as a writer opens it, so that the same files
// are refused: folders, devices, FIFOs, files without a write bit, files the
// caller may not write.
bool FindTarget(const char* fileName, TTarget& target) {
  target.path = fileName;
  bool exists;
  if (!os::FollowLinks(target.path, exists)) return false;
  if (!exists) return true;
  target.file = os::FileHandle::OpenWrite(target.path.c_str());
  return target.file && ::fstat(target.file.Descriptor(), &target.status) == 0;
}

std::string TemporaryName(const std::string& folder) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  const uint64_t tag = uint64_t(random()) << 32 | random();
  std::string hex(16, '0');
  for (size_t i = 0; i < hex.size(); ++i) hex[i] = kHex[(tag >> (60 - 4 * i)) & 15];
  return folder + ".velm-save-" + hex;
}

// Offers take fresh temporary names in the folder until one is taken; false,
// with errno set by take, when take fails otherwise than for a taken name.
template <class Take>
bool TakeTemporaryName(const std::string& folder, std::string& name, Take&& take) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    name = TemporaryName(folder);
    if (take(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// How a replacement by rename ended. WriteInPlace: a rename would change what
// the user had or cannot be made, and nothing of it is left. NeedsName: the
// file system makes no nameless file, or cannot name one.
enum class TReplace { Done, Failed, WriteInPlace, NeedsName };

// EROFS: the target is a file mounted on its own over a read-only folder.
TReplace CreationRefused(int error) {
  if (error == EACCES || error == EPERM || error == EROFS) return TReplace::WriteInPlace;
  if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return TReplace::NeedsName;
  return TReplace::Failed;
}

// An owner, group, attribute or permission that the new file cannot be given
// (EINVAL: an owner or group without an id in the user namespace of the
// process; ENOTSUP, E2BIG, ERANGE: an attribute the file system cannot hold):
// a rename would change what the user had.
TReplace GivingRefused(int error) {
  const bool refused = error == EPERM || error == EACCES || error == EINVAL || error == ENOTSUP || error == E2BIG ||
                       error == ERANGE;
  return refused ? TReplace::WriteInPlace : TReplace::Failed;
}

// A sticky folder refuses (EPERM, EACCES) to replace a file of another user;
// a file mounted on its own cannot be replaced at all (EBUSY, EXDEV).
bool RenameRefused(int error) { return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV; }

// A new file in the folder, nameless or under a fresh temporary name.
os::FileHandle CreateIn(const std::string& folder, bool nameless, std::string& name) {
  if (nameless) return os::FileHandle::CreateNameless(os::FolderToOpen(folder).c_str());
  os::FileHandle file;
  TakeTemporaryName(folder, name, [&file](const std::string& taken) {
    file = os::FileHandle::CreatePrivate(taken.c_str());
    return bool(file);
  });
  return file;
}

// What a first save gives its file is what open(2) gives a file made with
// 0666 in the folder: the bits the umask leaves, or the folder's default
// access list. An empty file made so, nameless, or named and removed at once,
// shows it; it then stands for the target. The umask is never asked:
// umask(2) tells it only by changing it for every thread for a moment, and
// /proc, which shows it, may be missing.
bool MakeModel(const std::string& folder, bool nameless, TTarget& model) {
  if (nameless) {
    model.file = os::FileHandle::CreateNameless(os::FolderToOpen(folder).c_str(), 0666);
  } else {
    TakeTemporaryName(folder, model.path, [&model](const std::string& taken) {
      model.file = os::FileHandle::CreateNew(taken.c_str());
      return bool(model.file);
    });
    if (model.file && ::unlink(model.path.c_str()) != 0) return false;
  }
  return model.file && ::fstat(model.file.Descriptor(), &model.status) == 0;
}

// The bytes (the file handle refuses them past the file-size limit, so that
// no signal ends the process), the model's owner and group, its attributes and access list, then
// its permission bits (so that the file never has the model's access under
// another owner or group), then the flush.
TReplace Complete(const os::FileHandle& file, std::string_view text, const TTarget& model) {
  if (!file.WriteAt(0, text.data(), text.size())) return TReplace::Failed;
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
  return file.Flush() ? TReplace::Done : TReplace::Failed;
}

// A complete new file beside the target, a nameless one linked under a
// temporary name only once complete, renamed over the target; then the
// folder is flushed. Whatever the answer but Done, the target is as it was
// and the new file is gone.
TReplace Replace(const TTarget& target, std::string_view text, bool nameless) {
  const std::string folder = os::FolderOf(target.path);
  TTarget created;
  if (!target.file && !MakeModel(folder, nameless, created)) return CreationRefused(errno);
  const TTarget& model = target.file ? target : created;
  std::string name;
  os::FileHandle file = CreateIn(folder, nameless, name);
  if (!file) return CreationRefused(errno);
  TReplace outcome = Complete(file, text, model);
  if (outcome == TReplace::Done && nameless &&
      !TakeTemporaryName(folder, name, [&file](const std::string& taken) { return file.LinkAs(taken.c_str()); })) {
    outcome = errno == EEXIST ? TReplace::Failed : TReplace::NeedsName;
  }
  if (outcome == TReplace::Done && !file.Close()) outcome = TReplace::Failed;
  if (outcome == TReplace::Done && ::rename(name.c_str(), target.path.c_str()) != 0) {
    outcome = RenameRefused(errno) ? TReplace::WriteInPlace : TReplace::Failed;
  }
  if (outcome != TReplace::Done) {
    if (!name.empty()) ::unlink(name.c_str());
    return outcome;
  }
  // The model lies on the folder's file system, where the rename was made.
  return os::FlushFolder(os::FolderToOpen(folder).c_str(), model.file) ? TReplace::Done : TReplace::Failed;
}

// Checks the file-size limit and reserves the new length before the first
// byte changes, so that a full disk or the limit leaves the file as it was; a
// failure in the middle of the write leaves a mixture.
bool WriteInPlace(os::FileHandle file, uint64_t oldSize, std::string_view text) {
  if (!os::WithinFileSizeLimit(text.size())) return false;
  if (!file.Reserve(0, text.size())) {
    // A reservation cut short can have grown the file.
    uint64_t size;
    if (file.Size(size) && size != oldSize) file.SetEnd(oldSize);
    return false;
  }
  return file.WriteAt(0, text.data(), text.size()) && file.SetEnd(text.size()) && file.Flush() && file.Close();
}

}  // namespace

bool SaveText(const char* fileName, std::string_view text) {
  try {
    if (IsBlankName(fileName)) return false;
    TTarget target;
    if (!FindTarget(fileName, target)) return false;
    if (!target.file || target.status.st_nlink == 1) {
      TReplace outcome = Replace(target, text, true);
      if (outcome == TReplace::NeedsName) outcome = Replace(target, text, false);
      if (outcome != TReplace::WriteInPlace) return outcome == TReplace::Done;
    }
    return target.file && WriteInPlace(std::move(target.file), uint64_t(target.status.st_size), text);
  } catch (...) {
    return false;
  }
}
