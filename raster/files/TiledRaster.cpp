#include "raster/files/TiledRaster.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/Bytes.h"
#include "core/Paths.h"
#include "raster/files/RunLength.h"

namespace {

constexpr int kMaxViewMB = 300;
constexpr int64_t kMiB = 1048576;
constexpr int64_t kGranularity = int64_t(os::kAllocationGranularity);

os::FileHandle OpenRasterFile(const std::string& name, bool readOnly) {
  return readOnly ? os::FileHandle::OpenRead(name.c_str()) : os::FileHandle::OpenReadWrite(name.c_str());
}

// The window mapped where the whole file does not fit: the view size, wide
// enough from the start for a raw tile anywhere in its first granule, so
// that no cell or block access ever has to widen it.
int64_t WindowBytes(int viewMB, int64_t tileBytes) {
  const int64_t bytes = std::max(viewMB * kMiB, tileBytes + kGranularity);
  return (bytes + kGranularity - 1) / kGranularity * kGranularity;
}

}  // namespace

// The view size sets the window, at most 300 MiB, 0 for the least that holds
// a tile; clones take it over.
TRaster::TRaster(const char* fileName, int viewMB, bool readOnly)
    : FFileName(AbsoluteFileName(fileName)), FViewMB(std::clamp(viewMB, 0, kMaxViewMB)), FReadOnly(readOnly) {
  raster::TRasterClass<TRaster>::Record(this);
  os::FileHandle file = OpenRasterFile(FFileName, readOnly);
  if (!file) throw "can not create file view for raster";
  uint8_t head[raster::kHeadBytes];
  if (!file.ReadAt(0, head, sizeof head) || !raster::HasMagic(head)) throw "bad raster file format";
  uint64_t realSize;
  if (!file.Size(realSize) || !raster::ReadLayout(LoadLE<RASTERHEAD>(head), int64_t(realSize), FLayout)) {
    throw "can't open raster file";
  }
  if (FLayout.Sequential()) {
    FSequentialTiles = StoredSequentialTiles();
  } else {
    ReadTileTable(file);
  }
  MapFile(std::move(file));
}

// A writer reserves the blocks of the whole file first, whatever is mapped:
// a write into a hole of a sparse file on a full disk would otherwise kill
// the process. Pages are not touched here, so an open costs the same for any
// file size. A window keeps the file open; the whole mapping holds it alone.
void TRaster::MapFile(os::FileHandle file) {
  if (!FReadOnly && !file.Reserve(0, uint64_t(FLayout.fileEnd))) throw "can not create file view for raster";
  FMapping = raster::TRasterMapping(std::move(file), FLayout.fileEnd, WindowBytes(FViewMB, FLayout.tileBytes),
                                    FReadOnly ? os::ViewAccess::Read : os::ViewAccess::Write);
}

// The table lies inside the file end (ReadLayout checked), which bounds the
// memory it takes by the file's size. It is read, not taken from the
// mapping, and before the mapping is made, which fails for a file shortened
// meanwhile.
void TRaster::ReadTileTable(const os::FileHandle& file) {
  FTileTable.Resize(int32_t(FLayout.TileCount()));
  const uint64_t tableBytes = uint64_t(FLayout.TileCount() * raster::kTileRecordBytes);
  if (!file.ReadAt(uint64_t(FLayout.head.tableOffset), FTileTable.data, tableBytes)) throw "can't open raster file";
}

int TRaster::Width() { return int(FLayout.head.width); }
int TRaster::Height() { return int(FLayout.head.height); }
int TRaster::TileWidth() { return int(FLayout.head.tileWidth); }
int TRaster::TileHeight() { return int(FLayout.head.tileHeight); }
int TRaster::CellSize() { return int(FLayout.head.cellSize); }
int64_t TRaster::FileSize() { return FLayout.head.fileLength; }

uint8_t* TRaster::CellsOfRecord(const RASTERTILE& record, bool forWrite) {
  switch (raster::FormOf(FLayout, record)) {
    case raster::TileForm::Raw:
      return FMapping.Bytes(record.offset, FLayout.tileBytes);
    case raster::TileForm::Coded:
      return forWrite ? nullptr : DecodeTile(record);
    case raster::TileForm::Absent:
      break;
  }
  return nullptr;
}

