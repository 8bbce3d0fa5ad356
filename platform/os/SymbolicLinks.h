// Opening the file at the end of a name's chain of symbolic links without a
// race: every link is judged and read through a descriptor of the link
// itself, the file is looked at through a descriptor of its own (O_PATH)
// taken relative to a descriptor of its folder with O_NOFOLLOW, and what is
// opened is that descriptor, so that what is opened is what was judged,
// whatever another process renames meanwhile. Nothing here throws.
#pragma once

#include <string>

#include "platform/os/FileHandle.h"

namespace os {

// Where a name leads: the folder that holds the last component of the chain
// of links, open for lookups (O_PATH), and that component; whether a link
// led there; whether that folder, where a file was opened in it, is a
// sticky one that users besides its owner may write (world- or
// group-writable): a hard link planted there may lead to a file the caller
// never meant to write, so a file there with other hard links is not to be
// written in place.
struct FinalName {
  FileHandle folder;
  std::string leaf;
  bool throughLink = false;
  bool shared = false;
};

// Takes name apart into the folder that holds its last component, opened
// for lookups (O_PATH) as the system finds it, and that component, no link
// followed at it: where a file made under the name goes. False with errno
// as the folder's open fails, EISDIR for a name that ends in '/'.
bool LocateName(const char* name, FinalName& where);

// Opens the regular file the name leads to with flags (an access mode, with
// neither O_CREAT nor O_TRUNC), relative to its folder in final, with
// O_NONBLOCK (a FIFO never blocks the open), O_NOCTTY and O_CLOEXEC. A
// relative link counts from the folder of the link. The folders above the
// last component of the name and of every link are found as the system
// finds them, links among them followed as the system follows them.
//
// The system's rules for sticky folders that others may write (a /tmp) hold
// whatever its fs.protected_* settings say, and for root too: the classic
// ways to make a privileged program write a file it never meant to touch.
// A link in a sticky world-writable folder is followed only when it belongs
// to the caller (its effective uid) or to the folder's owner
// (protected_symlinks). A regular file in a sticky folder that is world- or
// group-writable is opened only when it belongs to the caller or to the
// folder's owner (protected_regular at its strictest): another user's file
// made under the name beforehand would otherwise receive the caller's
// bytes. The third rule, no write in place through a file with other hard
// links there, is the callers' (final.shared tells them).
//
// The last component is looked at through a descriptor of its own (O_PATH,
// O_NOFOLLOW) and judged by fstat of it; the file is then opened by
// reopening that descriptor through /proc/self/fd, so that a FIFO or a
// device is never opened, nor anything but the file judged. Where /proc is
// missing, the name is opened in its folder with O_NOFOLLOW and the
// descriptor answered only when it holds the file judged: a FIFO or a
// device swapped in between can then be opened for a moment, never written,
// and the name is looked at again.
//
// An empty handle on failure, with errno: ENOENT when nothing stands at the
// end of the chain (final then holds its folder and the name a file made
// there would take; on every other failure, a missing folder among them,
// final's folder is empty), EACCES for a link or a file the rules refuse,
// ELOOP for a loop or a chain longer than the system follows, EISDIR or
// EINVAL for a folder or another file that is no regular file, EAGAIN when
// the name kept changing while it was looked at, and as openat(2) fails.
FileHandle OpenFinal(const char* name, int flags, FinalName& final);

}  // namespace os
