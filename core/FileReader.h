// TFileReader: an existing file mapped whole, read-only, from construction to
// destruction. The constructor throws "can't open file" when the file is
// missing, is no regular file, cannot be opened for reading or holds 4 GiB or
// more (sizes are 32-bit), and "can't map file" when a file that is not empty
// cannot be mapped. An empty file has size 0 and a null view.
#pragma once

#include <cstdint>

#include "platform/os/FileHandle.h"
#include "platform/os/MappedView.h"

class TFileReader {
 public:
  explicit TFileReader(const char* name);
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;
  virtual ~TFileReader() = default;

  // The first byte of the file's image; null when the file is empty.
  const char* View() const { return FView.Data(); }
  uint32_t Size() const { return FSize; }

 private:
  os::FileHandle FFile;
  os::MappedView FView;
  uint32_t FSize = 0;
};
