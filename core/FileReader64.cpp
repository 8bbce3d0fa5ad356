/*
 * Serves byte ranges of a file from one reusable window buffer, refilled by positioned reads. Get
 * and GetAtHand go through MapRange, which keeps FFileSize in step with a file that shrinks
 * underneath.
 */
#include "core/FileReader64.h"

#include <algorithm>

#include "core/WindowUnit.h"

TFileReader64::TFileReader64(const char* name, uint32_t window)
    : FFile(os::FileHandle::OpenRead(name)), FWindowUnit(WindowUnit(window)) {
  if (!FFile || !FFile.Size(FFileSize)) throw "can't open file";
}

const char* TFileReader64::Get(uint64_t pos, uint32_t len) {
  return MapRange(pos, len) ? FWindow.Data() + (pos - FWindow.Start()) : nullptr;
}

bool TFileReader64::MapRange(uint64_t pos, uint32_t len) {
  // Comparing pos with FFileSize - len keeps pos + len from overflowing.
  if (len > FFileSize || pos > FFileSize - len) return false;
  const uint64_t end = pos + len;
  if (FWindow.Holds(pos, end)) return true;
  // The window starts at pos rounded down to a unit multiple (unit 4096, pos 5000: start 4096) and
  // never reaches past the file's end.
  const uint64_t start = pos / FWindowUnit * FWindowUnit;
  const uint64_t size = std::min(NextUnitBoundary(end - start, FWindowUnit), FFileSize - start);
  // Only an empty range at an end that falls on a unit multiple, an empty file included, gets
  // here.
  if (size == 0) {
    FWindow.Clear();
    return false;
  }
  if (FWindow.Move(start, size, [this](uint64_t offset, char* dest, uint64_t length) {
        return FFile.ReadAt(offset, dest, length);
      })) {
    return true;
  }
  // A file cut underneath reads from now on as a file that ends at the cut.
  uint64_t now;
  // It retries only when the file really shrank, so each retry has a smaller size and the
  // recursion ends.
  if (!FFile.Size(now) || now >= FFileSize) return false;
  FFileSize = now;
  return MapRange(pos, len);
}

const char* TFileReader64::GetAtHand(uint64_t pos, uint64_t& len) {
  const uint64_t windowEnd = FWindow.Start() + FWindow.Size();
  // Inside the window, len is cut to what the window still holds; outside it, to the rest of pos's
  // unit (unit 4096, pos 5000: 3192).
  const uint64_t atHand = FWindow.Holds(pos, pos + 1) ? windowEnd - pos : FWindowUnit - pos % FWindowUnit;
  len = std::min({len, atHand, uint64_t{UINT32_MAX}});
  const char* got = Get(pos, static_cast<uint32_t>(len));
  // The read met a cut: what is left before it is still at hand.
  if (!got && pos < FFileSize && len > FFileSize - pos) {
    len = FFileSize - pos;
    got = Get(pos, static_cast<uint32_t>(len));
  }
  return got;
}
