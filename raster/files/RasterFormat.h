// The raster file format in one place: the head and tile record as bytes,
// the checks a head must pass before anything is divided by or allocated for
// it, the tile grid derived from it, and where a tile and a cell lie.
//
// A file is either sequential (every tile raw, in row order from dataOffset)
// or has a table of RASTERTILE records at tableOffset. Everything here is
// computed in 64 bits; nothing reaches past the file end, the smaller of the
// head's fileLength and the bytes really there.
#pragma once

#include <cstdint>

#include "core/ObjectModel.h"

namespace raster {

inline constexpr int64_t kHeadBytes = sizeof(RASTERHEAD);
inline constexpr int64_t kTileRecordBytes = sizeof(RASTERTILE);
inline constexpr int64_t kHeadLengthOffset = 16;
inline constexpr int64_t kUserAreaOffset = 88;
inline constexpr char kMagic[8] = {'_', 'r', 'a', 's', 't', 'e', 'r', '_'};
// The coding method word in front of the runs of a coded tile.
inline constexpr uint16_t kRunLengthMethod = 1;

// Whether the eight bytes at head are "_raster_".
bool HasMagic(const void* head);

// The grid a head describes, with the derived values.
struct TRasterLayout {
  RASTERHEAD head;
  int64_t tilesX;
  int64_t tilesY;
  int64_t tileBytes;
  // Nothing at or past this file position is read.
  int64_t fileEnd;

  int64_t TileCount() const { return tilesX * tilesY; }
  bool Sequential() const { return head.tableOffset == 0; }
};

// Fills layout from a head whose file holds realSize bytes. False ("can't
// open raster file") when fileLength or headLength is below 264; unless
// exactly one of tableOffset and dataOffset is 0 (and neither is negative);
// for a negative width or height, a tile size or cell size below 1, any of
// those above INT32_MAX; when tileBytes or the tile count passes INT32_MAX;
// and when the table does not lie inside the file end.
bool ReadLayout(const RASTERHEAD& head, int64_t realSize, TRasterLayout& layout);

// The record of tile index of a sequential file (offset 0, absent, when the
// position does not fit in 64 bits).
RASTERTILE SequentialTile(const TRasterLayout& layout, int64_t index);

enum class TileForm { Absent, Raw, Coded };

// What a record holds: absent for an offset of 0 or less, a size of 0, a
// coded size below 2 (no room for the method word), or stored bytes that
// pass the file end; raw when the size equals tileBytes; else coded.
TileForm FormOf(const TRasterLayout& layout, const RASTERTILE& record);

// The byte of cell (x, y) within its tile's cells.
inline int64_t CellOffsetInTile(const TRasterLayout& layout, int64_t x, int64_t y) {
  const RASTERHEAD& head = layout.head;
  return ((y % head.tileHeight) * head.tileWidth + x % head.tileWidth) * head.cellSize;
}

}  // namespace raster
