// Writing a small file whole, the one way every whole-file save of the library
// goes (coordinate tables and corner files, passports, selections,
// classification files, palettes, histograms). The bytes go out as given,
// line ends included, into a new file beside the target, which is flushed to
// the disk and then renamed over the target: a save that fails leaves the
// target as it was and no new file behind.
//
// A save that succeeds gives the target a new inode: a second hard link keeps
// the old bytes. An existing target's permission bits carry over (its owner,
// group and other attributes do not); a new target gets 0666 under the umask.
// A target that is a symbolic link stays one: the file at the end of its
// chain is replaced, or created when the chain ends at no file.
#pragma once

#include <string_view>

// False, the target untouched, for a null, empty or blank name, a chain of links
// that loops or cannot be read, a target that is no regular file with a write
// permission bit, and a new file that cannot be made, written, flushed,
// closed or renamed over the target.
bool SaveText(const char* fileName, std::string_view text);