// The runs are checked before the buffer is made, so a file cannot make the
// object allocate a tile its stored bytes do not fill. A buffer that cannot
// be had throws std::bad_alloc: that tile is not absent, and a block must not
// be answered without it.
uint8_t* TRaster::DecodeTile(const RASTERTILE& record) {
  const uint8_t* stored = FMapping.Bytes(record.offset, record.size);
  if (LoadLE<uint16_t>(stored) != raster::kRunLengthMethod) return nullptr;
  const uint8_t* runs = stored + sizeof raster::kRunLengthMethod;
  const int64_t runBytes = int64_t(record.size) - int64_t(sizeof raster::kRunLengthMethod);
  const int64_t tileBytes = FLayout.tileBytes;
  const int64_t cellSize = FLayout.head.cellSize;
  if (!raster::RleFills(tileBytes, runs, runBytes, cellSize)) return nullptr;
  if (FDecoded.size != tileBytes && !FDecoded.Resize(int32_t(tileBytes))) throw std::bad_alloc();
  raster::RleDecompress(FDecoded.data, tileBytes, runs, runBytes, cellSize);
  return FDecoded.data;
}

const void* TRaster::GetTile(int tx, int ty) {
  try {
    return CellsOfTile(tx, ty, false);
  } catch (...) {
    return nullptr;
  }
}

bool TRaster::GetPixel(int x, int y, void* out) {
  const RASTERHEAD& head = FLayout.head;
  if (!out || x < 0 || y < 0 || x >= head.width || y >= head.height) return false;
  try {
    const uint8_t* tile = CellsOfTile(x / head.tileWidth, y / head.tileHeight, false);
    if (!tile) return false;
    std::memcpy(out, tile + raster::CellOffsetInTile(FLayout, x, y), size_t(head.cellSize));
    return true;
  } catch (...) {
    return false;
  }
}

bool TRaster::SetPixel(int x, int y, const void* in) {
  const RASTERHEAD& head = FLayout.head;
  if (FReadOnly || !in || x < 0 || y < 0 || x >= head.width || y >= head.height) return false;
  try {
    uint8_t* tile = CellsOfTile(x / head.tileWidth, y / head.tileHeight, true);
    if (!tile) return false;
    std::memcpy(tile + raster::CellOffsetInTile(FLayout, x, y), in, size_t(head.cellSize));
    return true;
  } catch (...) {
    return false;
  }
}

// Copies rows first..last - 1 of a tile row between the tiles' segments and
// the caller's rows, which start at callerRows and lie callerStride apart:
// row after row across all the segments, so that the caller's buffer is
// walked in order.
template <bool Write, class Byte>
void TRaster::CopyRows(const TRowSegment* segments, size_t count, int64_t first, int64_t last, int64_t tileStride,
                       Byte* callerRows, int64_t callerStride) {
  for (int64_t r = first; r < last; ++r) {
    Byte* mine = callerRows + (r - first) * callerStride;
    for (size_t i = 0; i < count; ++i) {
      uint8_t* cells = segments[i].cells + r * tileStride;
      if constexpr (Write) {
        std::memcpy(cells, mine + segments[i].callerOffset, size_t(segments[i].bytes));
      } else {
        std::memcpy(mine + segments[i].callerOffset, cells, size_t(segments[i].bytes));
      }
    }
  }
}

