#include "platform/os/MappedView.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace os {

namespace {

// Whether length bytes of file at offset may be mapped: inside the file and
// starting on the granularity. Sets errno EINVAL for a range it refuses.
bool MayMap(const FileHandle& file, uint64_t offset, uint64_t length) {
  uint64_t size;
  if (!file || !file.Size(size)) return false;
  if (length == 0 || offset % kAllocationGranularity != 0 || offset > size || length > size - offset) {
    errno = EINVAL;
    return false;
  }
  return true;
}

int Protection(ViewAccess access) { return access == ViewAccess::Write ? PROT_READ | PROT_WRITE : PROT_READ; }

}  // namespace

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
  if (!MayMap(file, offset, length)) return view;
  void* data = ::mmap(nullptr, length, Protection(access), MAP_SHARED, file.Descriptor(), static_cast<off_t>(offset));
  if (data == MAP_FAILED) return view;
  view.FData = static_cast<char*>(data);
  view.FLength = length;
  return view;
}

MappedView MappedView::Reserve(uint64_t length) {
  MappedView view;
  void* data = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (data == MAP_FAILED) return view;
  view.FData = static_cast<char*>(data);
  view.FLength = length;
  return view;
}

// Both maps replace what the addresses held (MAP_FIXED), which the address
// space limit counts as no growth. A failed replacement may have removed the
// old pages already, so any failure gives up the addresses.
bool MappedView::MoveTo(const FileHandle& file, uint64_t offset, uint64_t length, ViewAccess access) {
  bool moved = FData && length <= FLength && MayMap(file, offset, length) &&
               ::mmap(FData, length, Protection(access), MAP_SHARED | MAP_FIXED, file.Descriptor(),
                      static_cast<off_t>(offset)) != MAP_FAILED;
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t shown = (length + page - 1) / page * page;
  if (moved && shown < FLength) {
    moved = ::mmap(FData + shown, FLength - shown, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE,
                   -1, 0) != MAP_FAILED;
  }
  if (!moved) Unmap();
  return moved;
}

void MappedView::Unmap() {
  if (FData) ::munmap(FData, FLength);
  FData = nullptr;
  FLength = 0;
}

}  // namespace os
