// The file a dataset writer writes: the one place where every writer (text
// and binary, spatial and attribute) makes its file.
//
// A writer replaces what stands at its name only when that is a file. An
// existing regular file is removed and made anew. A symbolic link (or a chain
// of them) that ends at a regular file has that file made anew and stays as
// it was, still leading to it. Anything else under the name (a folder, a
// device, a FIFO, a socket, a link ending at one of these, a dangling link) is
// left untouched and the writer is refused with "can't open file", as when
// the file cannot be made (a missing folder, a file without a write
// permission bit).
#pragma once

#include "core/FileWriter64.h"

namespace velm {

// A new file writer on the file fileName stands for, through the dataset
// window; throws "can't open file".
TFileWriter64* CreateWriterFile(const char* fileName);

}  // namespace velm
