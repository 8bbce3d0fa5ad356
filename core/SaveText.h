// Writing a small file whole, the one way every whole-file save of the library
// goes (coordinate tables and corner files, passports, selections,
// classification files, palettes, histograms). The bytes go out as given,
// line ends included.
//
// A save replaces the target by rename: the bytes go into a new file in the
// target's folder that its owner alone may read or write (one without a name
// where the file system makes such files, under a temporary name of the
// target otherwise, core/FileReplacement); it takes the target's owner and group, then its
// extended attributes and access list (an access list the new file took from
// the folder's default one is removed first), then the
// target's permission bits, is flushed to the disk, is named under a
// temporary name only then, is renamed over the target, and the folder is
// flushed. Where the folder cannot be read to flush it, its whole file system
// is flushed (syncfs) instead. A file saved for the first time gets what
// open(2) gives a file made with 0666: the bits the umask leaves, or what the
// folder's default access list gives; the umask is never changed to learn
// it. Where no nameless file can be made, an empty named file shows it and
// is removed at once; where that removal keeps failing, the new file is
// renamed over it on its way to the target, so that it leaves no name. File
// capabilities, the set-user-ID, set-group-ID and sticky bits are not
// carried over, nor trusted.* attributes where the caller cannot see them.
// A save that fails on this path leaves the target as it was and no new
// file behind (but for a name the system will not remove); a crash leaves
// at worst a temporary, only in the moment between its naming and the
// rename where nameless files exist, which the next save or writer of the
// target removes (ClearLeftovers, first thing once the target is found).
//
// Where a rename would change what the user had, the target is written in place
// instead, keeping its inode, owner, group, bits and attributes: when it has
// more than one hard link (but for a sticky folder others may write, where the
// save replaces it by rename or fails: a hard link planted there may lead to a
// file the caller never meant to write), when its owner, group, permission
// bits, access list or an attribute cannot be given to a new file (EPERM,
// EACCES, ENOTSUP, E2BIG: a process without the right to change another user's
// file, a file system without user attributes; ENOSPC, EDQUOT: no room left for
// them), when no file can be made in its folder, or when the rename is refused
// (a sticky folder, a file mounted on its own).
// The new length is checked against the file-size limit and reserved first,
// so that a full disk or the limit fails before a byte of the target changes;
// then the bytes go in, the file is cut to the new length and flushed. An I/O
// error or a crash in the middle of that write can leave a mixture of old and
// new bytes. No save writes past the file-size limit, so none raises SIGXFSZ.
//
// The target is found and opened once (FindTarget in core/FileReplacement): a
// symbolic link stays one, the file at the end of its chain is replaced, or
// created when the chain ends at no file. In a sticky folder others may write,
// a link that another user planted is not followed, and a file that belongs to
// neither the caller nor the folder's owner is not written: the save fails.
// Every decision is taken from what was opened, and the new file is made and
// renamed in the descriptor of the folder the target was found in.
#pragma once

#include <string_view>

// False for a null, empty or blank name, a chain of links that loops, cannot be
// read or holds a link the rule for sticky folders refuses, a target that is no
// regular file with a write permission bit that the caller may open for
// writing, one the rules for sticky folders refuse, one with other hard links
// in such a folder that cannot be replaced by rename, and a file that cannot be
// made, written, flushed, closed or renamed; the target is then as it was, but
// for an I/O error in the middle of an in-place write. False also when neither
// the folder nor its file system can be flushed after the rename: the new bytes
// stand then, but may not outlive a power cut.
bool SaveText(const char* fileName, std::string_view text);
