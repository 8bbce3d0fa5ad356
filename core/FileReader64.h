// TFileReader64: an existing file read through a sliding window, with 64-bit
// positions. The constructor throws "can't open file" when the file is
// missing, is no regular file or cannot be opened for reading.
//
// The window is a buffer the reader owns and reuses, filled with pread; a
// range inside it costs no system call. A window never reaches past the end
// of the file as it was when opened. A file cut or rewritten underneath is no
// danger: a read that meets the cut takes the file's new size, so a cut file
// reads as a file that ends there, and bytes past it fail (null or false).
// Bytes another process appends are read once TakeSize has taken the new
// size. An empty file has no window.
#pragma once

#include <cstdint>

#include "core/WindowBuffer.h"
#include "platform/os/FileHandle.h"

// The text that the readers of the library throw for bytes of their file that
// could not be read, told apart from a damaged file by its address.
inline constexpr char kReadFailed[] = "can't map file";

class TFileReader64 {
 public:
  // window: the requested window size, taken up to the window unit.
  TFileReader64(const char* name, uint32_t window);
  TFileReader64(const TFileReader64&) = delete;
  TFileReader64& operator=(const TFileReader64&) = delete;
  virtual ~TFileReader64() = default;

  // The len bytes at pos, or null when they pass the end of the file or
  // cannot be read. Valid until the next Get or ReadLine on this object.
  const char* Get(uint64_t pos, uint32_t len);
  // Fills the window with pread so that it holds [pos, pos + len), unless it
  // holds the range already; false when the range passes the end of the file
  // or cannot be read. (The name is the system's; nothing is mapped.)
  bool MapRange(uint64_t pos, uint32_t len);

  uint64_t FileSize() const { return FFileSize; }
  // Takes the file's size as it is now, so that a file that grew since it was
  // opened reads to its new end; false when the size cannot be had.
  bool TakeSize() { return FFile.Size(FFileSize); }
  // Whether [pos, pos + len) lies inside the file as it is now (a cut file
  // ends at the cut): where Get fails on such a range, the bytes could not be
  // read.
  bool Inside(uint64_t pos, uint64_t len) const { return len <= FFileSize && pos <= FFileSize - len; }
  uint64_t WindowStart() const { return FWindow.Start(); }
  uint64_t WindowSize() const { return FWindow.Size(); }

 protected:
  // Up to len bytes at pos, len shortened to what the current window holds
  // from pos (or to the rest of pos's window unit when pos lies outside it),
  // so that long reads move the window unit by unit; never shortened to 0.
  const char* GetAtHand(uint64_t pos, uint64_t& len);

 private:
  os::FileHandle FFile;
  uint64_t FFileSize = 0;
  TWindowBuffer FWindow;
  uint64_t FWindowUnit;
};
