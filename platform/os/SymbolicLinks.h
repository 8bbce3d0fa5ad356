// Following symbolic links to the name a chain of them ends at, so that a
// writer can replace that file and leave the links in place. Nothing here
// throws.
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

}  // namespace os
