#include "platform/os/FindFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace os {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameAscii(const std::string& name, const std::string& base, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (LowerAscii(name[i]) != LowerAscii(base[i])) return false;
  }
  return true;
}

bool BelongsToBase(const std::string& name, const std::string& base) {
  if (name.empty() || name[0] == '.' || name.size() < base.size()) return false;
  if (!SameAscii(name, base, base.size())) return false;
  return name.size() == base.size() || name[base.size()] == '.';
}

// Whether the name may be a regular file: one that is, and one whose status
// could not be had for another reason than its absence (an I/O error),
// which the caller's open judges; a folder, FIFO or device is never opened.
bool MayBeRegularFile(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& folder, const std::string& base) {
  std::vector<std::string> found;
  const std::string where = folder.empty() ? "." : folder;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(where.c_str()), closedir);
  if (!dir) return found;
  const std::string prefix = where.back() == '/' ? where : where + "/";
  // A listing cut short by a read error would be another folder's.
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (!entry) break;
    const std::string name = entry->d_name;
    if (BelongsToBase(name, base) && MayBeRegularFile(prefix + name)) found.push_back(name);
  }
  if (errno != 0) return {};
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace os
