// Opens any bytes as an elevation tile, for writing and for reading, and,
// once as the only tile of a read-only tile group, reads every cell of the
// group. Aborts when a refused tile's bytes changed or an opened tile's cells
// did, when the reader and the writer disagree on a tile, or when reading
// changed a byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "raster/terrain/ElevationTile.h"
#include "raster/terrain/TileGroupRaster.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

// The group reads its list's one tile, named after the fuzz file.
void ReadAsGroup(const std::string& tile) {
  const std::string list = tile + ".txt";
  std::ofstream(list) << "1, 10, 51, 11, 50, " << tile << "\n";
  try {
    TTaRaster group(list.c_str(), true);
    std::vector<int16_t> cells(size_t(group.Width()) * size_t(group.Height()));
    group.GetPixelBlock(-1, -1, group.Width() + 2, 1, cells.data());
    group.GetPixelBlock(0, 0, group.Width(), group.Height(), cells.data());
  } catch (...) {
  }
  std::remove(list.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TFuzzFile file(data, size, ".taws");
  if (!file.Made()) return 0;
  const std::string before = file.Bytes();
  bool opened = false;
  try {
    TTawsMap tile(file.Name());
    opened = true;
    int64_t sum = 0;
    for (int64_t i = 0; i < int64_t(tile.dimension) * tile.dimension; ++i) sum += tile.grid[2 * i];
    if (sum == INT64_MIN) std::abort();
  } catch (const char*) {
  }
  if (size == 0) return 0;  // an empty tile is removed
  const std::string after = file.Bytes();
  if (!opened && after != before) std::abort();
  if (opened && (after.size() != before.size() || after.compare(sizeof(TAWSHEADER), std::string::npos, before,
                                                                sizeof(TAWSHEADER), std::string::npos) != 0)) {
    std::abort();
  }
  try {
    TTawsMap reader(file.Name(), TTawsAccess::Read);
    if (!opened || std::memcmp(reader.grid, after.data() + sizeof(TAWSHEADER), after.size() - sizeof(TAWSHEADER)) != 0) {
      std::abort();
    }
  } catch (const char*) {
    if (opened) std::abort();
  }
  std::string stem = file.Name();
  stem.resize(stem.size() - 5);
  ReadAsGroup(stem);
  if (file.Bytes() != after) std::abort();
  return 0;
}
