// The bytes of an open raster file, from byte 0 to its file end, mapped
// shared for reading, or for reading and writing.
//
// The whole file is mapped at once where the address space takes it: an
// address then lasts as long as the mapping, and no byte costs a system
// call. Where a limit on the address space (RLIMIT_AS) refuses that, a
// window is mapped instead and moved to the bytes asked for; an address then
// lasts until the next request. The window holds its addresses from the open
// on and moves inside them, so a move needs no more address space and a
// limit never refuses one; only a request wider than the window (a coded
// tile larger than it) takes a wider one, for good, which may be refused.
// The mapping is used by one thread at a time and takes no lock.
#pragma once

#include <cstdint>

#include "platform/os/FileHandle.h"
#include "platform/os/MappedView.h"

namespace raster {

class TRasterMapping {
 public:
  TRasterMapping() = default;
  // Maps the first fileEnd bytes of file (at most its real size), or where
  // the address space has no room for them (ENOMEM), a window of
  // windowBytes (a multiple of the granularity) at the start, keeping the
  // file open to move it. Throws "can not create file view for raster" when
  // neither can be mapped.
  TRasterMapping(os::FileHandle file, int64_t fileEnd, int64_t windowBytes, os::ViewAccess access);

  // The address of the length bytes (at least 1) at offset. Throws
  // std::bad_alloc when they do not lie inside the file end or the window
  // cannot be moved or widened to them.
  uint8_t* Bytes(int64_t offset, int64_t length) {
    const int64_t start = offset - FViewOffset;
    if (start >= 0 && start <= FViewLength - length) return reinterpret_cast<uint8_t*>(FView.Data()) + start;
    return Move(offset, length);
  }

  // Whether the whole file is mapped, every address lasting as long as the
  // mapping.
  bool Whole() const { return !FFile; }

 private:
  uint8_t* Move(int64_t offset, int64_t length);
  bool MoveWindow(int64_t offset, int64_t length);

  // Held only while a window is mapped.
  os::FileHandle FFile;
  os::ViewAccess FAccess = os::ViewAccess::Read;
  int64_t FFileEnd = 0;
  int64_t FWindowBytes = 0;
  os::MappedView FView;
  // The file bytes the view shows: the whole file, or the window's part.
  int64_t FViewOffset = 0;
  int64_t FViewLength = 0;
};

}  // namespace raster
