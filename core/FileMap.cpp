#include "core/FileMap.h"

#include "core/WindowUnit.h"

TFileMap::TFileMap(const char* name, uint32_t initialSize)
    : FFile(os::FileHandle::OpenOrCreate(name)), FStep(static_cast<uint32_t>(WindowUnit(1000000))) {
  uint64_t size;
  if (!FFile || !FFile.Size(size) || size > UINT32_MAX) throw "can't open file";
  FSize = static_cast<uint32_t>(size);
  if (FSize == 0) {
    SetSize(initialSize);
  } else {
    Fit();
  }
}

TFileMap::~TFileMap() {
  FView.Unmap();
  FFile.SetEnd(FSize);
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
  if (!FFile.SetEnd(FSize)) throw "can't map file";
  MapWhole();
}

void TFileMap::MapWhole() {
  FView = os::MappedView::Map(FFile, 0, FCapacity, os::ViewAccess::Write);
  if (!FView) throw "can't map file";
}
