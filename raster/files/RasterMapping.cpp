#include "raster/files/RasterMapping.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace raster {

namespace {

constexpr int64_t kGranularity = int64_t(os::kAllocationGranularity);

}  // namespace

// Any failure of the whole mapping other than the address space's (a file
// system that maps nothing, a file shortened meanwhile) would fail a window
// too, and is answered as before.
TRasterMapping::TRasterMapping(os::FileHandle file, int64_t fileEnd, int64_t windowBytes, os::ViewAccess access)
    : FAccess(access), FFileEnd(fileEnd), FWindowBytes(windowBytes) {
  FView = os::MappedView::Map(file, 0, uint64_t(fileEnd), access);
  if (FView) {
    FViewLength = fileEnd;
    return;
  }
  if (errno != ENOMEM) throw "can not create file view for raster";
  FFile = std::move(file);
  if (!MoveWindow(0, 1)) throw "can not create file view for raster";
}

uint8_t* TRasterMapping::Move(int64_t offset, int64_t length) {
  if (!MoveWindow(offset, length)) throw std::bad_alloc();
  return reinterpret_cast<uint8_t*>(FView.Data()) + (offset - FViewOffset);
}

// The view starts at the granule that holds offset, so a window takes any
// request at least one granule shorter than itself. A window too narrow for
// the request, or lost to a failed move, gives its addresses back before a
// wider one is taken, as the limit may leave room for only one.
bool TRasterMapping::MoveWindow(int64_t offset, int64_t length) {
  if (Whole() || offset < 0 || length < 1 || offset > FFileEnd - length) return false;
  FViewLength = 0;
  if (!FView || length + kGranularity > int64_t(FView.Length())) {
    FView.Unmap();
    FWindowBytes = std::max(FWindowBytes, (length + 2 * kGranularity - 1) / kGranularity * kGranularity);
    FView = os::MappedView::Reserve(uint64_t(FWindowBytes));
    if (!FView) return false;
  }
  FViewOffset = offset / kGranularity * kGranularity;
  const int64_t viewLength = std::min(FWindowBytes, FFileEnd - FViewOffset);
  if (!FView.MoveTo(FFile, uint64_t(FViewOffset), uint64_t(viewLength), FAccess)) return false;
  FViewLength = viewLength;
  return true;
}

}  // namespace raster
