#include "platform/os/SymbolicLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace os {

namespace {

// The system follows no more links than this in one path (ELOOP beyond).
constexpr int kMaxLinks = 40;

// The text of a symbolic link, however long; false when it cannot be read.
bool ReadLink(const std::string& path, std::string& destination) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (size_t(length) < buffer.size()) {
      buffer.resize(size_t(length));
      destination = std::move(buffer);
      return true;
    }
    buffer.resize(2 * buffer.size());
  }
}

// Whether the system's rule for links in sticky folders writable by others
// lets the caller follow the link whose lstat is given.
bool MayFollow(const std::string& link, const struct stat& status) {
  if (status.st_uid == ::geteuid()) return true;
  const std::string folder = FolderOf(link);
  struct stat parent;
  if (::stat(FolderToOpen(folder).c_str(), &parent) != 0) return false;
  const bool openToAll = (parent.st_mode & S_ISVTX) && (parent.st_mode & S_IWOTH);
  return !openToAll || parent.st_uid == status.st_uid;
}

}  // namespace

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string FolderToOpen(const std::string& folder) { return folder.empty() ? "." : folder; }

bool FollowLinks(std::string& path, bool& exists) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
      exists = false;
      return errno == ENOENT;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      return true;
    }
    std::string destination;
    if (!MayFollow(path, status) || !ReadLink(path, destination) || destination.empty()) return false;
    path = destination.front() == '/' ? destination : FolderOf(path) + destination;
  }
  return false;
}

}  // namespace os
