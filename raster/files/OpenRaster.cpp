#include "raster/files/OpenRaster.h"

#include <algorithm>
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

// Reads the file's first bytes, up to length of them, into buf: how many the
// file holds there, or -1 when it cannot be opened or read. A file shorter
// than length is read whole, which is no failure.
int64_t ReadStart(const char* fileName, void* buf, uint64_t length) {
  const os::FileHandle file = os::FileHandle::OpenRead(AbsoluteFileName(fileName).c_str());
  uint64_t size;
  if (!file || !file.Size(size)) return -1;
  const uint64_t count = std::min(size, length);
  return file.ReadAt(0, buf, count) ? int64_t(count) : -1;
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
// caller never named, taking its writes. A file whose start cannot be read
// may be such a raster file, so it is no tile list either.
IRaster* OpenRaster(const char* fileName, int viewMB, bool readOnly) {
  if (IsBlankName(fileName)) return nullptr;
  try {
    return new TRaster(fileName, viewMB, readOnly);
  } catch (...) {
    char magic[sizeof kMagic];
    const int64_t read = ReadStart(fileName, magic, sizeof magic);
    if (read < 0 || (read == int64_t(sizeof magic) && HasMagic(magic))) return nullptr;
    return OpenTawsesRaster(fileName, readOnly);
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
  int headLength;
  ReadRasterOrListHead(fileName, buf, size, headLength);
  return headLength;
}

// A list that cannot be read whole, or whose first tile cannot be read, is
// unreadable: the file may be what its readable part is not. Memory running
// out while the list's head is made up counts so too.
THeadSource ReadRasterOrListHead(const char* fileName, void* buf, int size, int& headLength) {
  headLength = 0;
  const int64_t read = ReadStart(fileName, buf, uint64_t(size));
  if (read < 0) return THeadSource::Unreadable;
  if (read == size && HasMagic(buf)) {
    headLength = int(LoadLE<int64_t>(static_cast<const uint8_t*>(buf) + kHeadLengthOffset));
    return THeadSource::RasterFile;
  }
  try {
    TMapDatabase database;
    if (!database.Load(fileName)) return THeadSource::Unreadable;
    if (database.GetCount() == 0) return THeadSource::Neither;
    WriteGroupHead(TileGroupGeometry(database), buf);
  } catch (const char* text) {
    return text == kTileReadError ? THeadSource::Unreadable : THeadSource::Neither;
  } catch (...) {
    return THeadSource::Unreadable;
  }
  headLength = int(kHeadBytes);
  return THeadSource::TileList;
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
