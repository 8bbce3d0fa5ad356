#include "raster/terrain/TileGroupRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kCellSize = 2;

// The number of whole grid cells across an extent, when it is at least one
// and fits 32 bits; 0 otherwise.
int32_t GridCells(double extent) {
  const double cells = std::fabs(extent);
  return cells >= 1 && cells < 2147483648.0 ? int32_t(cells) : 0;
}

// Copies the first s cells of the first s rows of a tile file's grid (s + 1
// cells a row) into a buffer of s cells a row.
void CopyTileCells(char* to, const char* grid, int32_t s) {
  const int64_t rowBytes = int64_t(s) * kCellSize;
  for (int64_t r = 0; r < s; ++r) std::memcpy(to + r * rowBytes, grid + r * (rowBytes + kCellSize), size_t(rowBytes));
}

}  // namespace

void LoadTileList(TMapDatabase& database, const char* listName) {
  if (!database.Load(listName) || database.GetCount() == 0) throw "can't load tawslist";
}

TTileGroup TileGroupGeometry(const TMapDatabase& database) {
  TTileGroup group;
  group.tileSize = TTawsMap(database.GetTileFile(0).c_str(), TTawsAccess::Read).dimension - 1;
  const velm::TBoundEx first = database.GetBound(0);
  group.minX = first.x1;
  group.minY = first.y1;
  group.maxX = first.x2;
  group.maxY = first.y2;
  for (int32_t i = 0; i < database.GetCount(); ++i) {
    const velm::TBoundEx bound = database.GetBound(i);
    group.minX = std::min(group.minX, bound.x1);
    group.maxX = std::max(group.maxX, bound.x2);
    group.minY = std::min(group.minY, bound.y1);
    group.maxY = std::max(group.maxY, bound.y2);
  }
  group.maxX = std::floor(group.maxX);
  group.minY = std::ceil(group.minY);
  group.tilesX = GridCells(group.maxX - group.minX);
  group.tilesY = GridCells(group.maxY - group.minY);
  const int64_t width = int64_t(group.tileSize) * group.tilesX;
  const int64_t height = int64_t(group.tileSize) * group.tilesY;
  if (group.tilesX == 0 || group.tilesY == 0 || width > INT32_MAX || height > INT32_MAX) {
    throw "can't load tawslist";
  }
  group.width = int32_t(width);
  group.height = int32_t(height);
  return group;
}

TTaRaster::TTaRaster(const char* listName, bool readOnly)
    : FListName(listName), FReadOnly(readOnly), FDatabase(new TMapDatabase) {
  raster::TRasterClass<TTaRaster>::Record(this);
  LoadTileList(*FDatabase, listName);
  FGroup = TileGroupGeometry(*FDatabase);
  const int32_t records = FDatabase->GetCount();
  for (int32_t i = 0; i < records; ++i) {
    const velm::TBoundEx bound = FDatabase->GetBound(i);
    const double column = std::trunc(bound.x1 - FGroup.minX);
    const double row = std::trunc(FGroup.maxY - bound.y2);
    if (column < 0 || column >= FGroup.tilesX || row < 0 || row >= FGroup.tilesY) continue;
    FCellMap[int64_t(row) * FGroup.tilesX + int64_t(column)] = i;
  }
  const int64_t tileBytes = int64_t(FGroup.tileSize) * FGroup.tileSize * kCellSize;
  FTileBuffer = new TBuffer;
  if (tileBytes > INT32_MAX || !FTileBuffer->Resize(int32_t(tileBytes))) throw "can't load tawslist";
  FSizeEstimate = records * tileBytes * 11 / 10;
}

namespace {

// The tile at path with the access; null when it is refused for what it is
// (absent, empty, unsound, not to be opened so). A tile that could not be
// read may be there and sound, and a failure for memory is no fault of the
// tile: both pass, so that the tile is neither taken as missing nor held
// read-only for them.
TTawsMap* TryTile(const std::string& path, TTawsAccess access, int32_t dimension) {
  try {
    return new TTawsMap(path.c_str(), access, dimension);
  } catch (const char* text) {
    if (text == kTileReadError) throw;
    return nullptr;
  }
}

}  // namespace

// The tile's own checks come before it is opened for writing, so a tile of
// another dimension is refused with nothing of it reserved or stored.
TTawsMap* TTaRaster::OpenTile(int32_t record) const {
  const std::string path = FDatabase->GetTileFile(record);
  const int32_t dimension = FGroup.tileSize + 1;
  if (!FReadOnly) {
    if (TTawsMap* tile = TryTile(path, TTawsAccess::Write, dimension)) return tile;
  }
  return TryTile(path, TTawsAccess::Read, dimension);
}

