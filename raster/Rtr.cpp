/*
 * TRaster serves the cells of a tiled raster file through one memory-mapped view that slides over
 * the file. The constructor opens the file, checks the magic and the layout against the measured
 * size, and reads the tile table unless the layout is sequential. Each cell access goes TileCells,
 * then TileRecord, then the tile's form, then MapView or DecodeTile. MapView unmaps the old view
 * before it maps a new one. Any pointer handed out earlier, including one from GetTile, therefore
 * holds only until the next access that needs another region of the file.
 */
#include "raster/Rtr.h"

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "core/Paths.h"
#include "raster/RunLength.h"

namespace {

constexpr int64_t kMiB = 1048576;
constexpr int64_t kMaxViewMB = 300;
constexpr int64_t kGranularity = int64_t(os::kAllocationGranularity);

// Rounds up to a whole number of granules: for a granularity G, a length of 1 becomes G and G + 1
// becomes 2G.
int64_t RoundUpToGranularity(int64_t length) { return (length + kGranularity - 1) / kGranularity * kGranularity; }

// The window views are normally mapped in: viewMB MiB, at most 300; a view
// size of 0 or less leaves it to the first request to set.
int64_t WindowSize(int viewMB) {
  // With 500 the window is 300 MiB, rounded up to whole granules. With 0 it stays 0, so the first
  // MapView call sizes it to its own request.
  return viewMB > 0 ? RoundUpToGranularity(std::min<int64_t>(viewMB, kMaxViewMB) * kMiB) : 0;
}

os::FileHandle OpenRasterFile(const std::string& name, bool readOnly) {
  return readOnly ? os::FileHandle::OpenRead(name.c_str()) : os::FileHandle::OpenReadWrite(name.c_str());
}

}  // namespace

// Members are initialized in declaration order, so FFileName already holds the full name when
// OpenRasterFile reads it.
TRaster::TRaster(const char* fileName, int viewMB, bool readOnly)
    : FFileName(FullFileName(fileName)),
      FReadOnly(readOnly),
      FFile(OpenRasterFile(FFileName, readOnly)),
      FWindowSize(WindowSize(viewMB)) {
  if (!FFile) throw "can not create file view for raster";
  uint8_t head[raster::kHeadBytes];
  if (!FFile.ReadAt(0, head, sizeof head) || !raster::HasMagic(head)) throw "bad raster file format";
  uint64_t realSize;
  // ReadLayout gets the measured size, so head offsets that point past the real end of the file
  // are refused here rather than at mapping time.
  if (!FFile.Size(realSize) || !raster::ReadLayout(LoadLE<RASTERHEAD>(head), int64_t(realSize), FLayout)) {
    throw "can't open raster file";
  }
  // A sequential layout computes every tile record from its index, so only other layouts read a
  // stored table.
  if (!FLayout.Sequential()) ReadTileTable();
}

// The table lies inside the file end (ReadLayout checked), which bounds the
// memory it takes by the file's size.
void TRaster::ReadTileTable() {
  FTileTable.Resize(int32_t(FLayout.TileCount()));
  const uint64_t tableBytes = uint64_t(FLayout.TileCount() * raster::kTileRecordBytes);
  if (!FFile.ReadAt(uint64_t(FLayout.head.tableOffset), FTileTable.data, tableBytes)) throw "can't open raster file";
}

int TRaster::Width() { return int(FLayout.head.width); }
int TRaster::Height() { return int(FLayout.head.height); }
int TRaster::TileWidth() { return int(FLayout.head.tileWidth); }
int TRaster::TileHeight() { return int(FLayout.head.tileHeight); }
int TRaster::CellSize() { return int(FLayout.head.cellSize); }
int64_t TRaster::FileSize() { return FLayout.head.fileLength; }

RASTERTILE TRaster::TileRecord(int64_t tx, int64_t ty) const {
  // Tiles are numbered row by row: tile (2, 1) in a grid 5 tiles wide is record 7.
  const int64_t index = ty * FLayout.tilesX + tx;
  return FLayout.Sequential() ? raster::SequentialTile(FLayout, index) : FTileTable[int32_t(index)];
}

