// The steps the whole-file saves and the dataset writers share to put a new
// file in the place of another: the target found and opened once, by the
// rules for sticky folders (os::OpenFinal: another user's link or file there
// refused), a new file made beside it in the same folder descriptor, private
// to its owner, given the target's owner, group, attributes, access list and
// permission bits, and renamed over the target's name within that folder;
// a new file made whole before it takes a free name. Temporary names are
// tied to the target's name, and what a killed call left under them the
// next call for that name removes (ClearLeftovers).
// Every decision is taken from fstat and the attributes of the descriptors,
// never from a look at a name. Nothing here throws.
#pragma once

#include <sys/stat.h>

#include <functional>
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

// Temporary names. A file made beside a target is named, while it is made,
// ".velm-save-", 16 hex digits of the target's name in its folder, "-" and
// one hex digit: one of 16 names of that target (a folder where all 16 are
// taken gives it a random tail of 16 hex digits instead). Its maker holds
// the file's advisory lock (LockAlone) from before it has the name until
// the name is gone, so that a process killed meanwhile leaves a name no one
// holds, which ClearLeftovers removes; a running call's temporary is never
// taken (a file system without such locks leaves them all).

// Removes the temporaries of the target's name (where.leaf in where.folder)
// that killed calls left: each of its 16 names whose regular file no one
// holds the lock of, while the name still names that file. One that a
// running call holds, that another user owns, that the caller may not open
// or remove, or that has a random tail stays. Nothing fails.
void ClearLeftovers(const os::FinalName& where);

// A new file beside the target where (in its folder) made with mode (by
// default its owner alone may read or write it), locked as its maker, and
// nameless or under a temporary name of the target, which name then holds.
// Fails as CreationRefused tells.
os::FileHandle CreateBeside(const os::FinalName& where, bool nameless, mode_t mode, std::string& name);
inline os::FileHandle CreateBeside(const os::FinalName& where, bool nameless, std::string& name) {
  return CreateBeside(where, nameless, S_IRUSR | S_IWUSR, name);
}

// Gives a nameless file made by CreateBeside a temporary name of the target
// where, which name then holds; WriteInPlace never.
TReplace NameBeside(const os::FileHandle& file, const os::FinalName& where, std::string& name);

// A new file made at where (nothing standing there) with mode, under the
// umask or the folder's default access list, that takes the name only once
// fill made it whole: made nameless, or under a temporary name of the name
// (removed again whatever the answer), linked at the name, which is never
// taken from a file that stands there. Before the link, a second descriptor
// of it is closed, so that a file system that reports failed writes only on
// a close has reported them. False, with the name as it was and nothing
// left, when the name stands (errno EEXIST), fill fails, or the file cannot
// be made, closed or linked.
bool CreateWhole(const os::FinalName& where, mode_t mode, const std::function<bool(const os::FileHandle&)>& fill);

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
