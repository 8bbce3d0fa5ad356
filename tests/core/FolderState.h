// What the tests of whole-file saves look at besides the bytes: the names in
// a folder, a file's permission bits and inode, and a umask set for a while.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

// The names in a folder (not its subfolders' contents).
inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The permission bits of the file a name leads to; 0 when there is none.
inline mode_t PermissionBits(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

inline ino_t InodeOf(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

inline bool IsLinkTo(const std::string& link, const std::string& destination) {
  std::error_code error;
  return std::filesystem::is_symlink(link, error) && std::filesystem::read_symlink(link, error) == destination;
}

// Sets the process's umask while it lives and puts the old one back.
class TUmask {
 public:
  explicit TUmask(mode_t mask) : FBefore(::umask(mask)) {}
  TUmask(const TUmask&) = delete;
  TUmask& operator=(const TUmask&) = delete;
  ~TUmask() { ::umask(FBefore); }

 private:
  mode_t FBefore;
};
