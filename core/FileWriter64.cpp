#include "core/FileWriter64.h"

#include <cstring>

#include "core/WindowUnit.h"

TFileWriter64::TFileWriter64(const char* name, uint32_t window) : FWindowUnit(WindowUnit(window)) {
  os::DeleteFile(name);
  FFile = os::FileHandle::CreateNew(name);
  if (!FFile) throw "can't open file";
}

TFileWriter64::~TFileWriter64() {
  FView.Unmap();
  FFile.SetEnd(FEnd);
}

bool TFileWriter64::Write(const void* data, uint32_t len) {
  if (!data || !MapRange(FPosition, len)) return false;
  std::memcpy(FView.Data() + (FPosition - FWindowStart), data, len);
  FPosition += len;
  return true;
}

bool TFileWriter64::MapRange(uint64_t pos, uint32_t len) {
  if (pos > os::kMaxFileSize - len) return false;
  const uint64_t end = pos + len;
  if (end > FEnd) FEnd = end;
  if (FView && FWindowStart <= pos && end <= FWindowStart + FView.Length()) return true;
  FView.Unmap();
  // A failed growth is final: a later write that succeeded would leave the
  // lost bytes as zeros in a file its writer believes whole.
  if (FGrowthFailed) return false;
  if (end >= FMappingSize) {
    FMappingSize = NextUnitBoundary(FEnd, FWindowUnit);
    FGrowthFailed = !FFile.Grow(FMappingSize);
    if (FGrowthFailed) return false;
  }
  FWindowStart = pos / FWindowUnit * FWindowUnit;
  FView = os::MappedView::Map(FFile, FWindowStart, NextUnitBoundary(end - FWindowStart, FWindowUnit), os::ViewAccess::Write);
  // Writers fill their windows front to back: taking the pages in one call
  // costs far less than a fault on each.
  FView.Prefault();
  return static_cast<bool>(FView);
}
