// TTaRaster: a tile group, the elevation tiles named in a tile list, seen as
// one IRaster of 2-byte cells, north up. Each tile fills one cell of a grid of
// one-unit cells and contributes its first s rows and columns (s = the first
// tile's dimension - 1): neighbouring tiles repeat their edges. One tile is
// held at a time.
//
// Cell (c, r) lies in grid cell (c / s, r / s). Grid cells without a record,
// absent tiles, tiles refused for what they are (empty, unsound, not to be
// opened: a folder, no permission) and tiles of another dimension deliver
// nothing and take nothing. A tile that is there but cannot be read (an I/O
// error) is no absent tile: it fails the call that needs it.
//
// A read-only group opens its tiles read-only and reads them whole into its
// cache: it never writes a tile, so read-only tiles and folders read as they
// are. A writable group holds the loaded tile's file open and mapped for
// writing, shared and with its blocks reserved, from the load until the next
// tile switch or the group's destruction, and reads and writes the cells in
// that mapping: every group holding the tile sees a cell write at once, and a
// write that answered true is in the file, even when the tile is made
// read-only, its folder removed or the disk filled after the load. Letting
// the tile go (the write-back) stores the height range of the file's cells as
// they are then, under a lock of the file (TTawsMap), so the last group to
// let a tile go, in any process, stores a range covering every group's
// writes; it is a write into the mapping and cannot fail. A tile that cannot
// be opened for writing for what it is (a read-only file, a disk that cannot
// hold it) is loaded for reading only, and SetPixel and SetPixelBlock take
// no cell of it.
//
// GetTile answers s x s cells, s a row; those of a tile held for writing are
// a copy of its file's cells as they are at the call.
//
// The IRaster operations never throw: a tile that cannot be loaded for want
// of memory or for a read error fails the call (false or null; a block write
// may have reached the tiles before it) and the cached tile stays.
//
// Walks over the group's tiles (raster::ForEachTile) and blocks of cells
// cost what the list names, not the grid its bound claims: a block reaching
// far past the grid, or one without cells, is answered at once.
//
// The constructor throws "can't load tawslist" (no list, no records, a grid
// that is empty or whose size overflows 32 bits) or the first tile's texts.
#pragma once

#include <cstdint>
#include <string>
#include <map>

#include "core/Buffer.h"
#include "core/ObjectModel.h"
#include "raster/files/TilePresence.h"
#include "raster/terrain/ElevationTile.h"
#include "raster/terrain/TileList.h"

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
// The geometry of a loaded list, reading its first tile for the tile size;
// throws "can't load tawslist" or the tile's texts.
TTileGroup TileGroupGeometry(const TMapDatabase& database);

class TTaRaster : public TApiObject<IRaster>, public raster::TTilePresence {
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

  // minX, minY, maxX, maxY of the group.
  virtual void GetBound(double bound[4]);
  // Stores the height range of a cached tile this group wrote into, from its
  // file's cells (which hold every write already); never throws.
  virtual void Flush();

  // The listed tiles of the range in row-major order, walking the range or
  // the list, whichever is smaller.
  void ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows, const raster::TTileVisit& visit) override;

 private:
  // The cells of grid cell (tx, ty), loading its tile; null outside the grid,
  // for a cell without tile and for a tile refused for what it is (the cached
  // tile then stays); std::bad_alloc and a tile's read error pass. Its rows
  // lie FRowBytes apart.
  char* LoadTile(int32_t tx, int32_t ty);
  // The tile of the record, opened for writing in a writable group when its
  // file lets it, else for reading (a file the caller may not write, a disk
  // without room for its blocks); null when it is refused for what it is or
  // is not of the group's dimension (its file's rows are then not s + 1
  // cells apart), which is refused before anything of the file changes;
  // std::bad_alloc and a read error (kTileReadError, also an I/O error or a
  // failed mapping of the open for writing) pass, so that a tile is never
  // taken as read-only for them.
  TTawsMap* OpenTile(int32_t record) const;
  bool InsideCachedTile(int32_t x, int32_t y, int32_t w, int32_t h) const;
  // The byte offset of cell (column, row) of the cached tile from its first.
  int64_t CellOffset(int64_t column, int64_t row) const;
  // Whether the cached tile takes cell writes.
  bool CachedTileWritable() const { return bool(FTile); }
  template <class Copy>
  bool VisitBlock(int32_t x, int32_t y, int32_t w, int32_t h, bool writing, Copy copy);

  const std::string FListName;
  const bool FReadOnly;
  // Whether this group wrote into the cached tile since its load or the last
  // Flush.
  bool FModified = false;
  int64_t FCachedCell = -1;
  // The raster cell at the cached tile's top left.
  int64_t FCachedLeft = 0;
  int64_t FCachedTop = 0;
  TPtr<TMapDatabase> FDatabase;
  TTileGroup FGroup;
  int64_t FSizeEstimate = 0;
  // Grid cell (row x tilesX + column) to the record whose tile fills it;
  // only cells that have a tile are present, in row-major order.
  std::map<int64_t, int32_t> FCellMap;
  // s x s cells, s a row: the cached tile when it was read whole, else the
  // copy GetTile answers.
  TPtr<TBuffer> FTileBuffer;
  // The cached tile's file, open and mapped for writing until its write-back;
  // none when the group or the cached tile is read-only.
  TPtr<TTawsMap> FTile;
  // The cached tile's first cell, in FTileBuffer or in FTile's mapping, and
  // the distance of its rows: s cells in the buffer, s + 1 in the file.
  char* FCells = nullptr;
  int64_t FRowBytes = 0;
};
