#include "raster/files/OpenRaster.h"

#include <cstring>

#include "core/Bytes.h"
#include "core/Paths.h"
#include "platform/os/FileHandle.h"
#include "raster/files/AffineTransform.h"
#include "raster/files/CornerFile.h"
#include "raster/files/RasterFile.h"
#include "raster/files/RasterFormat.h"
#include "raster/files/TiledRaster.h"
#include "raster/terrain/TileGroupRaster.h"

namespace raster {

namespace {

constexpr int64_t kGroupCellSize = 2;
// The made-up head fills bytes 0 to 136: the grid fields and the start of
// the user area, which stays zero.
constexpr size_t kMadeUpHeadBytes = 137;

// A loaded list and its group geometry; throws as TileGroupGeometry does.
struct TListGroup {
  explicit TListGroup(const char* listName) {
    LoadTileList(database, listName);
    group = TileGroupGeometry(database);
  }
  TMapDatabase database;
  TTileGroup group;
};

// Whether the file opens for reading and starts with the raster magic.
bool HasRasterSignature(const char* fileName) {
  const os::FileHandle file = os::FileHandle::OpenRead(FullFileName(fileName).c_str());
  char magic[sizeof kMagic];
  return file && file.ReadAt(0, magic, sizeof magic) && HasMagic(magic);
}

void WriteGroupHead(const TTileGroup& group, void* buf) {
  const int64_t s = group.tileSize;
  uint8_t head[kMadeUpHeadBytes] = {};
  std::memcpy(head, kMagic, sizeof kMagic);
  StoreLE(head + offsetof(RASTERHEAD, fileLength), kHeadBytes + kGroupCellSize * s * s * group.tilesX * group.tilesY);
  StoreLE(head + offsetof(RASTERHEAD, headLength), kHeadBytes);
  StoreLE(head + offsetof(RASTERHEAD, reserved), int64_t(100));
  StoreLE(head + offsetof(RASTERHEAD, width), int64_t(group.width));
  StoreLE(head + offsetof(RASTERHEAD, height), int64_t(group.height));
  StoreLE(head + offsetof(RASTERHEAD, tileWidth), s);
  StoreLE(head + offsetof(RASTERHEAD, tileHeight), s);
  StoreLE(head + offsetof(RASTERHEAD, cellSize), kGroupCellSize);
  StoreLE(head + offsetof(RASTERHEAD, tableOffset), int64_t(0));
  StoreLE(head + offsetof(RASTERHEAD, dataOffset), kHeadBytes);
  std::memcpy(buf, head, sizeof head);
}

// The step between cell centres, taken from the x extent for both axes, and
// the southern edge of the cells at that step.
double CellStep(const TTileGroup& group) { return (group.maxX - group.minX) / group.width; }
double SouthEdge(const TTileGroup& group) {
  return group.maxY - double(group.height) * (group.maxX - group.minX) / group.width;
}

}  // namespace

// A raster file that cannot be opened (a writable open of a read-only file,
// a damaged head) is no tile list: its own bytes, the user area among them,
// could pass for tile lines, and the answer would be a group over files the
// caller never named, taking its writes.
IRaster* OpenRaster(const char* fileName, int viewMB, bool readOnly) {
  if (IsBlankName(fileName)) return nullptr;
  try {
    return new TRaster(fileName, viewMB, readOnly);
  } catch (...) {
    return HasRasterSignature(fileName) ? nullptr : OpenTawsesRaster(fileName, readOnly);
  }
}

IRaster* OpenTawsesRaster(const char* listName, bool readOnly) {
  try {
    return IsBlankName(listName) ? nullptr : new TTaRaster(listName, readOnly);
  } catch (...) {
    return nullptr;
  }
}

bool IsRaster(const char* fileName) {
  RASTERHEAD head;
  return !IsBlankName(fileName) && raster::ReadRasterHead(fileName, &head, int(sizeof head)) >= kHeadBytes;
}

int ReadRasterHeadEx(const char* fileName, void* buf, int size) {
  if (IsBlankName(fileName) || !buf || size < kHeadBytes) return 0;
  if (!os::FileHandle::OpenRead(FullFileName(fileName).c_str())) return 0;
  if (const int headLength = raster::ReadRasterHead(fileName, buf, size)) return headLength;
  try {
    WriteGroupHead(TListGroup(fileName).group, buf);
    return int(kHeadBytes);
  } catch (...) {
    return 0;
  }
}

bool WriteTawsesBound(const char* listName) {
  if (IsBlankName(listName)) return false;
  const TTileGroup group = TListGroup(listName).group;
  const double bound[4] = {group.minX, SouthEdge(group), group.maxX, group.maxY};
  return WriteCornerFile(ReplaceFileExt(listName, ".corners").c_str(), group.width, group.height, bound);
}

ITransform* LoadTawsTransform(const char* listName) {
  if (IsBlankName(listName)) return nullptr;
  const TTileGroup group = TListGroup(listName).group;
  const double d = CellStep(group);
  const double w = group.width - 1, h = group.height - 1;
  const double left = group.minX + d / 2, right = group.maxX - d / 2;
  const double top = group.maxY - d / 2, bottom = SouthEdge(group) + d / 2;
  const double from[8] = {0, 0, 0, h, w, h, w, 0};
  const double to[8] = {left, top, left, bottom, right, bottom, right, top};
  return new itrans::TTransform(to, from, 4);
}

}  // namespace raster
