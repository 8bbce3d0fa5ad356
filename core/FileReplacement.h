// The steps the whole-file saves and the dataset writers share to put a new
// file in the place of another: the target found and opened once, by the
// rules for sticky folders (os::OpenFinal: another user's link or file there
// refused), a new file made beside it in the same folder descriptor, private
// to its owner, given the target's owner, group, attributes, access list and
// permission bits, and renamed over the target's name within that folder.
// Every decision is taken from fstat and the attributes of the descriptors,
// never from a look at a name. Nothing here throws.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/os/FileHandle.h"
#include "platform/os/SymbolicLinks.h"

// The file a new one replaces, opened for writing, and what it was when
// opened; no file when the name leads to none. A model that stands for a
// new target (what open(2) gives a file made in its folder) is held the same
// way.
struct TTarget {
  os::FinalName name;
  os::FileHandle file;
  struct stat status = {};
};

// Opens the file fileName leads to with flags (O_WRONLY or O_RDWR): a
// writable regular file, whatever its hard links (MayWriteInPlace judges
// them). True with no file when nothing stands at the end of the name's
// links (target.name tells where a new file goes); false for anything else
// that cannot be opened so (errno as os::OpenFinal sets it).
bool FindTarget(const char* fileName, int flags, TTarget& target);

// Whether the target may be written in place where a rename would change
// what the user had: an opened file, but none with other hard links in a
// sticky folder that others may write, where a link planted by another user
// may lead to a file the caller never meant to write (the file is then
// replaced by rename, or the call fails).
bool MayWriteInPlace(const TTarget& target);

// How a replacement by rename ended. WriteInPlace: a rename would change
// what the user had or cannot be made, and nothing of it is left. NeedsName:
// the file system makes no nameless file, or cannot name one.
enum class TReplace { Done, Failed, WriteInPlace, NeedsName };

// The outcome of a failed creation of a file beside the target.
TReplace CreationRefused(int error);

// A new file in the folder made with mode (by default its owner alone may
// read or write it), nameless or under a fresh temporary name (".velm-save-"
// and 16 hex digits), which name then holds. Fails as CreationRefused tells.
os::FileHandle CreateBeside(const os::FileHandle& folder, bool nameless, mode_t mode, std::string& name);
inline os::FileHandle CreateBeside(const os::FileHandle& folder, bool nameless, std::string& name) {
  return CreateBeside(folder, nameless, S_IRUSR | S_IWUSR, name);
}

// Gives a nameless file made by CreateBeside a fresh temporary name, which
// name then holds; WriteInPlace never.
TReplace NameBeside(const os::FileHandle& file, const os::FileHandle& folder, std::string& name);

// Gives file the model's owner and group, its attributes and access list,
// then its permission bits (so that the file never has the model's access
// under another owner or group). WriteInPlace where one of them cannot be
// given (an owner, a group, an attribute or a right the process lacks, an
// attribute the file system cannot hold or has no room for).
TReplace TakeOver(const os::FileHandle& file, const TTarget& model);

// Renames the file named name in the target's folder over the target's
// name; WriteInPlace where the rename is refused (a sticky folder, a file
// mounted on its own).
TReplace RenameOver(const TTarget& target, const std::string& name);

// Removes a name this process made in the folder, trying again where the
// removal fails; false when it still stands.
bool RemoveName(const os::FileHandle& folder, const std::string& name);
