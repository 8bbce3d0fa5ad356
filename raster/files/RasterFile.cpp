#include "raster/files/RasterFile.h"

#include <algorithm>
#include <string>

#include "core/Bytes.h"
#include "core/FileReplacement.h"
#include "core/Paths.h"
#include "platform/os/FileHandle.h"
#include "platform/os/SymbolicLinks.h"
#include "raster/files/RasterFormat.h"

namespace raster {

namespace {

RASTERHEAD CreatedHead(int width, int height, int tileWidth, int tileHeight, int cellSize, int dataOffset) {
  RASTERHEAD head{};
  std::copy(std::begin(kMagic), std::end(kMagic), head.magic);
  head.headLength = kHeadBytes;
  head.width = width;
  head.height = height;
  head.tileWidth = tileWidth;
  head.tileHeight = tileHeight;
  head.cellSize = cellSize;
  head.dataOffset = std::max<int64_t>(kHeadBytes, dataOffset);
  return head;
}

// Reads the 264 head bytes of an open file; false when they are not there or
// do not start with the magic.
bool ReadHead(const os::FileHandle& file, RASTERHEAD& head) {
  uint8_t bytes[kHeadBytes];
  if (!file.ReadAt(0, bytes, sizeof bytes) || !HasMagic(bytes)) return false;
  head = LoadLE<RASTERHEAD>(bytes);
  return true;
}

}  // namespace

bool CreateRaster(const char* fileName, int width, int height, int tileWidth, int tileHeight, int cellSize,
                  int dataOffset) {
  if (!fileName) return false;
  RASTERHEAD head = CreatedHead(width, height, tileWidth, tileHeight, cellSize, dataOffset);
  // The grid is checked before the file length is worked out from it: a
  // length at least as large as the head makes ReadLayout judge the grid.
  head.fileLength = kHeadBytes;
  TRasterLayout layout;
  if (!ReadLayout(head, kHeadBytes, layout)) return false;
  head.fileLength = head.dataOffset + layout.TileCount() * layout.tileBytes;

  os::FinalName where;
  if (!os::LocateName(AbsoluteFileName(fileName).c_str(), where)) return false;
  ClearLeftovers(where);
  uint8_t bytes[kHeadBytes];
  StoreLE(bytes, head);
  return CreateWhole(where, 0666, [&](const os::FileHandle& file) {
    return file.Grow(uint64_t(head.fileLength)) && file.WriteAt(0, bytes, sizeof bytes);
  });
}

int ReadRasterHead(const char* fileName, void* buf, int size) {
  if (!fileName || !buf || size < kHeadBytes) return 0;
  const os::FileHandle file = os::FileHandle::OpenRead(AbsoluteFileName(fileName).c_str());
  if (!file || !file.ReadAt(0, buf, uint64_t(size)) || !HasMagic(buf)) return 0;
  return int(LoadLE<int64_t>(static_cast<const uint8_t*>(buf) + kHeadLengthOffset));
}

int WriteRasterHead(const char* fileName, const void* buf, int size) {
  if (!fileName || !buf || size < kHeadBytes) return 0;
  os::FileHandle file = os::FileHandle::OpenReadWrite(AbsoluteFileName(fileName).c_str());
  RASTERHEAD head;
  uint64_t realSize;
  if (!file || !ReadHead(file, head) || !file.Size(realSize)) return 0;
  if (size > head.dataOffset || (head.tableOffset != 0 && size > head.tableOffset) || uint64_t(size) > realSize) {
    return 0;
  }
  // The limit and the room are asked for before the first byte changes, as
  // the whole-file saves do: the head lies inside the file, so a reservation
  // only fills its holes, and a refusal leaves every byte as it was. The user
  // area goes first and the length that claims it last, so a write that
  // still fails midway (an I/O error) leaves the fixed head, its old length
  // included, as it was.
  if (!os::WithinFileSizeLimit(uint64_t(size)) || !file.Reserve(0, uint64_t(size))) return 0;
  const auto* user = static_cast<const uint8_t*>(buf) + kUserAreaOffset;
  uint8_t headLength[sizeof(int64_t)];
  StoreLE(headLength, int64_t(size));
  if (!file.WriteAt(kUserAreaOffset, user, uint64_t(size - kUserAreaOffset)) ||
      !file.WriteAt(kHeadLengthOffset, headLength, sizeof headLength)) {
    return 0;
  }
  // A file system may report a failed write only when the file is closed.
  return file.Close() ? size : 0;
}

int TileCount(int tileSize, int n) {
  if (tileSize < 1 || n < 0) return 0;
  return int((int64_t(n) + tileSize - 1) / tileSize);
}

}  // namespace raster
