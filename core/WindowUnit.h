// The arithmetic of the file classes' windows and growth steps: the window
// buffers that TFileReader64 and TFileWriter64 fill with pread and pwrite,
// and the growth steps of TFileMap, which maps its file.
#pragma once

#include <cstdint>

#include "platform/os/MappedView.h"

// The smallest whole multiple of unit that is larger than n: (n / unit + 1) * unit.
// Callers keep n at most a file's largest size, so this cannot overflow.
constexpr uint64_t NextUnitBoundary(uint64_t n, uint64_t unit) { return (n / unit + 1) * unit; }

// The window unit made from a requested size r: one allocation granularity
// more than the whole multiples below r, even when r is itself a multiple
// (1,000,000 gives 1,048,576; 65,536 gives 131,072).
constexpr uint64_t WindowUnit(uint64_t request) { return NextUnitBoundary(request, os::kAllocationGranularity); }
