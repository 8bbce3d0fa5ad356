// Reads any bytes as a palette or histogram file; a palette that loads maps a
// row of every cell size, is saved and must load again with the same colours,
// which both map every index of the table to.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Bytes.h"
#include "raster/palettes/Palette.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/LargeBlocks.h"

namespace {

bool Load(TPalette& palette, const char* name) {
  try {
    palette.LoadFile(name);
    return true;
  } catch (const char*) {
    return false;
  }
}

// The 2-byte cells 0, 1, ... 65535: mapped through a palette, the first n of
// them give its n colours in order.
const std::vector<uint8_t>& EveryIndex() {
  static const std::vector<uint8_t> cells = [] {
    std::vector<uint8_t> bytes(2 * size_t(MaxPaletteCount));
    for (size_t i = 0; i < size_t(MaxPaletteCount); ++i) StoreLE<uint16_t>(&bytes[2 * i], uint16_t(i));
    return bytes;
  }();
  return cells;
}

// The colours of the palette, 3 bytes each, in the order a row of pixels holds them.
std::vector<uint8_t> Colours(TPalette& palette) {
  std::vector<uint8_t> row(3 * size_t(palette.Count()));
  if (palette.Map(row.data(), EveryIndex().data(), 2, palette.Count()) != palette.Count()) std::abort();
  return row;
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
  if (Colours(again) != Colours(palette)) std::abort();
  return 0;
}
