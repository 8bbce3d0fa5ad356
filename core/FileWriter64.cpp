#include "core/FileWriter64.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/WindowUnit.h"

TFileWriter64::TFileWriter64(const char* name, uint32_t window) : FWindowUnit(WindowUnit(window)) {
  os::DeleteFile(name);
  FFile = os::FileHandle::CreateNew(name);
  if (!FFile) throw "can't open file";
}

TFileWriter64::TFileWriter64(os::FileHandle file, uint32_t window)
    : FFile(std::move(file)), FWindowUnit(WindowUnit(window)) {
  if (!FFile) throw "can't open file";
}

// The file ends where the last write-out ended: a file that grew to reserve
// is cut there, before the last head goes out, so that a head never stands
// over zeros past what it counts that a kill before the cut would leave (a
// head counting no record over them would read as another writer's file
// never finished). Setting the length it has already gives back the blocks
// reserved past it; the file is whole without that.
TFileWriter64::~TFileWriter64() {
  if (!FWriteOutFailed && FLength > FCommitted) CutTo(FCommitted);
  WriteOut();
  FFile.SetEnd(FStored);
}

void TFileWriter64::Commit(std::string_view head) {
  const bool first = !FCommits;
  FCommits = true;
  FCommitted = FEnd;
  if (!head.empty() && head.size() <= kMaxHead) {
    std::memcpy(FHead, head.data(), head.size());
    FHeadSize = uint32_t(head.size());
    FHeadStale = true;
  }
  // The first commit writes out at once, so that a new file holds its first
  // bytes (a binary dataset's head) and is a dataset from the start.
  if (first) WriteOut();
}

bool TFileWriter64::Write(const void* data, uint32_t len) {
  if (!data || !MapRange(FPosition, len)) return false;
  std::memcpy(FWindow.Data() + (FPosition - FWindow.Start()), data, len);
  if (len > 0) {
    const bool dirty = FDirtyFrom < FDirtyTo;
    FDirtyFrom = dirty ? std::min(FDirtyFrom, FPosition) : FPosition;
    FDirtyTo = dirty ? std::max(FDirtyTo, FPosition + len) : FPosition + len;
  }
  FPosition += len;
  FEnd = std::max(FEnd, FPosition);
  if (!FCommits) FCommitted = FEnd;
  return true;
}

bool TFileWriter64::MapRange(uint64_t pos, uint32_t len) {
  if (FWriteOutFailed || pos > os::kMaxFileSize - len) return false;
  const uint64_t end = pos + len;
  if (end > FReserved && !Reserve(std::max(FEnd, end))) return false;
  if (FWindow.Holds(pos, end)) return true;
  if (!WriteOut()) return false;
  // Bytes not yet committed stay in the window, which therefore reaches
  // from them to the range asked for.
  const bool uncommitted = FCommitted < FEnd;
  const uint64_t first = uncommitted ? std::min(pos, FCommitted) : pos;
  const uint64_t last = uncommitted ? std::max(end, FEnd) : end;
  const uint64_t start = first / FWindowUnit * FWindowUnit;
  // Bytes the file holds are read back, so a rewrite of an earlier part keeps
  // the bytes around it; past them the file holds only zeros.
  const bool moved = FWindow.Move(start, NextUnitBoundary(last - start, FWindowUnit),
                                  [this](uint64_t offset, char* dest, uint64_t length) {
                                    const uint64_t stored = offset < FStored ? std::min(length, FStored - offset) : 0;
                                    std::memset(dest + stored, 0, length - stored);
                                    return stored == 0 || FFile.ReadAt(offset, dest, stored);
                                  });
  if (!moved) {
    // The window is gone with the bytes it held that the file has not.
    FWriteOutFailed = true;
    FDirtyFrom = FDirtyTo = 0;
  }
  return moved;
}

void TFileWriter64::Truncate(uint64_t end) {
  if (end >= FEnd) return;
  FPosition = end;
  FEnd = end;
  FCommitted = std::min(FCommitted, end);
  FDirtyTo = std::min(FDirtyTo, end);
  if (FDirtyFrom >= FDirtyTo) FDirtyFrom = FDirtyTo = 0;
  const uint64_t windowEnd = FWindow.Start() + FWindow.Size();
  if (FWindow.Size() > 0 && end < windowEnd) {
    const uint64_t from = std::max(end, FWindow.Start());
    std::memset(FWindow.Data() + (from - FWindow.Start()), 0, windowEnd - from);
  }
  // Bytes past end that reached the file go with their blocks, so whatever
  // is written there later finds zeros around it, as in a file never written.
  if (FStored > end && !CutTo(end)) FWriteOutFailed = true;
}

