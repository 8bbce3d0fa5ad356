// Following symbolic links to the name a chain of them ends at, so that a
// writer can replace that file and leave the links in place, and the folder
// part of such a name. Nothing here throws.
#pragma once

#include <string>

namespace os {

// Replaces path by the name its chain of symbolic links ends at, a relative
// link counting from the folder of the link; a path that is no link stays as
// it is. exists says whether anything stands at the end. False for a loop,
// a chain longer than the system follows, or a link that cannot be read.
//
// False also for a link planted by another user in a sticky folder that
// others may write (a /tmp), the classic way to make a privileged program
// overwrite a file it never meant to touch: such a link is followed only when
// it belongs to the caller (its effective uid) or to the folder's owner. The
// system refuses the same open where its fs.protected_symlinks is on; this
// rule holds whether it is on or not, since the links are read here and the
// system never sees them followed.
bool FollowLinks(std::string& path, bool& exists);

// The folder part of a path with its last '/', "" for a bare name: where a
// relative link counts from and where a file beside it is made. Only '/'
// separates: the system takes a backslash as part of a name.
std::string FolderOf(const std::string& path);
// The folder to open for a FolderOf answer: "." for "".
std::string FolderToOpen(const std::string& folder);

}  // namespace os
