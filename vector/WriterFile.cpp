#include "vector/WriterFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/ObjectModel.h"
#include "platform/os/SymbolicLinks.h"
#include "vector/DatasetName.h"

namespace velm {

namespace {

// The name of the file the writer removes and makes anew: the name itself
// when nothing or a regular file stands there, the file a chain of symbolic
// links ends at, so that the links are kept. The file writer removes whatever
// is not a folder, so everything else is refused here, before it could be
// removed: a dangling link too, whose destination nobody asked for. replaced
// gets the status of the regular file found there.
std::string ReplaceableFile(const char* fileName, std::optional<struct stat>& replaced) {
  std::string path = fileName;
  bool exists;
  if (!os::FollowLinks(path, exists)) throw "can't open file";
  if (!exists) {
    if (path != fileName) throw "can't open file";
    return path;
  }
  struct stat entry;
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) throw "can't open file";
  replaced = entry;
  return path;
}

// Gives the new file the owner and group of the file it replaces where the
// process may (an owner only root gives; a group the process belongs to;
// EINVAL: an id with no name in the process's user namespace), then its
// permission bits, as a save gives them.
bool TakeOver(int descriptor, const struct stat& replaced) {
  if (::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0 && (errno == EPERM || errno == EINVAL)) {
    ::fchown(descriptor, uid_t(-1), replaced.st_gid);
  }
  return ::fchmod(descriptor, replaced.st_mode & os::kPermissionBits) == 0;
}

}  // namespace

TFileWriter64* CreateWriterFile(const char* fileName, std::string_view head) {
  if (!fileName) throw "can't open file";
  std::optional<struct stat> replaced;
  const std::string path = ReplaceableFile(fileName, replaced);
  TPtr<TFileWriter64> file(new TFileWriter64(path.c_str(), DATASET_WINDOW, replaced.has_value()));
  const bool made = (!replaced || TakeOver(file->File().Descriptor(), *replaced)) &&
                    (head.empty() || file->Write(head.data(), uint32_t(head.size())));
  if (!made) {
    file = nullptr;
    ::unlink(path.c_str());
    throw "can't open file";
  }
  return file.Release();
}

}  // namespace velm
