// Carrying the extended attributes of one file over to another, so that a
// file made to replace another grants exactly what the other granted: its
// access list (system.posix_acl_access) and its user.*, trusted.* and
// security.* attributes. Nothing here throws.
#pragma once

#include "platform/os/FileHandle.h"

namespace os {

// Gives to every extended attribute that from has, with from's value, after
// removing the access list to has (one that to took from its folder's
// default access list when it was made, which is not from's and would take
// room from's attributes may need), so that to ends with from's list or
// none. File capabilities (security.capability) are not carried: like the
// set-user-ID bit, they grant privileges to bytes that the owner of from
// never approved. A file system without extended attributes has none to
// carry. False at the first attribute that cannot be read, given or
// removed, with errno as the system set it (EPERM, EACCES, ENOTSUP, E2BIG:
// to cannot have it; ENOSPC, EDQUOT: no room for it); the attributes given
// before stay.
bool CopyAttributes(const FileHandle& from, const FileHandle& to);

}  // namespace os
