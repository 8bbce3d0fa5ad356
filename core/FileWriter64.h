// TFileWriter64: a new file written through a sliding window, with 64-bit
// positions. The constructor removes a file of that name and creates it anew,
// throwing "can't open file" when either fails (a folder or a file without a
// write permission bit under the name cannot be removed).
//
// The window is a buffer the writer owns and reuses; its bytes go to the file
// with pwrite when the window moves and on destruction. A window that moves
// back over bytes written before reads them back first.
//
// The file is grown in window units, each growth reserving the disk blocks
// before the write that needs them is acknowledged: a full disk or a file
// size limit makes that Write answer false, never a later write-out. Where a
// whole unit cannot be had, the growth reserves just the bytes the write
// needs, and so does every later one, so a file that fits the room is written
// whole. The file handle asks the file-size limit before growing, so that
// passing it raises no SIGXFSZ. A growth that fails even so is final (every later write
// that needs growth fails too); writes inside the space already reserved
// still succeed. On destruction the file is cut at the highest end any
// acknowledged write reached (a file never written ends up empty).
#pragma once

#include <cstdint>

#include "core/WindowBuffer.h"
#include "platform/os/FileHandle.h"

class TFileWriter64 {
 public:
  // window: the requested window size, taken up to the window unit.
  // ownerOnly: the new file is made for its owner alone (0600), for a caller
  // that gives it its permission bits afterwards, so that nobody may open it
  // in between and read through that descriptor what is written later.
  TFileWriter64(const char* name, uint32_t window, bool ownerOnly = false);
  // A writer on an empty file opened for reading and writing already;
  // throws "can't open file" for an empty handle.
  TFileWriter64(os::FileHandle file, uint32_t window);
  TFileWriter64(const TFileWriter64&) = delete;
  TFileWriter64& operator=(const TFileWriter64&) = delete;
  virtual ~TFileWriter64();

  // Copies len bytes to the position and moves the position past them. False,
  // with nothing written and the position kept, when data is null, the range
  // passes the largest possible file, its space cannot be reserved or the
  // window cannot be moved.
  bool Write(const void* data, uint32_t len);
  // Any position is accepted; a write after the end leaves zeros between.
  void SetPos(uint64_t pos) { FPosition = pos; }
  uint64_t GetPos() const { return FPosition; }
  // Makes the window hold [pos, pos + len), its space reserved: the changed
  // bytes of the old window go out with pwrite and the new window is read
  // back from the file. False when the range passes the largest possible
  // file, its space cannot be reserved, or the window cannot be written out
  // or read back. (The name is the system's; nothing is mapped.)
  bool MapRange(uint64_t pos, uint32_t len);
  // Drops every byte written at or after end, so the file ends there, and
  // moves the position there: what writers use to take back the part of a
  // record they could not finish. Nothing happens when end is past the end.
  void Truncate(uint64_t end);

  // The file written, for what the writer's owner sets besides its bytes
  // (owner, permission bits).
  const os::FileHandle& File() const { return FFile; }
  uint64_t WindowStart() const { return FWindow.Start(); }
  uint64_t WindowSize() const { return FWindow.Size(); }

 private:
  // Reserves the file's blocks up to the unit boundary past end, or up to
  // end where no whole unit can be had.
  bool Reserve(uint64_t end);
  // Grows the file to size with its blocks reserved.
  bool GrowTo(uint64_t size);
  // Writes the changed bytes of the window to the file.
  bool WriteOut();

  os::FileHandle FFile;
  bool FGrowthFailed = false;  // no later growth is tried
  bool FUnitRefused = false;   // growth asks for just the bytes a write needs
  bool FWriteOutFailed = false;  // acknowledged bytes were lost: every later write fails
  uint64_t FEnd = 0;       // the highest end of an acknowledged write; the file is cut here
  uint64_t FReserved = 0;  // the file's length, every block reserved
  uint64_t FStored = 0;    // the file holds zeros from here on, outside the window
  TWindowBuffer FWindow;
  uint64_t FDirtyFrom = 0;  // [FDirtyFrom, FDirtyTo): changed since the window was written out
  uint64_t FDirtyTo = 0;
  uint64_t FWindowUnit;
  uint64_t FPosition = 0;
};
