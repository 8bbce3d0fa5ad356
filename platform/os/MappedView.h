// A view of a file mapped into memory, owned from Map to Unmap or destruction.
// The view shares the file's page cache: a change is at once seen by every
// other view and reader of the file and is written to disk from there, so an
// unmapped view loses nothing and needs no flush.
//
// Views start at whole multiples of the allocation granularity, fixed at
// 65,536 bytes on every machine so that window arithmetic comes out the same
// everywhere. A view never reaches past the file's real end: touching such a
// view would kill the process instead of failing, so Map refuses it.
#pragma once

#include <cstdint>

#include "platform/os/FileHandle.h"

namespace os {

inline constexpr uint64_t kAllocationGranularity = 65536;

enum class ViewAccess { Read, Write };

class MappedView {
 public:
  MappedView() = default;
  MappedView(MappedView&& other) noexcept;
  MappedView& operator=(MappedView&& other) noexcept;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  ~MappedView() { Unmap(); }

  // Maps length bytes of file at offset (a multiple of the granularity); an
  // empty view when length is 0, the range passes the file's end, or the
  // system refuses. Write access needs a file opened for writing. On
  // failure errno says why: ENOMEM where the address space has no room for
  // the view (a limit on it), EINVAL for a range refused here.
  static MappedView Map(const FileHandle& file, uint64_t offset, uint64_t length, ViewAccess access);

  // length addresses held, without access, for MoveTo to show a file's
  // bytes in; an empty view when the system refuses (errno ENOMEM where the
  // address space has no room for them).
  static MappedView Reserve(uint64_t length);

  // Shows length bytes of file at offset, taken as Map takes them, in the
  // addresses this view holds (at least length of them) in place of what
  // they showed; the addresses past length stay held, without access. A
  // move takes no new address space, so a limit on it never refuses one.
  // False, leaving the view empty, when the view holds too few addresses,
  // the range is refused as Map refuses it, or the system refuses.
  bool MoveTo(const FileHandle& file, uint64_t offset, uint64_t length, ViewAccess access);

  explicit operator bool() const { return FData != nullptr; }
  char* Data() const { return FData; }
  // The addresses the view holds: the length it was mapped with.
  uint64_t Length() const { return FLength; }

  void Unmap();

 private:
  char* FData = nullptr;
  uint64_t FLength = 0;
};

}  // namespace os
