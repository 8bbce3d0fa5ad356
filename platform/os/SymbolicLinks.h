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
bool FollowLinks(std::string& path, bool& exists);

}  // namespace os
