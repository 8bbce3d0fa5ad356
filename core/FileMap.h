// TFileMap: a whole file mapped for reading and writing, opened (or created
// empty) at construction; the open-existing mode never creates a file. Its
// logical size may grow past the mapping, which then grows in steps of the
// window unit of 1,000,000 bytes with the blocks reserved; on destruction the
// file is cut to the logical size when its length differs, so a map that
// neither grew nor shrank leaves its file's length alone.
//
// The constructor throws "can't open file" when the file cannot be opened or
// created for writing (a folder, a file without a write permission bit, in
// the open-existing mode also a missing file), holds 4 GiB or more (sizes
// are 32-bit) or whose blocks the disk cannot hold: the whole file is
// reserved at open (filling the holes of a sparse one), so that no write
// through the view can meet a full disk. SetSize and Fit throw "can't map file" when the mapping cannot
// be made; the map is then only fit to be destroyed. An empty file, and a new
// file with initial size 0, stay unmapped (null view).
//
// The mapping is shared: every other view and reader of the file sees a write
// at once. A file cut shorter underneath (by another process) is outside what
// a shared mapping survives: touching the pages past its new end kills the
// process, so a mapped file must not be cut while a TFileMap holds it.
#pragma once

#include <cstdint>

#include "platform/os/FileHandle.h"
#include "platform/os/MappedView.h"

class TFileMap {
 public:
  TFileMap(const char* name, uint32_t initialSize);
  // The open-existing mode: an existing file, mapped whole.
  struct TExisting {};
  TFileMap(const char* name, TExisting);
  // The open-existing mode on a file the caller opened for reading and
  // writing (an empty handle throws "can't open file"): the caller can look
  // at the file through the handle before anything of it is reserved.
  explicit TFileMap(os::FileHandle file);
  TFileMap(const TFileMap&) = delete;
  TFileMap& operator=(const TFileMap&) = delete;
  virtual ~TFileMap();

  // Sets the logical size; beyond the capacity the mapping grows to the next
  // step boundary past n. A capacity that does not fit in 32 bits is refused
  // with "can't map file" before anything changes.
  void SetSize(uint32_t n);
  // Makes the file, the mapping and the capacity exactly the logical size; a
  // logical size of 0 cannot be mapped and throws "can't map file".
  void Fit();

  char* View() const { return FView.Data(); }
  uint32_t Size() const { return FSize; }
  uint32_t Capacity() const { return FCapacity; }
  // Whether name itself, not through a symbolic link, is the regular file
  // this map holds (same device and inode): only then may that name be
  // removed on the map's behalf.
  bool HeldAt(const char* name) const;

 private:
  // Takes the open file's length as the logical size, mapping it whole.
  void MapExisting();
  // Makes the file n bytes long unless it is already; false on failure.
  bool CutTo(uint32_t n) const;
  // Maps the first FCapacity bytes of the file; throws "can't map file".
  void MapWhole();

  os::FileHandle FFile;
  uint32_t FCapacity = 0;
  uint32_t FStep;
  os::MappedView FView;
  uint32_t FSize = 0;
};
