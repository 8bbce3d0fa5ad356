#include "core/SaveText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "core/Paths.h"
#include "platform/os/FileHandle.h"
#include "platform/os/SymbolicLinks.h"

namespace {

// Tries for a temporary name before giving up on a folder crowded with them.
constexpr int kNameTries = 16;

// The folder part of a path with its last '/', "" for a bare name. Only '/'
// separates here: the system takes a backslash as part of a name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save replaces, and the permission bits its replacement takes
// (none for a file still to be made).
struct TTarget {
  std::string path;
  std::optional<mode_t> mode;
};

// An existing target is opened as every writer opens a file, so that the same
// files are refused: folders, devices, FIFOs, files without a write bit.
bool FindTarget(const char* fileName, TTarget& target) {
  target.path = fileName;
  bool exists;
  if (!os::FollowLinks(target.path, exists)) return false;
  if (!exists) return true;
  const os::FileHandle file = os::FileHandle::OpenReadWrite(target.path.c_str());
  struct stat status;
  if (!file || ::fstat(file.Descriptor(), &status) != 0) return false;
  target.mode = status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  return true;
}

// A new file in the target's folder, so that the rename stays inside one
// file system, under a name that no other file has.
os::FileHandle CreateBeside(const std::string& target, std::string& name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  for (int tries = 0; tries < kNameTries; ++tries) {
    const uint64_t tag = uint64_t(random()) << 32 | random();
    std::string hex(16, '0');
    for (size_t i = 0; i < hex.size(); ++i) hex[i] = kHex[(tag >> (60 - 4 * i)) & 15];
    name = FolderOf(target) + ".velm-save-" + hex;
    os::FileHandle file = os::FileHandle::CreateNew(name.c_str());
    if (file || errno != EEXIST) return file;
  }
  return os::FileHandle();
}

// Gives the new file its permission bits before any byte goes in, then the
// bytes, flushes them to the disk and closes it; false at the first failure.
bool Fill(os::FileHandle file, std::string_view text, std::optional<mode_t> mode) {
  if (mode && ::fchmod(file.Descriptor(), *mode) != 0) return false;
  if (!file.WriteAt(0, text.data(), text.size()) || ::fsync(file.Descriptor()) != 0) return false;
  return ::close(file.Release()) == 0;
}

}  // namespace

bool SaveText(const char* fileName, std::string_view text) {
  try {
    if (IsBlankName(fileName)) return false;
    TTarget target;
    if (!FindTarget(fileName, target)) return false;
    std::string temporary;
    os::FileHandle file = CreateBeside(target.path, temporary);
    if (!file) return false;
    if (Fill(std::move(file), text, target.mode) && ::rename(temporary.c_str(), target.path.c_str()) == 0) {
      return true;
    }
    ::unlink(temporary.c_str());
    return false;
  } catch (...) {
    return false;
  }
}
