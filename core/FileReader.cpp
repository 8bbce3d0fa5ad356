/*
 * Loads a whole file into an owned buffer at construction, with one positioned read.
 */
#include "core/FileReader.h"

#include "platform/os/FileHandle.h"

TFileReader::TFileReader(const char* name) {
  const os::FileHandle file = os::FileHandle::OpenRead(name);
  uint64_t size;
  if (!file || !file.Size(size) || size > UINT32_MAX) throw "can't open file";
  // An empty file allocates nothing and keeps size 0 with a null view.
  if (size == 0) return;
  // The buffer is left uninitialized because the read overwrites every byte.
  FView = std::make_unique_for_overwrite<char[]>(size);
  if (!file.ReadAt(0, FView.get(), size)) throw "can't map file";
  FSize = static_cast<uint32_t>(size);
}
