// TWindowBuffer: the bytes of one window of a file, [Start(), Start() +
// Size()), held in memory the window's owner allocates once and reuses. It
// only grows, when a window larger than any before is asked for, and then to
// at least twice what it had: a window that grows step by step costs copies
// in proportion to its final size, and takes at most twice its memory.
//
// Moving the window keeps the bytes it shares with the old one (they move
// inside the memory) and asks the owner to fill the rest, so a window that
// slides forward over a file reads each byte once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TWindowBuffer {
 public:
  // Fills length bytes at dest with the file's bytes at offset; false when
  // they cannot be had.
  using Fill = std::function<bool(uint64_t offset, char* dest, uint64_t length)>;

  TWindowBuffer() = default;
  TWindowBuffer(const TWindowBuffer&) = delete;
  TWindowBuffer& operator=(const TWindowBuffer&) = delete;
  virtual ~TWindowBuffer() = default;

  // Makes the window [start, start + size). When a fill fails the window is
  // left empty (size 0) and the answer is false; when no memory can be had
  // std::bad_alloc leaves the old window as it was.
  bool Move(uint64_t start, uint64_t size, const Fill& fill);
  // Leaves no window; the memory stays for the next one.
  void Clear() { FSize = 0; }

  // True when [pos, end) lies inside the window.
  bool Holds(uint64_t pos, uint64_t end) const { return FSize > 0 && FStart <= pos && end <= FStart + FSize; }
  char* Data() const { return FSize > 0 ? FData.get() : nullptr; }
  uint64_t Start() const { return FStart; }
  uint64_t Size() const { return FSize; }

 private:
  std::unique_ptr<char[]> FData;
  uint64_t FCapacity = 0;
  uint64_t FStart = 0;
  uint64_t FSize = 0;
};
