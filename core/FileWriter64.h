// TFileWriter64: a new file written through a sliding writable window, with
// 64-bit positions. The constructor removes a file of that name and creates
// it anew, throwing "can't open file" when either fails (a folder or a file
// without a write permission bit under the name cannot be removed).
//
// The file is grown in window units, each growth reserving the disk blocks,
// so a full disk makes Write answer false; once a growth has failed every
// later write fails too. On destruction the file is cut at the highest end of
// any range a write asked for (a file never written ends up empty).
#pragma once

#include <cstdint>

#include "platform/os/FileHandle.h"
#include "platform/os/MappedView.h"

class TFileWriter64 {
 public:
  // window: the requested window size, taken up to the window unit.
  TFileWriter64(const char* name, uint32_t window);
  TFileWriter64(const TFileWriter64&) = delete;
  TFileWriter64& operator=(const TFileWriter64&) = delete;
  virtual ~TFileWriter64();

  // Copies len bytes to the position and moves the position past them. False,
  // with nothing written and the position kept, when data is null, the range
  // passes the largest possible file or cannot be mapped.
  bool Write(const void* data, uint32_t len);
  // Any position is accepted; a write after the end leaves zeros between.
  void SetPos(uint64_t pos) { FPosition = pos; }
  uint64_t GetPos() const { return FPosition; }
  // Makes [pos, pos + len) writable through the window.
  bool MapRange(uint64_t pos, uint32_t len);

  uint64_t WindowStart() const { return FWindowStart; }
  uint64_t WindowSize() const { return FView.Length(); }

 private:
  os::FileHandle FFile;
  bool FGrowthFailed = false;  // every later write fails
  uint64_t FEnd = 0;           // the file is cut here on close
  uint64_t FMappingSize = 0;
  os::MappedView FView;
  uint64_t FWindowStart = 0;
  uint64_t FWindowUnit;
  uint64_t FPosition = 0;
};
