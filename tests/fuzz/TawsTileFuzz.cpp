// Opens the tile part of the input as an elevation tile, for writing and for
// reading, and, once as the only tile of a read-only tile group, reads every
// cell of the group. Aborts when a refused tile's bytes changed or an opened
// tile's cells did, when the reader and the writer disagree on a tile, or when
// reading changed a byte.
//
// An opened tile then plays a script against a writable tile group in a
// private temporary folder: three copies of the tile, a tile of another
// dimension, a record without file and a grid cell without record. Each step
// reads, writes, walks, clones or bounds the group with coordinates from the
// script, and a model of the group's cells checks every answer; the tile of
// another dimension must keep its bytes, and a read-only group opened after
// the script must read what the model holds.
//
// Input: tile bytes, script bytes, and a last byte giving the script's length.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster/terrain/ElevationTile.h"
#include "raster/terrain/TileGroupRaster.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/raster/TawsFiles.h"

namespace {

// The script runs on tiles up to this dimension, so a step stays quick.
constexpr int32_t kScriptDimension = 256;

void Check(bool holds) {
  if (!holds) std::abort();
}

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

// The script's bytes, read front to back; 0 past the end.
class TScript {
 public:
  TScript(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool More() const { return FAt < FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
  // A value in [low, low + count).
  int32_t In(int32_t low, int32_t count) { return low + int32_t(Word() % uint32_t(count)); }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

// The group's grid of 3 x 2 tiles, each a degree square west of 10 + column
// and south of 51 - row: grid cell (column, row) to the tile file of its
// record ("" for none). The first row holds copies of the input's tile.
constexpr int32_t kTilesX = 3, kTilesY = 2;
const char* const kTileNames[kTilesY][kTilesX] = {{"a", "b", "c"}, {"odd", "missing", ""}};
bool InGrid(int64_t tx, int64_t ty) { return tx >= 0 && tx < kTilesX && ty >= 0 && ty < kTilesY; }
// Whether the grid cell's tile delivers cells.
bool Present(int64_t tx, int64_t ty) { return InGrid(tx, ty) && ty == 0; }
bool Listed(int64_t tx, int64_t ty) { return InGrid(tx, ty) && kTileNames[ty][tx][0] != '\0'; }

// A block's buffer, one cell at least so that it is never null.
std::vector<int16_t> BlockBuffer(int32_t w, int32_t h) {
  return std::vector<int16_t>(std::max<size_t>(1, size_t(std::max(w, 0)) * size_t(std::max(h, 0))));
}

// What the group's cells hold: the tile's first s rows and columns in every
// present grid cell, changed by every write the group answered.
class TModel {
 public:
  TModel(const std::string& tile, int32_t dimension)
      : s(dimension - 1), width(s * kTilesX), height(s * kTilesY), FCells(size_t(width) * size_t(height)) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) FCells[Index(x, y)] = TawsCell(tile, dimension, y % s, x % s);
    }
  }
  bool Holds(int64_t x, int64_t y) const {
    return x >= 0 && x < width && y >= 0 && y < height && Present(x / s, y / s);
  }
  int16_t& At(int64_t x, int64_t y) { return FCells[Index(x, y)]; }
  // Calls held(cell, index in the block) for every cell of the block the
  // group holds; answers whether there was one.
  template <class Held>
  bool ForEachHeld(int32_t x, int32_t y, int32_t w, int32_t h, Held held) {
    bool met = false;
    for (int64_t r = 0; r < h; ++r) {
      for (int64_t c = 0; c < w; ++c) {
        if (!Holds(x + c, y + r)) continue;
        held(At(x + c, y + r), size_t(r * w + c));
        met = true;
      }
    }
    return met;
  }

  const int32_t s, width, height;

