#include "platform/os/SymbolicLinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/os/Uninterrupted.h"

namespace os {

namespace {

// The system follows no more links than this in one path (ELOOP beyond).
constexpr int kMaxLinks = 40;
// How often a name that turns from a link into a file or back between the
// looks at it is looked at again before the open is refused.
constexpr int kChangeTries = 8;

// The text of the symbolic link open (O_PATH) as link, however long; false
// when it cannot be read.
bool ReadLink(const FileHandle& link, std::string& destination) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length =
        Uninterrupted([&] { return ::readlinkat(link.Descriptor(), "", buffer.data(), buffer.size()); });
    if (length < 0) return false;
    if (size_t(length) < buffer.size()) {
      buffer.resize(size_t(length));
      destination = std::move(buffer);
      return true;
    }
    buffer.resize(2 * buffer.size());
  }
}

// Whether a folder of that status is sticky and writable through one of the
// bits others (S_IWOTH, S_IWGRP) by users besides its owner.
bool Shared(const struct stat& folder, mode_t others) {
  return (folder.st_mode & S_ISVTX) && (folder.st_mode & others);
}

// Whether an entry of that status belongs to the caller or to the owner of
// the folder of that status: the entries the rules for sticky folders let
// the caller use.
bool OwnEntry(const struct stat& folder, const struct stat& entry) {
  return entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

// Whether the system's rule for links in sticky world-writable folders lets
// the caller follow a link of that status in that folder.
bool MayFollow(const FileHandle& folder, const struct stat& link) {
  struct stat parent;
  if (Uninterrupted([&] { return ::fstat(folder.Descriptor(), &parent); }) != 0) return false;
  return !Shared(parent, S_IWOTH) || OwnEntry(parent, link);
}

// The folder part of a path with its last '/', "" for a bare name: where a
// relative link counts from. Only '/' separates: the system takes a
// backslash as part of a name.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The folder to open for a FolderOf answer: "." for "".
std::string FolderToOpen(const std::string& folder) { return folder.empty() ? "." : folder; }

// Takes path apart into its folder, opened relative to base (an absolute
// path ignores base), and its last component; false when the folder cannot
// be opened or the path names a folder ("dir/": EISDIR).
bool Locate(int base, const std::string& path, FinalName& final) {
  const std::string leaf = path.substr(path.rfind('/') + 1);
  if (leaf.empty()) {
    errno = EISDIR;
    return false;
  }
  FileHandle folder(OpenAt(base, FolderToOpen(FolderOf(path)).c_str(), O_PATH | O_DIRECTORY));
  if (!folder) return false;
  final.folder = std::move(folder);
  final.leaf = leaf;
  return true;
}

// Moves final from the link open as link to where its text leads, once the
// rule allows it.
bool FollowLink(const FileHandle& link, const struct stat& status, FinalName& final) {
  std::string destination;
  if (!MayFollow(final.folder, status)) {
    errno = EACCES;
    return false;
  }
  if (!ReadLink(link, destination)) return false;
  if (destination.empty()) {
    errno = EINVAL;
    return false;
  }
  final.throughLink = true;
  FinalName next;
  if (!Locate(final.folder.Descriptor(), destination, next)) return false;
  final.folder = std::move(next.folder);
  final.leaf = std::move(next.leaf);
  return true;
}

int NotRegular(const struct stat& status) { return S_ISDIR(status.st_mode) ? EISDIR : EINVAL; }

// What the looks at a name have met so far.
struct TWalk {
  int links = 0;
  int changes = 0;
  bool more = false;     // a link was followed, or the name changed: look again
  bool missing = false;  // nothing stands at final's name
};

// Opens the regular file of that status that entry holds (O_PATH) with
// flags: its descriptor reopened through /proc, which opens that very file
// whatever its name leads to now. Where /proc is missing (or shows another
// file, as one of another process's namespace would), the name in final's
// folder, answered only when it holds the same file; walk then tells
// whether the name changed and is to be looked at again.
FileHandle Reopen(const FileHandle& entry, const struct stat& judged, const FinalName& final, int flags, TWalk& walk) {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", entry.Descriptor());
  FileHandle file(OpenAt(AT_FDCWD, self, flags | O_NONBLOCK | O_NOCTTY));
  if (file ? Holds(file, judged) : errno != ENOENT) return file;
  file = FileHandle(OpenAt(final.folder.Descriptor(), final.leaf.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  // ELOOP: a link took the file's place; ENOENT: the file went; another
  // file: one took its place. The name is looked at again, a bounded number
  // of times.
  const bool changed = file ? !Holds(file, judged) : errno == ELOOP || errno == ENOENT;
  if (!changed) return file;
  walk.more = ++walk.changes <= kChangeTries;
  if (!walk.more) errno = EAGAIN;
  return FileHandle();
}

// One look at final's name: the file opened, or an empty handle with walk
// telling whether to look again.
FileHandle OpenStep(FinalName& final, int flags, TWalk& walk) {
  walk.more = false;
  const FileHandle entry(OpenAt(final.folder.Descriptor(), final.leaf.c_str(), O_PATH | O_NOFOLLOW));
  struct stat status;
  if (!entry) {
    walk.missing = errno == ENOENT;
    return FileHandle();
  }
  if (Uninterrupted([&] { return ::fstat(entry.Descriptor(), &status); }) != 0) return FileHandle();
  if (S_ISLNK(status.st_mode)) {
    if (++walk.links > kMaxLinks) {
      errno = ELOOP;
      return FileHandle();
    }
    walk.more = FollowLink(entry, status, final);
    return FileHandle();
  }
  if (!S_ISREG(status.st_mode)) {
    errno = NotRegular(status);
    return FileHandle();
  }
  struct stat folder;
  if (Uninterrupted([&] { return ::fstat(final.folder.Descriptor(), &folder); }) != 0) return FileHandle();
  final.shared = Shared(folder, S_IWOTH | S_IWGRP);
  if (final.shared && !OwnEntry(folder, status)) {
    errno = EACCES;
    return FileHandle();
  }
  return Reopen(entry, status, final, flags, walk);
}

}  // namespace

bool LocateName(const char* name, FinalName& where) {
  where = FinalName();
  if (!name) {
    errno = EINVAL;
    return false;
  }
  return Locate(AT_FDCWD, name, where);
}

FileHandle OpenFinal(const char* name, int flags, FinalName& final) {
  if (!LocateName(name, final)) return FileHandle();
  TWalk walk;
  for (;;) {
    FileHandle file = OpenStep(final, flags, walk);
    if (file || !walk.more) {
      if (!file && !walk.missing) final.folder = FileHandle();
      return file;
    }
  }
}

}  // namespace os
