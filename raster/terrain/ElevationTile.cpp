#include "raster/terrain/ElevationTile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Bytes.h"
#include "core/Paths.h"
#include "platform/os/FileHandle.h"

namespace {

// The reserved cell values: a marked cell counting as 0, a cell without
// data; every value from the marker up is no height.
constexpr int32_t kZeroMark = 9998;
constexpr int32_t kNoData = 9999;

// No file at the path, in a folder that exists: the case the tile's own
// "Can't open file" stands for, as opening there would have made the file.
bool IsMissing(const char* path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found &&
         std::filesystem::is_directory(GetFileDir(path), error);
}

// Whether the header and the grid it announces fill the file exactly.
bool IsSoundTile(const char* header, uint64_t length) {
  if (length < sizeof(TAWSHEADER)) return false;
  const int64_t dimension = LoadLE<int32_t>(header + offsetof(TAWSHEADER, dimension));
  return LoadLE<uint32_t>(header + offsetof(TAWSHEADER, fileSize)) == length && dimension >= 2 &&
         sizeof(TAWSHEADER) + 2 * uint64_t(dimension) * uint64_t(dimension) == length;
}

// Opens the existing tile file for writing; a missing one is never created.
// Only the empty regular file at this very name is removed, never a file a
// link points to.
TFileMap* OpenTileForWriting(const char* path) {
  TPtr<TFileMap> fileMap;
  try {
    fileMap = new TFileMap(path, TFileMap::TExisting{});
  } catch (const char*) {
    if (IsMissing(path)) throw "Can't open file";
    throw;
  }
  if (fileMap->Size() == 0) {
    if (fileMap->HeldAt(path)) os::DeleteFile(path);
    throw "Can't open file";
  }
  if (!IsSoundTile(fileMap->View(), fileMap->Size())) throw "wrong file format";
  return fileMap.Release();
}

// Reads the whole existing tile file, opened read-only; the header is checked
// before the grid is read, so only a sound tile's length is allocated.
std::vector<char> ReadTile(const char* path) {
  const os::FileHandle file = os::FileHandle::OpenRead(path);
  if (!file) throw IsMissing(path) ? "Can't open file" : "can't open file";
  uint64_t length;
  if (!file.Size(length) || length > UINT32_MAX) throw "can't open file";
  if (length == 0) throw "Can't open file";
  std::vector<char> bytes(std::min<uint64_t>(length, sizeof(TAWSHEADER)));
  if (!file.ReadAt(0, bytes.data(), bytes.size())) throw "can't open file";
  if (!IsSoundTile(bytes.data(), length)) throw "wrong file format";
  bytes.resize(length);
  if (!file.ReadAt(sizeof(TAWSHEADER), bytes.data() + sizeof(TAWSHEADER), length - sizeof(TAWSHEADER))) {
    throw "can't open file";
  }
  return bytes;
}

}  // namespace

TTawsMap::TTawsMap(const char* path, TTawsAccess access) : path(path) {
  if (access == TTawsAccess::Write) {
    fileMap = OpenTileForWriting(path);
  } else {
    copy = ReadTile(path);
  }
  dimension = LoadLE<int32_t>(Header() + offsetof(TAWSHEADER, dimension));
  grid = Header() + sizeof(TAWSHEADER);
}

TTawsMap::~TTawsMap() {
  if (Writable()) UpdateMinMax();
}

void TTawsMap::UpdateMinMax() {
  int32_t low = kNoData;
  int32_t high = kNoData;
  const int64_t cells = int64_t(dimension) * dimension;
  for (int64_t i = 0; i < cells; ++i) {
    const int32_t cell = LoadLE<int16_t>(grid + 2 * i);
    const int32_t height = cell == kZeroMark ? 0 : cell;
    if (height >= kZeroMark) continue;
    if (low == kNoData) {
      low = high = height;
    } else if (height < low) {
      low = height;
    } else if (height > high) {
      high = height;
    }
  }
  char* header = Header();
  if (LoadLE<int32_t>(header + offsetof(TAWSHEADER, minHeight)) != low) {
    StoreLE(header + offsetof(TAWSHEADER, minHeight), low);
  }
  if (LoadLE<int32_t>(header + offsetof(TAWSHEADER, maxHeight)) != high) {
    StoreLE(header + offsetof(TAWSHEADER, maxHeight), high);
  }
}
