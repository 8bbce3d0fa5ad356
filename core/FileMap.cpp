#include "core/FileMap.h"

#include <sys/stat.h>

#include <utility>

#include "core/WindowUnit.h"
#include "platform/os/Uninterrupted.h"

TFileMap::TFileMap(const char* name, uint32_t initialSize)
    : FFile(os::FileHandle::OpenOrCreate(name)), FStep(static_cast<uint32_t>(WindowUnit(1000000))) {
  MapExisting();
  if (FSize == 0) SetSize(initialSize);
}

TFileMap::TFileMap(const char* name, TExisting) : TFileMap(os::FileHandle::OpenReadWrite(name)) {}

TFileMap::TFileMap(os::FileHandle file)
    : FFile(std::move(file)), FStep(static_cast<uint32_t>(WindowUnit(1000000))) {
  MapExisting();
}

TFileMap::~TFileMap() {
  FView.Unmap();
  CutTo(FSize);
}

// A file of the right length is left alone: an open and close that changed
// nothing does not even touch its times.
bool TFileMap::CutTo(uint32_t n) const {
  uint64_t length;
  return (FFile.Size(length) && length == n) || FFile.SetEnd(n);
}

// The blocks of the whole file are reserved before it is mapped for writing:
// a write into a hole of a sparse file on a full disk would otherwise kill the
// process instead of failing here.
void TFileMap::MapExisting() {
  uint64_t size;
  if (!FFile || !FFile.Size(size) || size > UINT32_MAX || !FFile.Reserve(0, size)) throw "can't open file";
  FSize = static_cast<uint32_t>(size);
  if (FSize != 0) Fit();
}

bool TFileMap::HeldAt(const char* name) const {
  struct stat named;
  return name && os::Uninterrupted([&] { return ::lstat(name, &named); }) == 0 && S_ISREG(named.st_mode) &&
         os::Holds(FFile, named);
}

void TFileMap::SetSize(uint32_t n) {
  if (n <= FCapacity) {
    FSize = n;
    return;
  }
  const uint64_t capacity = NextUnitBoundary(n, FStep);
  if (capacity > UINT32_MAX) throw "can't map file";
  FView.Unmap();
  FCapacity = static_cast<uint32_t>(capacity);
  FSize = n;
  if (!FFile.Grow(FCapacity)) throw "can't map file";
  MapWhole();
}

void TFileMap::Fit() {
  if (FCapacity == FSize) return;
  FView.Unmap();
  FCapacity = FSize;
  if (!CutTo(FSize)) throw "can't map file";
  MapWhole();
}

void TFileMap::MapWhole() {
  FView = os::MappedView::Map(FFile, 0, FCapacity, os::ViewAccess::Write);
  if (!FView) throw "can't map file";
}
