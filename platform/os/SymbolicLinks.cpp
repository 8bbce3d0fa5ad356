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

}  // namespace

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
    if (!ReadLink(path, destination) || destination.empty()) return false;
    // The folder part of the link, with its last '/' ("" for a bare name).
    path = destination.front() == '/' ? destination : path.substr(0, path.rfind('/') + 1) + destination;
  }
  return false;
}

}  // namespace os
