// TFileWriter64: a new file written through a sliding window, with 64-bit
// positions. The constructor removes a file of that name and creates it anew,
// throwing "can't open file" when either fails (a folder or a file without a
// write permission bit under the name cannot be removed).
//
// The window is a buffer the writer owns and reuses; its bytes go to the file
// with pwrite when the window moves and on destruction, and the range written
// out always lies inside it. A window that moves back over bytes written
// before reads them back first.
//
// A writer whose owner calls Commit writes out only the bytes before its
// latest commit point (a dataset writer commits after each whole record) and
// keeps the rest in the window, so every write-out ends at a record's end;
// with each write-out it rewrites the head given to Commit at the file's
// start, in a write of its own after the bytes it counts, so that a head
// which counts the records counts exactly those the file holds once the
// write-out is done. A writer that never commits writes out everything.
//
// A write-out is marked so that a process killed inside it (Linux stops a
// large write at a page) leaves nothing a reader takes for bytes written
// whole: the file first reaches past the write-out's bytes (with zeros where
// it did not reach yet), so a cut one leaves zeros right after its piece;
// then its bytes go out but the first, and its first byte last, so until all
// of it is in the file it starts with a zero byte. The bytes before it stay
// whole; the head, where there is one, counts only them.
//
// Space is reserved in window units before the write that needs it is
// acknowledged, without changing the file's length where the file system
// can (elsewhere the file grows and is cut on destruction): a full disk or a
// file-size limit makes that Write answer false, never a later write-out, and
// between write-outs the file's length is what was written out (a grown
// file's zeros past it read as the mark above). Where a whole unit cannot
// be had, the reservation takes just the bytes the write needs, and so does
// every later one, so a file that fits the room is written whole. The file
// handle asks the file-size limit first, so passing it raises no SIGXFSZ. A
// reservation that fails even so is final (every later write that needs one
// fails too); writes inside the space already reserved still succeed. A
// failed write-out is final: every later write and MapRange fails, and the
// file is cut back to what it held before that write-out began.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/WindowBuffer.h"
#include "platform/os/FileHandle.h"

class TFileWriter64 {
 public:
  // window: the requested window size, taken up to the window unit.
  TFileWriter64(const char* name, uint32_t window);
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
  // Everything written so far is committed: the next write-out takes it to
  // the file, and head (at most kMaxHead bytes) is written at the file's
  // start with it. An empty head leaves the file's start to the writes. The
  // first commit writes out at once.
  void Commit(std::string_view head = {});
  static constexpr uint32_t kMaxHead = 64;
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
  // Whether a write-out failed, so that bytes acknowledged before may be
  // missing from the file.
  bool Failed() const { return FWriteOutFailed; }

  // The file written, for what the writer's owner sets besides its bytes
  // (owner, permission bits).
  const os::FileHandle& File() const { return FFile; }
  uint64_t WindowStart() const { return FWindow.Start(); }
  uint64_t WindowSize() const { return FWindow.Size(); }

 private:
  // Reserves the file's blocks up to the unit boundary past end, or up to
  // end where no whole unit can be had.
  bool Reserve(uint64_t end);
  // Reserves the blocks up to size.
  bool ReserveTo(uint64_t size);
  // Writes the changed bytes of the window that are committed to the file,
  // then the head.
  bool WriteOut();
  // Writes the window's bytes [from, to) to the file, marked (see above).
  bool WriteMarked(uint64_t from, uint64_t to);
  // Cuts the file to end where it is longer; false when the cut fails.
  bool CutTo(uint64_t end);

  os::FileHandle FFile;
  bool FGrowthFailed = false;    // no later reservation is tried
  bool FUnitRefused = false;     // a reservation asks for just the bytes a write needs
  bool FGrows = false;           // the file system reserves only by growing the file
  bool FWriteOutFailed = false;  // acknowledged bytes were lost: every later write fails
  bool FCommits = false;         // the owner commits: only committed bytes go out
  uint64_t FEnd = 0;             // the highest end of an acknowledged write
  uint64_t FCommitted = 0;       // the bytes before this are committed
  uint64_t FReserved = 0;        // blocks are reserved up to here
  uint64_t FStored = 0;          // the file holds the bytes written out up to here
  uint64_t FLength = 0;          // the file's length
  TWindowBuffer FWindow;
  uint64_t FDirtyFrom = 0;  // [FDirtyFrom, FDirtyTo): changed since written out; empty when equal
  uint64_t FDirtyTo = 0;
  uint64_t FWindowUnit;
  uint64_t FPosition = 0;
  char FHead[kMaxHead];
  uint32_t FHeadSize = 0;
  bool FHeadStale = false;  // the head has changed since it was written
};
