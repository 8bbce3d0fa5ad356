#include "platform/os/FindFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& folder, const std::string& base) {
  std::vector<std::string> found;
  const std::string where = folder.empty() ? "." : folder;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(where.c_str()), closedir);
  if (!dir) return found;
  const std::string prefix = where.back() == '/' ? where : where + "/";
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (BelongsToBase(name, base) && IsRegularFile(prefix + name)) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace os