// A switch writes the cached tile back before the next one is opened, so
// its height range is stored even when that one cannot be loaded and the
// cached tile stays; the tile let go stores it once more on its release.
char* TTaRaster::LoadTile(int32_t tx, int32_t ty) {
  if (tx < 0 || tx >= FGroup.tilesX || ty < 0 || ty >= FGroup.tilesY) return nullptr;
  const int64_t cell = int64_t(ty) * FGroup.tilesX + tx;
  if (cell == FCachedCell) return FCells;
  const auto record = FCellMap.find(cell);
  if (record == FCellMap.end()) return nullptr;
  Flush();
  TPtr<TTawsMap> tile(OpenTile(record->second));
  if (!tile) return nullptr;
  const int64_t s = FGroup.tileSize;
  if (tile->Writable()) {
    FTile = tile.Release();
    FCells = FTile->grid;
    FRowBytes = (s + 1) * kCellSize;
  } else {
    FTile = nullptr;
    FCells = reinterpret_cast<char*>(FTileBuffer->data);
    FRowBytes = s * kCellSize;
    CopyTileCells(FCells, tile->grid, FGroup.tileSize);
  }
  FCachedCell = cell;
  FCachedLeft = int64_t(tx) * FGroup.tileSize;
  FCachedTop = int64_t(ty) * FGroup.tileSize;
  return FCells;
}

int64_t TTaRaster::CellOffset(int64_t column, int64_t row) const { return row * FRowBytes + column * kCellSize; }

// A tile held for writing is copied at every call, so that the answer holds
// what other groups wrote into the file meanwhile.
const void* TTaRaster::GetTile(int tx, int ty) {
  try {
    const char* cells = LoadTile(tx, ty);
    if (!cells || !CachedTileWritable()) return cells;
    char* copy = reinterpret_cast<char*>(FTileBuffer->data);
    CopyTileCells(copy, cells, FGroup.tileSize);
    return copy;
  } catch (...) {
    return nullptr;
  }
}

void TTaRaster::Flush() {
  if (!FModified || !FTile) return;
  FModified = false;
  FTile->UpdateMinMax();
}

void TTaRaster::ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows, const raster::TTileVisit& visit) {
  const int64_t left = std::max<int64_t>(columns.first, 0);
  const int64_t right = std::min<int64_t>(columns.last, FGroup.tilesX - 1);
  const int64_t top = std::max<int64_t>(rows.first, 0);
  const int64_t bottom = std::min<int64_t>(rows.last, FGroup.tilesY - 1);
  if (left > right || top > bottom) return;
  const int64_t tilesX = FGroup.tilesX;
  // Both extents are below 2^31, so the product fits.
  if (uint64_t(right - left + 1) * uint64_t(bottom - top + 1) <= FCellMap.size()) {
    for (int64_t ty = top; ty <= bottom; ++ty) {
      for (int64_t tx = left; tx <= right; ++tx) {
        if (FCellMap.count(ty * tilesX + tx)) visit(tx, ty);
      }
    }
    return;
  }
  const auto end = FCellMap.upper_bound(bottom * tilesX + right);
  for (auto cell = FCellMap.lower_bound(top * tilesX + left); cell != end; ++cell) {
    const int64_t tx = cell->first % tilesX;
    if (tx >= left && tx <= right) visit(tx, cell->first / tilesX);
  }
}

void TTaRaster::GetBound(double bound[4]) {
  bound[0] = FGroup.minX;
  bound[1] = FGroup.minY;
  bound[2] = FGroup.maxX;
  bound[3] = FGroup.maxY;
}

bool TTaRaster::GetPixel(int x, int y, void* out) {
  if (x < 0 || x >= FGroup.width || y < 0 || y >= FGroup.height || !out) return false;
  const int32_t s = FGroup.tileSize;
  try {
    const char* cells = LoadTile(x / s, y / s);
    if (!cells) return false;
    std::memcpy(out, cells + CellOffset(x % s, y % s), kCellSize);
    return true;
  } catch (...) {
    return false;
  }
}

bool TTaRaster::SetPixel(int x, int y, const void* in) {
  if (FReadOnly || x < 0 || x >= FGroup.width || y < 0 || y >= FGroup.height || !in) return false;
  const int32_t s = FGroup.tileSize;
  try {
    char* cells = LoadTile(x / s, y / s);
    if (!cells || !CachedTileWritable()) return false;
    FModified = true;
    std::memcpy(cells + CellOffset(x % s, y % s), in, kCellSize);
    return true;
  } catch (...) {
    return false;
  }
}

