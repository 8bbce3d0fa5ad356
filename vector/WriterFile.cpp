#include "vector/WriterFile.h"

#include <sys/stat.h>

#include <string>

#include "platform/os/SymbolicLinks.h"
#include "vector/DatasetName.h"

namespace velm {

namespace {

// The name of the file the writer removes and makes anew: the name itself
// when nothing or a regular file stands there, the file a chain of symbolic
// links ends at, so that the links are kept. The file writer removes whatever
// is not a folder, so everything else is refused here, before it could be
// removed: a dangling link too, whose destination nobody asked for.
std::string ReplaceableFile(const char* fileName) {
  std::string path = fileName;
  bool exists;
  if (!os::FollowLinks(path, exists)) throw "can't open file";
  if (!exists) {
    if (path != fileName) throw "can't open file";
    return path;
  }
  struct stat entry;
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) throw "can't open file";
  return path;
}

}  // namespace

TFileWriter64* CreateWriterFile(const char* fileName) {
  if (!fileName) throw "can't open file";
  return new TFileWriter64(ReplaceableFile(fileName).c_str(), DATASET_WINDOW);
}

}  // namespace velm
