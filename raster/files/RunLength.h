// The run-length coder of coded raster tiles. A run is a 16-bit little-endian
// repeat count (1 to 65535) followed by one cell of cellSize bytes; the runs,
// each cell written count times, give the tile's bytes. The two-byte coding
// method in front of a stored tile is not part of the runs.
//
// Every function refuses (0 or false) null buffers, negative lengths and cell
// sizes below 1, and never reads or writes outside the lengths given.
#pragma once

#include <cstdint>

namespace raster {

// Codes srcLen bytes of cells into dst (room for srcLen bytes). Answers the
// number of bytes written, or 0 when srcLen is no whole number of cells
// above 0 or the runs would not be shorter than the input.
int64_t RleCompress(void* dst, const void* src, int64_t srcLen, int64_t cellSize);

// Decodes runs into dst until dstLen bytes are out; a run of count 0 adds
// nothing and bytes left over after the output is full are ignored. False
// when a run would pass dstLen, a run is cut off by the end of the source, or
// the source ends before dstLen bytes came out.
bool RleDecompress(void* dst, int64_t dstLen, const void* src, int64_t srcLen, int64_t cellSize);

// Whether RleDecompress would succeed for dstLen bytes, without writing:
// lets a reader check the runs before it makes room for them.
bool RleFills(int64_t dstLen, const void* src, int64_t srcLen, int64_t cellSize);

}  // namespace raster
