#include "raster/Tawsmap.h"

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

// Opens the existing tile file; a missing one is never created.
TFileMap* OpenTileFile(const char* path) {
  try {
    return new TFileMap(path, TFileMap::TExisting{});
  } catch (const char*) {
    if (IsMissing(path)) throw "Can't open file";
    throw;
  }
}

// Whether the header and the grid it announces fill the file exactly.
bool IsSoundTile(const char* header, uint64_t length) {
  if (length < sizeof(TAWSHEADER)) return false;
  const int64_t dimension = LoadLE<int32_t>(header + offsetof(TAWSHEADER, dimension));
  return LoadLE<uint32_t>(header + offsetof(TAWSHEADER, fileSize)) == length && dimension >= 2 &&
         sizeof(TAWSHEADER) + 2 * uint64_t(dimension) * uint64_t(dimension) == length;
}

}  // namespace

TTawsMap::TTawsMap(const char* path) : path(path), fileMap(OpenTileFile(path)) {
  if (fileMap->Size() == 0) {
    // Only the empty regular file at this very name goes, never a file a
    // link points to.
    if (fileMap->HeldAt(path)) os::DeleteFile(path);
    throw "Can't open file";
  }
  if (!IsSoundTile(Header(), fileMap->Size())) throw "wrong file format";
  dimension = LoadLE<int32_t>(Header() + offsetof(TAWSHEADER, dimension));
  grid = Header() + sizeof(TAWSHEADER);
}

TTawsMap::~TTawsMap() {
  UpdateMinMax();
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
