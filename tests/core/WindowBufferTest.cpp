#include "core/WindowBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The byte of a file at offset, in a pattern that does not repeat within a
// window, so that a byte kept in the wrong place shows.
char ByteAt(uint64_t offset) { return char(offset * 7 + offset / 251); }

bool FillFromFile(uint64_t offset, char* dest, uint64_t length) {
  for (uint64_t i = 0; i < length; ++i) dest[i] = ByteAt(offset + i);
  return true;
}

bool Holds(const TWindowBuffer& window) {
  for (uint64_t i = 0; i < window.Size(); ++i) {
    if (window.Data()[i] != ByteAt(window.Start() + i)) return false;
  }
  return true;
}

// A window that grows a piece at a time (a writer's record longer than any
// window before) takes new memory only when it at least doubles: 4,096
// pieces cost a dozen allocations, each copying what the window held, so
// the bytes copied stay a small multiple of the window, not its square over
// the piece.
TEST(WindowBuffer, GrowingPieceByPieceAllocatesLogarithmicallyOften) {
  constexpr uint64_t kPiece = 4096, kPieces = 4096;
  TWindowBuffer window;
  int allocations = 0;
  uint64_t copied = 0;
  const char* memory = nullptr;
  for (uint64_t pieces = 1; pieces <= kPieces; ++pieces) {
    const uint64_t held = window.Size();
    uint64_t filled = 0;
    ASSERT_TRUE(window.Move(0, pieces * kPiece, [&](uint64_t offset, char* dest, uint64_t length) {
      filled += length;
      return FillFromFile(offset, dest, length);
    }));
    EXPECT_EQ(filled, kPiece) << "only the new piece is read";
    if (window.Data() != memory) {
      ++allocations;
      copied += held;
      memory = window.Data();
    }
  }
  EXPECT_TRUE(Holds(window));
  EXPECT_LE(allocations, 14);
  EXPECT_LE(copied, 2 * kPieces * kPiece);
}

// Sliding forward keeps the shared bytes inside the memory it has and reads
// only the rest; a window past the old one reads all of it.
TEST(WindowBuffer, SlidingKeepsTheSharedBytes) {
  TWindowBuffer window;
  ASSERT_TRUE(window.Move(100, 1000, FillFromFile));
  const char* memory = window.Data();
  uint64_t filled = 0;
  const auto counting = [&](uint64_t offset, char* dest, uint64_t length) {
    filled += length;
    return FillFromFile(offset, dest, length);
  };
  ASSERT_TRUE(window.Move(600, 1000, counting));
  EXPECT_EQ(filled, 500u);
  EXPECT_EQ(window.Data(), memory);
  EXPECT_TRUE(Holds(window));
  filled = 0;
  ASSERT_TRUE(window.Move(5000, 800, counting));
  EXPECT_EQ(filled, 800u);
  EXPECT_TRUE(Holds(window));
}

}  // namespace
