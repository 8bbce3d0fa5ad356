#include "vector/WriterFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "vector/DatasetName.h"

namespace velm {

namespace {

// The name of the file the writer removes and makes anew: the name itself
// when nothing or a regular file stands there, the file a symbolic link ends
// at, so that the link is kept. The file writer removes whatever is not a
// folder, so everything else is refused here, before it could be removed.
std::string ReplaceableFile(const char* fileName) {
  struct stat entry;
  if (::lstat(fileName, &entry) != 0 || S_ISREG(entry.st_mode)) return fileName;
  struct stat target;
  if (!S_ISLNK(entry.st_mode) || ::stat(fileName, &target) != 0 || !S_ISREG(target.st_mode)) throw "can't open file";
  std::error_code error;
  const std::filesystem::path destination = std::filesystem::canonical(fileName, error);
  if (error) throw "can't open file";
  return destination.string();
}

}  // namespace

TFileWriter64* CreateWriterFile(const char* fileName) {
  if (!fileName) throw "can't open file";
  return new TFileWriter64(ReplaceableFile(fileName).c_str(), DATASET_WINDOW);
}

}  // namespace velm