 private:
  size_t Index(int64_t x, int64_t y) const { return size_t(y) * size_t(width) + size_t(x); }
  std::vector<int16_t> FCells;
};

// The group's block at (x, y) holds the model's cells where the model holds
// any; the answer is whether it met one.
void CheckBlock(IRaster& group, TModel& model, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<int16_t> block = BlockBuffer(w, h);
  const bool answered = group.GetPixelBlock(x, y, w, h, block.data());
  if (w <= 0 || h <= 0) return;
  Check(answered == model.ForEachHeld(x, y, w, h, [&](int16_t cell, size_t at) { Check(block[at] == cell); }));
}

void Step(TTaRaster& group, TModel& model, TScript& script) {
  const int32_t s = model.s;
  const auto column = [&] { return script.In(-1, model.width + 2); };
  const auto row = [&] { return script.In(-1, model.height + 2); };
  const auto extent = [&] { return int32_t(script.Byte() % (2 * s + 3)) - 1; };
  switch (script.Byte() % 8) {
    case 0: {
      const int32_t x = column(), y = row();
      int16_t value = 0;
      Check(group.GetPixel(x, y, &value) == model.Holds(x, y));
      if (model.Holds(x, y)) Check(value == model.At(x, y));
      break;
    }
    case 1: {
      const int32_t x = column(), y = row();
      const int16_t value = int16_t(script.Word());
      Check(group.SetPixel(x, y, &value) == model.Holds(x, y));
      if (model.Holds(x, y)) model.At(x, y) = value;
      break;
    }
    case 2: {
      const int32_t x = column(), y = row(), w = extent(), h = extent();
      CheckBlock(group, model, x, y, w, h);
      break;
    }
    case 3: {
      const int32_t x = column(), y = row(), w = extent(), h = extent();
      const int16_t first = int16_t(script.Word());
      std::vector<int16_t> block = BlockBuffer(w, h);
      for (size_t i = 0; i < block.size(); ++i) block[i] = int16_t(first + int16_t(i));
      const bool answered = group.SetPixelBlock(x, y, w, h, block.data());
      if (w <= 0 || h <= 0) break;
      Check(answered == model.ForEachHeld(x, y, w, h, [&](int16_t& cell, size_t at) { cell = block[at]; }));
      CheckBlock(group, model, x, y, w, h);
      break;
    }
    case 4: {
      const int32_t tx = script.In(-1, kTilesX + 2), ty = script.In(-1, kTilesY + 2);
      const auto* cells = static_cast<const int16_t*>(group.GetTile(tx, ty));
      Check((cells != nullptr) == Present(tx, ty));
      if (!cells) break;
      for (int32_t r = 0; r < s; ++r) {
        for (int32_t c = 0; c < s; ++c) {
          Check(cells[int64_t(r) * s + c] == model.At(int64_t(tx) * s + c, int64_t(ty) * s + r));
        }
      }
      break;
    }
    case 5: {
      const raster::TTileSpan columns{script.In(-2, kTilesX + 3), script.In(-2, kTilesX + 3)};
      const raster::TTileSpan rows{script.In(-2, kTilesY + 3), script.In(-2, kTilesY + 3)};
      const auto inside = [](raster::TTileSpan span, int64_t t) { return t >= span.first && t <= span.last; };
      int64_t last = -1;
      uint32_t visited = 0;  // bit ty x kTilesX + tx
      group.ForEachPresentTile(columns, rows, [&](int64_t tx, int64_t ty) {
        Check(inside(columns, tx) && inside(rows, ty) && Listed(tx, ty) && ty * kTilesX + tx > last);
        last = ty * kTilesX + tx;
        visited |= 1u << last;
      });
      for (int64_t ty = 0; ty < kTilesY; ++ty) {
        for (int64_t tx = 0; tx < kTilesX; ++tx) {
          if (Present(tx, ty) && inside(columns, tx) && inside(rows, ty)) Check(visited >> (ty * kTilesX + tx) & 1);
        }
      }
      break;
    }
    case 6: {
      TAutoRelease<IRaster> clone(group.Clone(script.Byte() % 2 == 0));
      Check(bool(clone));
      Check(clone->Width() == model.width && clone->Height() == model.height && clone->TileWidth() == s);
      CheckBlock(*clone.Get(), model, 0, 0, model.width, model.height);
      break;
    }
    default: {
      double bound[4];
      group.GetBound(bound);
      Check(bound[0] == 10 && bound[1] == 51 - kTilesY && bound[2] == 10 + kTilesX && bound[3] == 51);
      group.Flush();
      break;
    }
  }
}

// Plays the script on a group of copies of the tile in a fresh folder, which
// goes again afterwards.
void PlayScript(const std::string& tile, int32_t dimension, TScript script) {
  if (dimension > kScriptDimension) return;
  TFuzzFolder made;
  if (!made.Made()) return;
  const std::string folder = made.Name() + "/";
  // Its stored height range is not its cells' (1 to 2 over zeros), so a group
  // that opened it for writing would leave it rewritten.
  const std::string odd = TawsBytes(dimension + 1, [](int32_t, int32_t) { return 0; }, 1, 2);
  for (const char* name : {"a", "b", "c"}) WriteFileBytes(folder + name + ".taws", tile);
  WriteFileBytes(folder + "odd.taws", odd);
  const std::string list = folder + "list.txt";
  {
    std::ofstream out(list);
    int32_t record = 0;
    for (int32_t ty = 0; ty < kTilesY; ++ty) {
      for (int32_t tx = 0; tx < kTilesX; ++tx) {
        if (!Listed(tx, ty)) continue;
        out << ++record << ", " << 10 + tx << ", " << 51 - ty << ", " << 11 + tx << ", " << 50 - ty << ", "
            << kTileNames[ty][tx] << "\n";
      }
    }
  }
  TModel model(tile, dimension);
  {
    TTaRaster group(list.c_str(), false);
    Check(group.Width() == model.width && group.Height() == model.height);
    while (script.More()) Step(group, model, script);
  }
  TTaRaster reader(list.c_str(), true);
  CheckBlock(reader, model, 0, 0, model.width, model.height);
  std::ifstream in(folder + "odd.taws", std::ios::binary);
  Check(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == odd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const size_t scriptSize = size == 0 ? 0 : std::min<size_t>(data[size - 1], size - 1);
  const size_t tileSize = size == 0 ? 0 : size - 1 - scriptSize;
  TFuzzFile file(data, tileSize, ".taws");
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
  if (tileSize == 0) return 0;  // an empty tile is removed
  const std::string after = file.Bytes();
  if (!opened && after != before) std::abort();
  if (opened && (after.size() != before.size() || after.compare(sizeof(TAWSHEADER), std::string::npos, before,
                                                                sizeof(TAWSHEADER), std::string::npos) != 0)) {
    std::abort();
  }
  int32_t dimension = 0;
  try {
    TTawsMap reader(file.Name(), TTawsAccess::Read);
    if (!opened || std::memcmp(reader.grid, after.data() + sizeof(TAWSHEADER), after.size() - sizeof(TAWSHEADER)) != 0) {
      std::abort();
    }
    dimension = reader.dimension;
  } catch (const char*) {
    if (opened) std::abort();
  }
  std::string stem = file.Name();
  stem.resize(stem.size() - 5);
  ReadAsGroup(stem);
  if (file.Bytes() != after) std::abort();
  if (opened) PlayScript(after, dimension, TScript(data + tileSize, scriptSize));
  return 0;
}
