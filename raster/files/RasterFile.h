// The raster file functions that need no raster object: making a file,
// reading its head, changing the user part of its head, and counting tiles.
// They always go through the file itself: a raster object maps the file
// shared, so its views and these reads and writes see the same bytes.
//
// Failures are answered (false or 0), never thrown: null pointers, negative
// sizes and sizes below one cell or one tile are refused.
#pragma once

#include <cstdint>

namespace raster {

// Makes a new raster file in the sequential layout with raw tiles, the tiles
// reading as zero bytes: data offset the larger of 264 and dataOffset, every
// block reserved (a full disk fails here). Refuses an existing name and any
// grid a raster object would refuse. The file takes the name only once it is
// whole (CreateWhole), so that neither a failure nor a kill leaves a file
// there that no raster opens; a temporary name a killed call left for the
// name is removed first (ClearLeftovers).
bool CreateRaster(const char* fileName, int width, int height, int tileWidth, int tileHeight, int cellSize,
                  int dataOffset);

// Reads size (at least 264) bytes of the file's start into buf. Answers the
// low 32 bits of the head's headLength, or 0 when the file is missing,
// shorter than size or has no "_raster_" at its start.
int ReadRasterHead(const char* fileName, void* buf, int size);

// Sets headLength to size and writes bytes 88 to size - 1 of buf into the
// head; the grid described by bytes 0 to 87 never changes. Answers size, or 0
// when size is below 264, the file is missing, not writable or no raster
// file, or the head would reach the tiles (past dataOffset, past a non-zero
// tableOffset, or past the file's real length), or when the bytes it would
// write pass the file-size limit or cannot be given blocks on the disk (a
// sparse file's holes): these are asked before the first byte changes, so
// the file is then as it was. Only a write that fails midway (an I/O error)
// may leave user bytes changed, never the first 88, headLength among them.
int WriteRasterHead(const char* fileName, const void* buf, int size);

// The tiles of tileSize cells that n cells need; 0 for a tile size below 1 or
// a negative n.
int TileCount(int tileSize, int n);

}  // namespace raster
