// Reads any bytes as a palette or histogram file; a palette that loads maps a
// row of every cell size, is saved and must load again with the same colours.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/palettes/Palette.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

bool Load(TPalette& palette, const char* name) {
  try {
    palette.LoadFile(name);
    return true;
  } catch (const char*) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".pal");
  TFuzzFile saved(nullptr, 0, ".pal");
  if (!file.Made() || !saved.Made()) return 0;
  TPalette palette;
  if (!Load(palette, file.Name())) return 0;
  const uint8_t cells[12] = {0, 1, 2, 3, 0xff, 0xff, 0x10, 0x27, 0x0e, 0x27, 0x00, 0x80};
  uint8_t row[3 * 12];
  for (int cellSize = 1; cellSize <= 3; ++cellSize) palette.Map(row, cells, cellSize, 12 / cellSize);
  if (!SavePaletteFile(saved.Name(), &palette)) std::abort();
  TPalette again;
  if (!Load(again, saved.Name()) || again.Count() != palette.Count()) std::abort();
  for (int i = 0; i < palette.Count(); ++i) {
    uint8_t before[3], after[3];
    if (!palette.GetColor(before, i) || !again.GetColor(after, i)) std::abort();
    if (before[0] != after[0] || before[1] != after[1] || before[2] != after[2]) std::abort();
  }
  return 0;
}