uint8_t* TRaster::TileCells(int64_t tx, int64_t ty, bool forWrite) {
  // Bounds are checked before the index reaches the table or the layout, so an index past the grid
  // never reads a record.
  if (tx < 0 || ty < 0 || tx >= FLayout.tilesX || ty >= FLayout.tilesY) return nullptr;
  const RASTERTILE record = TileRecord(tx, ty);
  switch (raster::FormOf(FLayout, record)) {
    case raster::TileForm::Raw:
      return MapView(record.offset, FLayout.tileBytes);
    case raster::TileForm::Coded:
      // A write into the decoded copy would never reach the file, so a coded tile is refused for
      // writing.
      return forWrite ? nullptr : DecodeTile(record);
    case raster::TileForm::Absent:
      break;
  }
  return nullptr;
}

// The runs are checked before the buffer is made, so a file cannot make the
// object allocate a tile its stored bytes do not fill.
uint8_t* TRaster::DecodeTile(const RASTERTILE& record) {
  const uint8_t* stored = MapView(record.offset, record.size);
  if (!stored || LoadLE<uint16_t>(stored) != raster::kRunLengthMethod) return nullptr;
  const uint8_t* runs = stored + sizeof raster::kRunLengthMethod;
  const int64_t runBytes = int64_t(record.size) - int64_t(sizeof raster::kRunLengthMethod);
  const int64_t tileBytes = FLayout.tileBytes;
  const int64_t cellSize = FLayout.head.cellSize;
  if (!raster::RleFills(tileBytes, runs, runBytes, cellSize)) return nullptr;
  // The buffer is reused from one coded tile to the next and is resized only when the tile size
  // differs.
  if (FDecoded.size != tileBytes && !FDecoded.Resize(int32_t(tileBytes))) return nullptr;
  raster::RleDecompress(FDecoded.data, tileBytes, runs, runBytes, cellSize);
  return FDecoded.data;
}

uint8_t* TRaster::MapView(int64_t offset, int64_t length) {
  const int64_t viewLength = int64_t(FView.Length());
  // The test compares offset - FViewOffset against viewLength - length instead of adding offset +
  // length, so a large offset cannot overflow the test.
  if (FView && offset >= FViewOffset && length <= viewLength && offset - FViewOffset <= viewLength - length) {
    return reinterpret_cast<uint8_t*>(FView.Data()) + (offset - FViewOffset);
  }
  FView.Unmap();
  const int64_t fileEnd = FLayout.fileEnd;
  // The same subtraction form bounds the request by the layout's file end.
  if (offset < 0 || length > fileEnd || offset > fileEnd - length) return nullptr;
  // A request larger than the window widens it for good, with room for the
  // request to start anywhere in its first granule.
  if (length + kGranularity > FWindowSize) FWindowSize = RoundUpToGranularity(length + kGranularity);
  // The view starts on the granule at or below offset. With G = 65536 and offset 70000, it starts
  // at 65536 and the data lies 4464 bytes in. That is why the window must cover length + G.
  FViewOffset = offset / kGranularity * kGranularity;
  // The last window is cut off at the file end.
  const int64_t mapped = std::min(FWindowSize, fileEnd - FViewOffset);
  const os::ViewAccess access = FReadOnly ? os::ViewAccess::Read : os::ViewAccess::Write;
  FView = os::MappedView::Map(FFile, uint64_t(FViewOffset), uint64_t(mapped), access);
  if (!FView) return nullptr;
  return reinterpret_cast<uint8_t*>(FView.Data()) + (offset - FViewOffset);
}

const void* TRaster::GetTile(int tx, int ty) { return TileCells(tx, ty, false); }

bool TRaster::GetPixel(int x, int y, void* out) {
  const RASTERHEAD& head = FLayout.head;
  if (!out || x < 0 || y < 0 || x >= head.width || y >= head.height) return false;
  const uint8_t* tile = TileCells(x / head.tileWidth, y / head.tileHeight, false);
  if (!tile) return false;
  std::memcpy(out, tile + raster::CellOffsetInTile(FLayout, x, y), size_t(head.cellSize));
  return true;
}

