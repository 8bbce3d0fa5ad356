// Reads any bytes as a tile list, and every line of it through the record
// scan, and aborts when a record comes back without its tile field or with
// a bound that is not ordered. A list with records is then opened as a tile
// group in a folder of its own, its first tile made there when it names one
// in that folder: a walk over the group's whole grid must visit only cells
// that a record names, in row-major order, however large the grid.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "raster/files/TilePresence.h"
#include "raster/terrain/TileGroupRaster.h"
#include "raster/terrain/TileList.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

// The 2 x 2 tile a group needs to learn its tile size: 140 header bytes
// (fileSize 148, dimension 2) and four zero cells.
void WriteSmallTile(const std::string& path) {
  char bytes[148] = {};
  const int32_t length = 148, dimension = 2;
  for (int offset : {36, 40}) std::memcpy(bytes + offset, &length, 4);
  for (int offset : {124, 128}) std::memcpy(bytes + offset, &dimension, 4);
  std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes);
}

// Whether grid cell (tx, ty) of the group is a record's cell.
bool IsNamed(const TMapDatabase& database, TTaRaster& group, int64_t tx, int64_t ty) {
  double bound[4];
  group.GetBound(bound);
  for (int32_t i = 0; i < database.GetCount(); ++i) {
    const velm::TBoundEx record = database.GetBound(i);
    if (std::trunc(record.x1 - bound[0]) == double(tx) && std::trunc(bound[3] - record.y2) == double(ty)) return true;
  }
  return false;
}

void WalkAsGroup(const uint8_t* data, size_t size) {
  std::string folder = "/tmp/velm-fuzz-group-XXXXXX";
  if (!mkdtemp(folder.data())) return;
  const std::string list = folder + "/list.txt";
  std::ofstream(list, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  TMapDatabase database;
  const std::filesystem::path first = database.Load(list.c_str()) ? database.GetTileFile(0) : "";
  if (first.parent_path() == folder && first.filename() != "list.txt") {
    WriteSmallTile(first);
    try {
      TTaRaster group(list.c_str(), true);
      const int64_t tilesX = group.Width(), tilesY = group.Height();
      int64_t previous = -1;
      int64_t visits = 0;
      raster::ForEachTile(&group, {0, tilesX - 1}, {0, tilesY - 1}, [&](int64_t tx, int64_t ty) {
        const int64_t cell = ty * tilesX + tx;
        if (cell <= previous || ++visits > database.GetCount() || !IsNamed(database, group, tx, ty)) std::abort();
        previous = cell;
      });
    } catch (...) {
    }
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  double corners[4];
  ScanTileRecord(text.c_str(), corners);
  TFuzzFile file(data, size, ".txt");
  if (!file.Made()) return 0;
  TMapDatabase database;
  if (!database.Load(file.Name())) return 0;
  for (int32_t i = 0; i < database.GetCount(); ++i) {
    const velm::TBoundEx bound = database.GetBound(i);
    if (!(bound.x1 <= bound.x2) || !(bound.y1 <= bound.y2)) std::abort();
    if (database.GetFileName(i).empty() || database.GetTileFile(i).size() < 5) std::abort();
  }
  if (database.GetCount() > 0 && size <= 65536) WalkAsGroup(data, size);
  return 0;
}