// Visits the tiles the block meets, clamped to the grid, a tile row at a
// time, and copies each row segment; the caller's cells outside the grid or
// in skipped tiles stay as they were. Cells that last only until the next
// tile is asked for (a coded tile's, any tile's through a window) are copied
// at once; the raw tiles of the tile row in the whole mapping are then
// copied together. Answers whether any row of a present tile was visited.
// The segments' room is taken before the first cell moves, so a block write
// that fails for memory changes nothing; later, only a coded tile's decode
// can throw, and writes decode nothing, and a window move, which needs no
// new address space.
template <bool Write, class Byte>
bool TRaster::CopyBlock(int64_t x, int64_t y, int64_t w, int64_t h, Byte* buffer) {
  const RASTERHEAD& head = FLayout.head;
  if (!buffer || w < 0 || h < 0 || x >= head.width || x + w < 0 || y >= head.height || y + h < 0) return false;
  const int64_t tileWidth = head.tileWidth;
  const int64_t tileHeight = head.tileHeight;
  const int64_t cellSize = head.cellSize;
  const int64_t txFirst = std::max<int64_t>(0, x / tileWidth);
  const int64_t txLast = std::min(FLayout.tilesX - 1, (x + w) / tileWidth);
  const int64_t tyFirst = std::max<int64_t>(0, y / tileHeight);
  const int64_t tyLast = std::min(FLayout.tilesY - 1, (y + h) / tileHeight);
  if (txFirst <= txLast) FRowSegments.reserve(size_t(txLast - txFirst + 1));
  bool visited = false;
  for (int64_t ty = tyFirst; ty <= tyLast; ++ty) {
    const int64_t top = ty * tileHeight;
    const int64_t y0 = std::max(top, y) - top;
    const int64_t y1 = std::min(y + h, top + tileHeight) - top;
    if (y0 >= y1) continue;
    Byte* callerRows = buffer + (top + y0 - y) * w * cellSize;
    FRowSegments.clear();
    for (int64_t tx = txFirst; tx <= txLast; ++tx) {
      const int64_t left = tx * tileWidth;
      const int64_t x0 = std::max(left, x) - left;
      const int64_t rowBytes = (std::min(x + w, left + tileWidth) - left - x0) * cellSize;
      // A tile that gives no bytes once the answer is known changes nothing.
      if (rowBytes == 0 && visited) continue;
      uint8_t* tile = CellsOfTile(tx, ty, Write);
      if (!tile) continue;
      visited = true;
      if (rowBytes == 0) continue;
      const TRowSegment segment{tile + x0 * cellSize, (left + x0 - x) * cellSize, rowBytes};
      if (tile == FDecoded.data || !FMapping.Whole()) {
        CopyRows<Write>(&segment, 1, y0, y1, tileWidth * cellSize, callerRows, w * cellSize);
      } else {
        FRowSegments.push_back(segment);
      }
    }
    CopyRows<Write>(FRowSegments.data(), FRowSegments.size(), y0, y1, tileWidth * cellSize, callerRows, w * cellSize);
  }
  return visited;
}

// A failure for memory answers false; a read may have filled part of dst.
bool TRaster::GetPixelBlock(int x, int y, int w, int h, void* dst) {
  try {
    return CopyBlock<false>(x, y, w, h, static_cast<uint8_t*>(dst));
  } catch (...) {
    return false;
  }
}

bool TRaster::SetPixelBlock(int x, int y, int w, int h, const void* src) {
  try {
    return !FReadOnly && CopyBlock<true>(x, y, w, h, static_cast<const uint8_t*>(src));
  } catch (...) {
    return false;
  }
}

IRaster* TRaster::Clone(bool readOnly) {
  try {
    return new TRaster(FFileName.c_str(), FViewMB, readOnly);
  } catch (...) {
    return nullptr;
  }
}

// Sequential tile i lies inside the file when its last byte does: the first
// (fileEnd - dataOffset) / tileBytes tiles.
int64_t TRaster::StoredSequentialTiles() const {
  const int64_t bytes = FLayout.fileEnd - FLayout.head.dataOffset;
  return bytes <= 0 ? 0 : std::min(bytes / FLayout.tileBytes, FLayout.TileCount());
}

// The range is clamped to the grid; a sequential walk stops at the last tile
// the file holds, and a table walk looks at no more records than the table,
// which lies inside the file, so the file bounds the cost either way.
void TRaster::ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows, const raster::TTileVisit& visit) {
  const int64_t tilesX = FLayout.tilesX;
  const int64_t firstColumn = std::max<int64_t>(columns.first, 0);
  const int64_t lastColumn = std::min(columns.last, tilesX - 1);
  const int64_t firstRow = std::max<int64_t>(rows.first, 0);
  int64_t lastRow = std::min(rows.last, FLayout.tilesY - 1);
  if (FLayout.Sequential()) {
    const int64_t stored = FSequentialTiles;
    if (stored == 0) return;
    lastRow = std::min(lastRow, (stored - 1) / tilesX);
    for (int64_t ty = firstRow; ty <= lastRow; ++ty) {
      const int64_t rowEnd = std::min(lastColumn, stored - 1 - ty * tilesX);
      for (int64_t tx = firstColumn; tx <= rowEnd; ++tx) visit(tx, ty);
    }
    return;
  }
  for (int64_t ty = firstRow; ty <= lastRow; ++ty) {
    for (int64_t tx = firstColumn; tx <= lastColumn; ++tx) {
      const RASTERTILE& record = FTileTable[int32_t(ty * tilesX + tx)];
      if (raster::FormOf(FLayout, record) != raster::TileForm::Absent) visit(tx, ty);
    }
  }
}