// Whether the block has cells and all of them lie in the cached tile: the
// common case of small blocks, served without a division or a tile lookup.
bool TTaRaster::InsideCachedTile(int32_t x, int32_t y, int32_t w, int32_t h) const {
  const int64_t s = FGroup.tileSize;
  return FCachedCell >= 0 && w > 0 && h > 0 && x >= FCachedLeft && y >= FCachedTop && x + int64_t(w) <= FCachedLeft + s &&
         y + int64_t(h) <= FCachedTop + s;
}

// Walks the present tiles a block meets, tile columns outside and tile rows
// inside, and hands copy each row segment: (tile bytes, block offset,
// length); true when a segment was handed. Only tiles holding cells of the
// block inside the raster are looked at, found as ForEachPresentTile finds
// them: a block costs at most the tiles it meets, however far it reaches
// past the grid. A zero-wide block answers whether its rows meet a present
// tile, handing segments of length 0; a block without rows meets none. For
// writing, tiles loaded for reading only are skipped like tiles that cannot
// be loaded.
template <class Copy>
bool TTaRaster::VisitBlock(int32_t x, int32_t y, int32_t w, int32_t h, bool writing, Copy copy) {
  if (w < 0 || h < 0 || x >= FGroup.width || int64_t(x) + w < 0 || y >= FGroup.height || int64_t(y) + h < 0) {
    return false;
  }
  const int64_t s = FGroup.tileSize;
  if (InsideCachedTile(x, y, w, h) && (!writing || CachedTileWritable())) {
    char* first = FCells + CellOffset(x - FCachedLeft, y - FCachedTop);
    for (int64_t r = 0; r < h; ++r) copy(first + r * FRowBytes, r * w * kCellSize, int64_t(w) * kCellSize);
    return true;
  }
  // The block's cells inside the raster: columns left to right - 1 (a
  // zero-wide block keeps its column x), rows top to bottom - 1.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(int64_t(x) + w, FGroup.width);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + h, FGroup.height);
  if (top >= bottom || (w != 0 && left >= right)) return false;
  std::vector<std::pair<int64_t, int64_t>> tiles;
  ForEachPresentTile({left / s, (w == 0 ? left : right - 1) / s}, {top / s, (bottom - 1) / s},
                     [&](int64_t tx, int64_t ty) { tiles.emplace_back(tx, ty); });
  // Column by column, each from the top: the order block calls load tiles in.
  std::sort(tiles.begin(), tiles.end());
  bool visited = false;
  for (const auto& [tx, ty] : tiles) {
    char* cells = LoadTile(int32_t(tx), int32_t(ty));
    if (!cells || (writing && !CachedTileWritable())) continue;
    const int64_t x0 = std::max(tx * s, left) - tx * s;
    const int64_t x1 = std::min((tx + 1) * s, right) - tx * s;
    const int64_t y0 = std::max(ty * s, top) - ty * s;
    const int64_t y1 = std::min((ty + 1) * s, bottom) - ty * s;
    for (int64_t r = y0; r < y1; ++r) {
      const int64_t blockCell = (ty * s + r - y) * w + (tx * s + x0 - x);
      copy(cells + CellOffset(x0, r), blockCell * kCellSize, (x1 - x0) * kCellSize);
      visited = true;
    }
  }
  return visited;
}

// A failure for memory answers false: a read may have filled part of dst, a
// write may have reached the tiles before the one that could not be loaded.
bool TTaRaster::GetPixelBlock(int x, int y, int w, int h, void* dst) {
  if (!dst) return false;
  char* block = static_cast<char*>(dst);
  try {
    return VisitBlock(x, y, w, h, false, [&](const char* tile, int64_t at, int64_t length) {
      if (length > 0) std::memcpy(block + at, tile, size_t(length));
    });
  } catch (...) {
    return false;
  }
}

bool TTaRaster::SetPixelBlock(int x, int y, int w, int h, const void* src) {
  if (FReadOnly || !src) return false;
  const char* block = static_cast<const char*>(src);
  try {
    return VisitBlock(x, y, w, h, true, [&](char* tile, int64_t at, int64_t length) {
      FModified = true;
      if (length > 0) std::memcpy(tile, block + at, size_t(length));
    });
  } catch (...) {
    return false;
  }
}

IRaster* TTaRaster::Clone(bool readOnly) {
  try {
    return new TTaRaster(FListName.c_str(), readOnly);
  } catch (...) {
    return nullptr;
  }
}
