// The file a dataset writer writes: the one place where every writer (text
// and binary, spatial and attribute) makes its file.
//
// A writer replaces what stands at its name only when that is a file. An
// existing regular file is removed and made anew; the new file takes its
// permission bits, and its owner and group where the process may give them,
// so that a dataset private to its owner stays so. A new name gets 0666 under
// the umask. A symbolic link (or a chain of them) that ends at a regular file
// has that file made anew and stays as it was, still leading to it. Anything
// else under the name (a folder, a device, a FIFO, a socket, a link ending at
// one of these, a dangling link) is left untouched and the writer is refused
// with "can't open file", as when the file cannot be made (a missing folder,
// a file without a write permission bit).
//
// A writer that cannot be created leaves nothing behind: a file made but not
// given its first bytes is removed again. The file it replaced is gone by
// then, as the writers replace at creation.
#pragma once

#include <string_view>

#include "core/FileWriter64.h"

namespace velm {

// A new file writer on the file fileName stands for, through the dataset
// window, holding head (a binary file's placeholder header) at its start;
// throws "can't open file".
TFileWriter64* CreateWriterFile(const char* fileName, std::string_view head = {});

}  // namespace velm
