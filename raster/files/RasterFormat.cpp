/*
 * Checks a raster head and derives its tile grid. ReadLayout rejects unusable sizes and offsets,
 * then fills the layout with tile counts, tile bytes and the file end. SequentialTile and FormOf
 * rely on those derived values to place and classify a tile.
 */
#include "raster/files/RasterFormat.h"

#include <cstring>

namespace raster {

bool HasMagic(const void* head) { return std::memcmp(head, kMagic, sizeof kMagic) == 0; }

namespace {

bool Within32(int64_t value) { return value <= INT32_MAX; }

bool GridIsSound(const RASTERHEAD& head) {
  return head.width >= 0 && head.height >= 0 && head.tileWidth >= 1 && head.tileHeight >= 1 && head.cellSize >= 1 &&
         Within32(head.width) && Within32(head.height) && Within32(head.tileWidth) && Within32(head.tileHeight) &&
         Within32(head.cellSize);
}

}  // namespace

bool ReadLayout(const RASTERHEAD& head, int64_t realSize, TRasterLayout& layout) {
  if (head.fileLength < kHeadBytes || head.headLength < kHeadBytes) return false;
  // Both offsets zero, or both set, leaves no way to tell a sequential file from a tabled one.
  if ((head.tableOffset == 0) == (head.dataOffset == 0)) return false;
  if (head.tableOffset < 0 || head.dataOffset < 0 || !GridIsSound(head)) return false;
  // Every factor is at most INT32_MAX, so no product below passes 64 bits.
  layout.head = head;
  // Rounds up: a width of 1000 with tiles of 256 gives (1000 + 255) / 256 = 4 columns, the last
  // padded.
  layout.tilesX = (head.width + head.tileWidth - 1) / head.tileWidth;
  layout.tilesY = (head.height + head.tileHeight - 1) / head.tileHeight;
  layout.tileBytes = head.tileWidth * head.tileHeight;
  // The first test short-circuits, so the second multiplies two values of at most INT32_MAX and
  // stays within 64 bits.
  if (!Within32(layout.tileBytes) || !Within32(layout.tileBytes * head.cellSize)) return false;
  layout.tileBytes *= head.cellSize;
  if (!Within32(layout.TileCount())) return false;
  layout.fileEnd = realSize < head.fileLength ? realSize : head.fileLength;
  if (!layout.Sequential()) {
    const int64_t tableBytes = layout.TileCount() * kTileRecordBytes;
    // Compared by subtraction after the offset test, so the table end is never formed by an
    // addition that could overflow.
    if (head.tableOffset > layout.fileEnd || tableBytes > layout.fileEnd - head.tableOffset) return false;
  }
  return true;
}

RASTERTILE SequentialTile(const TRasterLayout& layout, int64_t index) {
  int64_t offset;
  // The zero record answered on overflow is one FormOf classes as absent.
  if (__builtin_add_overflow(layout.head.dataOffset, index * layout.tileBytes, &offset)) return {0, 0};
  return {offset, uint32_t(layout.tileBytes)};
}

TileForm FormOf(const TRasterLayout& layout, const RASTERTILE& record) {
  const int64_t size = record.size;
  // The subtraction form keeps offset plus size from overflowing.
  if (record.offset <= 0 || size == 0 || size > layout.fileEnd || record.offset > layout.fileEnd - size) {
    return TileForm::Absent;
  }
  if (size == layout.tileBytes) return TileForm::Raw;
  return size < int64_t(sizeof kRunLengthMethod) ? TileForm::Absent : TileForm::Coded;
}

}  // namespace raster
