// Opening the file at the end of a name's chain of symbolic links without a
// race: every link is judged and read through a descriptor of the link
// itself, and the file is opened relative to a descriptor of its folder with
// O_NOFOLLOW, so that what is opened is what was judged, whatever another
// process renames meanwhile. Nothing here throws.
#pragma once

#include <string>

#include "platform/os/FileHandle.h"

namespace os {

// Where a name leads: the folder that holds the last component of the chain
// of links, open for lookups (O_PATH), and that component; whether a link
// led there.
struct FinalName {
  FileHandle folder;
  std::string leaf;
  bool throughLink = false;
};

// Opens the regular file the name leads to with flags (an access mode, with
// neither O_CREAT nor O_TRUNC), relative to its folder in final, with
// O_NOFOLLOW, O_NONBLOCK (a FIFO swapped in never blocks the open),
// O_NOCTTY and O_CLOEXEC. A relative link counts from the folder of the
// link. The folders above the last component of the name and of every link
// are found as the system finds them, links among them followed as the
// system follows them.
//
// A link in a sticky folder that others may write (a /tmp) is followed only
// when it belongs to the caller (its effective uid) or to the folder's owner:
// the classic way to make a privileged program overwrite a file it never
// meant to touch. The system refuses the same where its
// fs.protected_symlinks is on; this rule holds whether it is on or not.
//
// An empty handle on failure, with errno: ENOENT when nothing stands at the
// end of the chain (final then holds its folder and the name a file made
// there would take; on every other failure, a missing folder among them,
// final's folder is empty), EACCES
// for a link the rule refuses, ELOOP for a loop or a chain longer than the
// system follows, EISDIR or EINVAL for a folder or another file that is no
// regular file (judged before the open, so that a device is never opened,
// and again on the opened descriptor), EAGAIN when the name kept changing
// between a link and a file while it was looked at, and as openat(2) fails.
FileHandle OpenFinal(const char* name, int flags, FinalName& final);

}  // namespace os
