#include "core/FileReader64.h"

#include <algorithm>

#include "core/WindowUnit.h"

TFileReader64::TFileReader64(const char* name, uint32_t window)
    : FFile(os::FileHandle::OpenRead(name)), FWindowUnit(WindowUnit(window)) {
  if (!FFile || !FFile.Size(FFileSize)) throw "can't open file";
}

const char* TFileReader64::Get(uint64_t pos, uint32_t len) {
  return MapRange(pos, len) ? FView.Data() + (pos - FWindowStart) : nullptr;
}

bool TFileReader64::MapRange(uint64_t pos, uint32_t len) {
  if (len > FFileSize || pos > FFileSize - len) return false;
  const uint64_t end = pos + len;
  if (FView && FWindowStart <= pos && end <= FWindowStart + FView.Length()) return true;
  FView.Unmap();
  FWindowStart = pos / FWindowUnit * FWindowUnit;
  const uint64_t size = std::min(NextUnitBoundary(end - FWindowStart, FWindowUnit), FFileSize - FWindowStart);
  FView = os::MappedView::Map(FFile, FWindowStart, size, os::ViewAccess::Read);
  return static_cast<bool>(FView);
}

const char* TFileReader64::GetAtHand(uint64_t pos, uint64_t& len) {
  const uint64_t windowEnd = FWindowStart + FView.Length();
  const uint64_t atHand = FView && FWindowStart <= pos && pos < windowEnd ? windowEnd - pos
                                                                          : FWindowUnit - pos % FWindowUnit;
  len = std::min({len, atHand, uint64_t{UINT32_MAX}});
  return Get(pos, static_cast<uint32_t>(len));
}