bool TRaster::SetPixel(int x, int y, const void* in) {
  const RASTERHEAD& head = FLayout.head;
  if (FReadOnly || !in || x < 0 || y < 0 || x >= head.width || y >= head.height) return false;
  uint8_t* tile = TileCells(x / head.tileWidth, y / head.tileHeight, true);
  if (!tile) return false;
  std::memcpy(tile + raster::CellOffsetInTile(FLayout, x, y), in, size_t(head.cellSize));
  return true;
}

// Visits the tiles the block meets, clamped to the grid, and copies each row
// segment; the caller's cells outside the grid or in skipped tiles stay as
// they were. Answers whether any row of a present tile was visited.
template <bool Write, class Byte>
bool TRaster::CopyBlock(int64_t x, int64_t y, int64_t w, int64_t h, Byte* buffer) {
  const RASTERHEAD& head = FLayout.head;
  // A block may start at a negative x or y. Only a block that lies wholly outside the grid is
  // refused.
  if (!buffer || w < 0 || h < 0 || x >= head.width || x + w < 0 || y >= head.height || y + h < 0) return false;
  const int64_t tileWidth = head.tileWidth;
  const int64_t tileHeight = head.tileHeight;
  const int64_t cellSize = head.cellSize;
  // Division truncates toward zero, so x = -5 with 256-wide tiles gives tile 0. The clamp covers
  // more negative values.
  const int64_t txFirst = std::max<int64_t>(0, x / tileWidth);
  // When x + w falls exactly on a tile edge, the tile after it is included. There rowBytes comes
  // out 0, so nothing is copied, but its rows still set visited.
  const int64_t txLast = std::min(FLayout.tilesX - 1, (x + w) / tileWidth);
  const int64_t tyFirst = std::max<int64_t>(0, y / tileHeight);
  const int64_t tyLast = std::min(FLayout.tilesY - 1, (y + h) / tileHeight);
  bool visited = false;
  for (int64_t tx = txFirst; tx <= txLast; ++tx) {
    const int64_t left = tx * tileWidth;
    const int64_t x0 = std::max(left, x) - left;
    const int64_t rowBytes = (std::min(x + w, left + tileWidth) - left - x0) * cellSize;
    for (int64_t ty = tyFirst; ty <= tyLast; ++ty) {
      uint8_t* tile = TileCells(tx, ty, Write);
      if (!tile) continue;
      const int64_t top = ty * tileHeight;
      const int64_t y0 = std::max(top, y) - top;
      const int64_t y1 = std::min(y + h, top + tileHeight) - top;
      for (int64_t r = y0; r < y1; ++r) {
        visited = true;
        if (rowBytes == 0) continue;
        uint8_t* cells = tile + (r * tileWidth + x0) * cellSize;
        // The row offset in the caller's buffer is (row in block × w + column in block) ×
        // cellSize, with w as the stride.
        Byte* mine = buffer + ((top + r - y) * w + (left + x0 - x)) * cellSize;
        if constexpr (Write) {
          std::memcpy(cells, mine, size_t(rowBytes));
        } else {
          std::memcpy(mine, cells, size_t(rowBytes));
        }
      }
    }
  }
  return visited;
}

bool TRaster::GetPixelBlock(int x, int y, int w, int h, void* dst) {
  return CopyBlock<false>(x, y, w, h, static_cast<uint8_t*>(dst));
}

bool TRaster::SetPixelBlock(int x, int y, int w, int h, const void* src) {
  // A read-only object refuses before any tile is touched.
  return !FReadOnly && CopyBlock<true>(x, y, w, h, static_cast<const uint8_t*>(src));
}

IRaster* TRaster::Clone(bool readOnly) {
  try {
    // The clone's window is this object's window in whole MiB. WindowSize caps it again at 300
    // MiB, even when MapView has widened this one beyond that.
    return new TRaster(FFileName.c_str(), int(FWindowSize / kMiB), readOnly);
  } catch (...) {
    return nullptr;
  }
}
