#include "core/FileWriter64.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/WindowUnit.h"

TFileWriter64::TFileWriter64(const char* name, uint32_t window, bool ownerOnly) : FWindowUnit(WindowUnit(window)) {
  os::DeleteFile(name);
  FFile = ownerOnly ? os::FileHandle::CreatePrivate(name) : os::FileHandle::CreateNew(name);
  if (!FFile) throw "can't open file";
}

TFileWriter64::TFileWriter64(os::FileHandle file, uint32_t window)
    : FFile(std::move(file)), FWindowUnit(WindowUnit(window)) {
  if (!FFile) throw "can't open file";
}

TFileWriter64::~TFileWriter64() {
  WriteOut();
  FFile.SetEnd(FEnd);
}

bool TFileWriter64::Write(const void* data, uint32_t len) {
  if (!data || !MapRange(FPosition, len)) return false;
  std::memcpy(FWindow.Data() + (FPosition - FWindow.Start()), data, len);
  if (len > 0) {
    FDirtyFrom = FDirtyFrom < FDirtyTo ? std::min(FDirtyFrom, FPosition) : FPosition;
    FDirtyTo = std::max(FDirtyTo, FPosition + len);
  }
  FPosition += len;
  FEnd = std::max(FEnd, FPosition);
  return true;
}

bool TFileWriter64::MapRange(uint64_t pos, uint32_t len) {
  if (FWriteOutFailed || pos > os::kMaxFileSize - len) return false;
  const uint64_t end = pos + len;
  if (end < FReserved && FWindow.Holds(pos, end)) return true;
  if (end >= FReserved && !Reserve(std::max(FEnd, end))) return false;
  if (!WriteOut()) return false;
  const uint64_t start = pos / FWindowUnit * FWindowUnit;
  // Bytes the file holds are read back, so a rewrite of an earlier part keeps
  // the bytes around it; past them the file holds only zeros.
  return FWindow.Move(start, NextUnitBoundary(end - start, FWindowUnit),
                      [this](uint64_t offset, char* dest, uint64_t length) {
                        const uint64_t stored = offset < FStored ? std::min(length, FStored - offset) : 0;
                        std::memset(dest + stored, 0, length - stored);
                        return stored == 0 || FFile.ReadAt(offset, dest, stored);
                      });
}

void TFileWriter64::Truncate(uint64_t end) {
  if (end >= FEnd) return;
  FPosition = end;
  FEnd = end;
  FDirtyTo = std::min(FDirtyTo, end);
  const uint64_t windowEnd = FWindow.Start() + FWindow.Size();
  if (FWindow.Size() > 0 && end < windowEnd) {
    const uint64_t from = std::max(end, FWindow.Start());
    std::memset(FWindow.Data() + (from - FWindow.Start()), 0, windowEnd - from);
  }
  // The blocks past end go with the bytes they held, so whatever is written
  // there later finds zeros around it, as in a file never written; writing
  // there needs a growth again.
  FStored = std::min(FStored, end);
  FReserved = std::min(FReserved, end);
  if (!FFile.SetEnd(FReserved)) FWriteOutFailed = true;
}

bool TFileWriter64::Reserve(uint64_t end) {
  // A failed growth is final, so the writer never pays again for a disk that
  // is full, and the bytes it could not write stay a clear end of the file.
  if (FGrowthFailed) return false;
  // A whole unit spares a reservation at almost every write. Once the room
  // could not give one, it would only refuse again: the last of the room is
  // taken write by write.
  if (!FUnitRefused) {
    const uint64_t unitEnd = NextUnitBoundary(end, FWindowUnit);
    FUnitRefused = !GrowTo(unitEnd);
    if (!FUnitRefused) return true;
  }
  FGrowthFailed = !GrowTo(end);
  return !FGrowthFailed;
}

bool TFileWriter64::GrowTo(uint64_t size) {
  if (!FFile.Grow(size)) return false;
  FReserved = std::max(FReserved, size);
  return true;
}

bool TFileWriter64::WriteOut() {
  if (FDirtyFrom >= FDirtyTo) return true;
  const char* bytes = FWindow.Data() + (FDirtyFrom - FWindow.Start());
  if (!FFile.WriteAt(FDirtyFrom, bytes, FDirtyTo - FDirtyFrom)) FWriteOutFailed = true;
  FStored = std::max(FStored, FDirtyTo);
  FDirtyFrom = FDirtyTo = 0;
  return !FWriteOutFailed;
}
