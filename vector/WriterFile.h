// The file a dataset writer writes: the one place where every writer (text
// and binary, spatial and attribute) makes its file.
//
// A writer replaces what stands at its name only when that is a writable
// regular file the caller may read and write, found and opened once as
// FindTarget (core/FileReplacement) finds it: links and files taken by the
// rules for sticky folders, the file opened relative to its folder without
// following a link. A new file beside it, private to its owner, takes its owner,
// group, attributes, access list and permission bits (TakeOver) and the
// writer's first bytes, and is renamed over it, so that a rewritten dataset
// grants exactly what the old one granted. Where one of these cannot be
// given, no file can be made in the folder or the rename is refused, the
// opened file is cut to nothing and written in place, keeping its inode and
// all it carries (but for a file with other hard links in a sticky folder
// others may write, which refuses the writer). A new name gets 0666 under the umask. A symbolic link (or a chain of them) that ends at a
// regular file stays as it was, still leading to the file made in its
// place. Anything else under the name (a folder, a device, a FIFO, a socket,
// a link ending at one of these, a dangling link, a link or a file the
// rules refuse)
// is left untouched and the writer is refused with "can't open file", as
// when the file cannot be made (a missing folder, a file without a write
// permission bit).
//
// A writer that cannot be created leaves no new file behind, however its
// making ends (a false answer, a failed allocation): a file made but not
// given its first bytes is removed again, a temporary name with it, and a
// file it was to replace stays as it was, but for one cut to be written in
// place. A new name is made nameless and named only once it holds its first
// bytes, so a process killed meanwhile leaves no file there either (where
// the file system makes nameless files). A process killed while it replaces
// a file leaves at worst a temporary beside it, which the next writer or
// save of that name removes (ClearLeftovers) before it makes its own.
//
// The writer is started: its first bytes (a binary file's header) are
// committed and written out.
#pragma once

#include <string_view>

#include "core/FileWriter64.h"

namespace velm {

// The first 16 bytes of a binary dataset file whose writer has written out no
// record yet: a mark in place of the file size (a size of some 7.4e18 bytes,
// which no file has) and a record count of 0, a head that no finished file
// and no writer that leaves a placeholder header has. The writers start
// their files with it, so that a file is never taken for another writer's
// unfinished one, nor its pieces for records.
inline constexpr char WRITER_AT_WORK[16] = {'_', 'w', 'o', 'r', 'k', 'i', 'n', 'g', 0, 0, 0, 0, 0, 0, 0, 0};

// Whether a file's first 16 bytes are WRITER_AT_WORK.
bool IsWriterAtWork(const char* head);

// A new file writer on the file fileName stands for, through the dataset
// window, holding head (a binary file's placeholder header) at its start;
// throws "can't open file".
TFileWriter64* CreateWriterFile(const char* fileName, std::string_view head = {});

}  // namespace velm
