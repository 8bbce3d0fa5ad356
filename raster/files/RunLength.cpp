/*
 * Codes and decodes run-length tiles. WalkRuns holds the single decode loop, so RleDecompress and
 * RleFills accept exactly the same inputs: one copies cells, the other only checks them.
 */
#include "raster/files/RunLength.h"

#include <cstring>

#include "core/Bytes.h"

namespace raster {

namespace {

constexpr int64_t kCountBytes = 2;
constexpr int64_t kMaxRunCount = 65535;

// Walks the runs as RleDecompress does, handing each run to emit as (output
// position, count, cell); answers whether exactly dstLen bytes came out.
template <class Emit>
bool WalkRuns(int64_t dstLen, const void* src, int64_t srcLen, int64_t cellSize, Emit emit) {
  if (!src || dstLen < 0 || srcLen < 0 || cellSize < 1) return false;
  const auto* bytes = static_cast<const uint8_t*>(src);
  int64_t in = 0;
  int64_t out = 0;
  while (in < srcLen && out < dstLen) {
    // Both tests subtract, so a run needs its two count bytes and a whole cell still in the
    // source, with no sum that can overflow.
    if (srcLen - in < kCountBytes || srcLen - in - kCountBytes < cellSize) return false;
    const int64_t count = LoadLE<uint16_t>(bytes + in);
    const uint8_t* cell = bytes + in + kCountBytes;
    // Dividing keeps count * cellSize from overflowing: 10 bytes left with cellSize 4 allow a
    // count of at most 2.
    if (count > (dstLen - out) / cellSize) return false;
    emit(out, count, cell);
    out += count * cellSize;
    in += kCountBytes + cellSize;
  }
  // Source bytes left after the output fills are ignored; only a short output fails.
  return out == dstLen;
}

}  // namespace

int64_t RleCompress(void* dst, const void* src, int64_t srcLen, int64_t cellSize) {
  if (!dst || !src || srcLen <= 0 || cellSize < 1 || srcLen % cellSize != 0) return 0;
  const auto* in = static_cast<const uint8_t*>(src);
  auto* out = static_cast<uint8_t*>(dst);
  const int64_t runBytes = kCountBytes + cellSize;
  int64_t position = 0;
  int64_t written = 0;
  // Stops once the output can no longer end shorter than the input.
  while (position < srcLen && written < srcLen) {
    const uint8_t* cell = in + position;
    int64_t count = 1;
    position += cellSize;
    // A run stops at 65535 so its count fits the 16-bit word; a longer stretch goes on in a
    // further run.
    while (position < srcLen && count < kMaxRunCount && std::memcmp(in + position, cell, size_t(cellSize)) == 0) {
      ++count;
      position += cellSize;
    }
    // dst has room for only srcLen bytes.
    if (runBytes > srcLen - written) return 0;
    StoreLE(out + written, uint16_t(count));
    std::memcpy(out + written + kCountBytes, cell, size_t(cellSize));
    written += runBytes;
  }
  // Four equal 2-byte cells (8 bytes) give one 4-byte run, answered. Two different 2-byte cells
  // stop after one run with position 2 of 4, giving 0.
  return position == srcLen && written < srcLen ? written : 0;
}

bool RleDecompress(void* dst, int64_t dstLen, const void* src, int64_t srcLen, int64_t cellSize) {
  if (!dst) return false;
  auto* out = static_cast<uint8_t*>(dst);
  return WalkRuns(dstLen, src, srcLen, cellSize, [&](int64_t at, int64_t count, const uint8_t* cell) {
    for (int64_t i = 0; i < count; ++i) std::memcpy(out + at + i * cellSize, cell, size_t(cellSize));
  });
}

bool RleFills(int64_t dstLen, const void* src, int64_t srcLen, int64_t cellSize) {
  return WalkRuns(dstLen, src, srcLen, cellSize, [](int64_t, int64_t, const uint8_t*) {});
}

}  // namespace raster
