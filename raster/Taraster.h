// TTaRaster: a tile group, the elevation tiles named in a tile list, seen as
// one IRaster of 2-byte cells, north up. Each tile fills one cell of a grid of
// one-unit cells and contributes its first s rows and columns (s = the first
// tile's dimension - 1): neighbouring tiles repeat their edges. One tile is
// cached in memory; reading another first writes a changed cached tile back.
//
// Cell (c, r) lies in grid cell (c / s, r / s). Grid cells without a record,
// tiles that cannot be opened and tiles of another dimension deliver nothing
// and take nothing. A failed write-back is silent. Destroying a group writes
// its changed tile back.
//
// The constructor throws "can't load tawslist" (no list, no records, a grid
// that is empty or whose size overflows 32 bits) or the first tile's texts.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/Buffer.h"
#include "core/ObjectModel.h"
#include "raster/MapDatabase.h"

// The geometry of a tile group, shared by the group raster, its transform and
// the raster head made up for a tile list.
struct TTileGroup {
  int32_t tileSize = 0;  // s
  // The union of the records' bounds, maxX rounded down and minY up.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  int32_t tilesX = 0, tilesY = 0;
  int32_t width = 0, height = 0;  // s x tilesX, s x tilesY
};

// Loads the list into database; throws "can't load tawslist" when it cannot
// be read or holds no records.
void LoadTileList(TMapDatabase& database, const char* listName);
// The geometry of a loaded list, opening its first tile for the tile size;
// throws "can't load tawslist" or the tile's texts.
TTileGroup TileGroupGeometry(const TMapDatabase& database);

class TTaRaster : public TApiObject<IRaster> {
 public:
  TTaRaster(const char* listName, bool readOnly);

  int Width() override { return FGroup.width; }
  int Height() override { return FGroup.height; }
  int TileWidth() override { return FGroup.tileSize; }
  int TileHeight() override { return FGroup.tileSize; }
  int CellSize() override { return 2; }
  int64_t FileSize() override { return FSizeEstimate; }
  bool GetPixel(int x, int y, void* out) override;
  bool SetPixel(int x, int y, const void* in) override;
  bool GetPixelBlock(int x, int y, int w, int h, void* dst) override;
  bool SetPixelBlock(int x, int y, int w, int h, const void* src) override;
  const void* GetTile(int tx, int ty) override;
  IRaster* Clone(bool readOnly) override;
  ~TTaRaster() override;

  // minX, minY, maxX, maxY of the group.
  virtual void GetBound(double bound[4]);
  // Writes a changed cached tile back to its file; never throws.
  virtual void Flush();

 private:
  // The cached cells of grid cell (tx, ty), loading its tile; null outside
  // the grid, for a cell without tile and for a tile that cannot be loaded.
  char* LoadTile(int32_t tx, int32_t ty);
  // Whether the tile file of the record has the group's dimension; the file's
  // rows are s + 1 cells apart.
  bool FitsGroup(const class TTawsMap& tile) const;
  bool InsideCachedTile(int32_t x, int32_t y, int32_t w, int32_t h) const;
  template <class Copy>
  bool VisitBlock(int32_t x, int32_t y, int32_t w, int32_t h, Copy copy);

  const std::string FListName;
  const bool FReadOnly;
  bool FModified = false;
  int64_t FCachedCell = -1;
  // The raster cell at the cached tile's top left.
  int64_t FCachedLeft = 0;
  int64_t FCachedTop = 0;
  TPtr<TMapDatabase> FDatabase;
  TTileGroup FGroup;
  int64_t FSizeEstimate = 0;
  // Grid cell (row x tilesX + column) to the record whose tile fills it;
  // only cells that have a tile are present.
  std::unordered_map<int64_t, int32_t> FCellMap;
  TPtr<TBuffer> FTileBuffer;
};