bool TFileWriter64::Reserve(uint64_t end) {
  // A failed reservation is final, so the writer never pays again for a disk
  // that is full, and the bytes it could not write stay a clear end of the file.
  if (FGrowthFailed) return false;
  // A whole unit spares a reservation at almost every write. Once the room
  // could not give one, it would only refuse again: the last of the room is
  // taken write by write.
  if (!FUnitRefused) {
    FUnitRefused = !ReserveTo(NextUnitBoundary(end, FWindowUnit));
    if (!FUnitRefused) return true;
  }
  FGrowthFailed = !ReserveTo(end);
  return !FGrowthFailed;
}

// Past the file's end where the file system keeps the length so; elsewhere
// by growing the file, for good.
bool TFileWriter64::ReserveTo(uint64_t size) {
  if (size <= FReserved) return true;
  if (!FGrows) {
    if (FFile.ReserveKeepingSize(FReserved, size - FReserved)) {
      FReserved = size;
      return true;
    }
    if (errno != EOPNOTSUPP) return false;
    FGrows = true;
  }
  if (!FFile.Grow(size)) return false;
  FReserved = size;
  FLength = std::max(FLength, size);
  return true;
}

// Only the changed bytes inside the window go out: the range is cut to the
// window whatever state the dirty range was left in. The bytes go out before
// the head that counts them, in a write of its own: a process killed at any
// instant leaves a head that counts only bytes the file holds, and at most
// bytes past what it counts. A failure cuts the file back to what it held
// before, which is what the head last written counts.
bool TFileWriter64::WriteOut() {
  if (FWriteOutFailed) return false;
  const uint64_t before = FStored;
  const uint64_t from = std::max({FDirtyFrom, FWindow.Start(), FHeadStale ? uint64_t(FHeadSize) : 0});
  const uint64_t to = std::min({FDirtyTo, FCommitted, FWindow.Start() + FWindow.Size()});
  bool written = true;
  if (from < to) {
    written = WriteMarked(from, to);
    if (written) {
      FStored = std::max(FStored, to);
      FLength = std::max(FLength, to);
      FDirtyFrom = to;
    }
  }
  if (written && FHeadStale && std::max<uint64_t>(FStored, FHeadSize) >= FCommitted) {
    written = FFile.WriteAt(0, FHead, FHeadSize);
    if (written) {
      // The window's copy of the head's bytes follows, so that a later
      // write-out through them keeps it.
      if (FWindow.Holds(0, FHeadSize)) std::memcpy(FWindow.Data(), FHead, FHeadSize);
      FStored = std::max<uint64_t>(FStored, FHeadSize);
      FLength = std::max<uint64_t>(FLength, FHeadSize);
      FDirtyFrom = std::max<uint64_t>(FDirtyFrom, FHeadSize);
      FHeadStale = false;
    }
  }
  if (FDirtyFrom >= FDirtyTo) FDirtyFrom = FDirtyTo = 0;
  if (!written) {
    FWriteOutFailed = true;
    FDirtyFrom = FDirtyTo = 0;
    CutTo(before);
  }
  return written;
}

// The file reaches past the bytes before any of them is written, so the
// piece a kill leaves is followed by zeros, never by the end of the file; the
// first byte, a zero in the file until then, goes out last.
bool TFileWriter64::WriteMarked(uint64_t from, uint64_t to) {
  if (FLength < to) {
    if (!FFile.SetEnd(to)) return false;
    FLength = to;
  }
  const char* bytes = FWindow.Data() + (from - FWindow.Start());
  return FFile.WriteAt(from + 1, bytes + 1, to - from - 1) && FFile.WriteAt(from, bytes, 1);
}

bool TFileWriter64::CutTo(uint64_t end) {
  FStored = std::min(FStored, end);
  if (FLength <= end) return true;
  if (!FFile.SetEnd(end)) return false;
  FLength = end;
  FReserved = std::min(FReserved, end);
  return true;
}
