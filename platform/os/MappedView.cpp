#include "platform/os/MappedView.h"

#include <sys/mman.h>

#include <utility>

namespace os {

MappedView::MappedView(MappedView&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FLength(std::exchange(other.FLength, 0)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
  if (this != &other) {
    Unmap();
    FData = std::exchange(other.FData, nullptr);
    FLength = std::exchange(other.FLength, 0);
  }
  return *this;
}

MappedView MappedView::Map(const FileHandle& file, uint64_t offset, uint64_t length, ViewAccess access) {
  MappedView view;
  uint64_t size;
  if (!file || length == 0 || offset % kAllocationGranularity != 0 || !file.Size(size) || offset > size ||
      length > size - offset) {
    return view;
  }
  const int protection = access == ViewAccess::Write ? PROT_READ | PROT_WRITE : PROT_READ;
  void* data = ::mmap(nullptr, length, protection, MAP_SHARED, file.Descriptor(), static_cast<off_t>(offset));
  if (data == MAP_FAILED) return view;
  view.FData = static_cast<char*>(data);
  view.FLength = length;
  return view;
}

void MappedView::Unmap() {
  if (FData) ::munmap(FData, FLength);
  FData = nullptr;
  FLength = 0;
}

}  // namespace os
