// TRaster: the raster file object. Maps the file shared, for reading or for
// reading and writing as it was opened: every object on the same file, in
// this process or another, sees every other's writes at once. Nothing
// coordinates concurrent writers.
//
// The whole file is mapped once, for the object's life, so that no cell or
// block access makes a system call. Where a limit on the address space
// refuses that, the object maps a window of its view size instead (at most
// 300 MiB, widened to hold a tile) and moves it to the tiles asked for
// (TRasterMapping): every operation works, slower, and the object costs its
// window whatever the file's size.
//
// The constructor opens the file (read-only: for reading, with a read
// mapping; otherwise it must be a writable regular file) and checks the head;
// it throws "can not create file view for raster" when the file cannot be
// opened, mapped (not even a window) or, opened for writing, have the blocks
// under its mapping reserved (a full disk), "bad raster file format" when it
// holds fewer than 264 bytes or no "_raster_", and "can't open raster file"
// for a head it cannot serve. The mapping covers the file up to the smaller
// of the head's fileLength and its real size. Since the blocks are reserved,
// a write can never meet a full disk; a file cut shorter while open kills
// the process on the next access to the lost pages: raster files are never
// shortened while open.
//
// Operations never throw: a failure for memory, or of a window that cannot
// be moved, answers false or null. Raw tiles are served in place from the
// mapping; coded tiles are decoded into one buffer the next coded tile
// overwrites. A tile's cells last until the next operation.
// Writes reach raw tiles only: a coded tile is refused by SetPixel and
// skipped by SetPixelBlock, since a changed copy of it would never reach the
// file. A walk over present tiles visits the tiles whose bytes lie inside the
// mapped file, at a cost bounded by what the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/Buffer.h"
#include "core/ObjectModel.h"
#include "platform/os/FileHandle.h"
#include "raster/files/RasterFormat.h"
#include "raster/files/RasterMapping.h"
#include "raster/files/TilePresence.h"

class TRaster final : public TApiObject<IRaster>, public raster::TTilePresence {
 public:
  TRaster(const char* fileName, int viewMB, bool readOnly);

  int Width() override;
  int Height() override;
  int TileWidth() override;
  int TileHeight() override;
  int CellSize() override;
  // The head's fileLength, not a measured size.
  int64_t FileSize() override;
  bool GetPixel(int x, int y, void* out) override;
  bool SetPixel(int x, int y, const void* in) override;
  bool GetPixelBlock(int x, int y, int w, int h, void* dst) override;
  bool SetPixelBlock(int x, int y, int w, int h, const void* src) override;
  const void* GetTile(int tx, int ty) override;
  // A new object on the same file with this one's view size; null when it
  // cannot be opened.
  IRaster* Clone(bool readOnly) override;

  // Sequential layout: the leading tiles that fit inside the file; table
  // layout: the tiles whose records point inside it.
  void ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows, const raster::TTileVisit& visit) override;

  // For the library's own readers, beside the interface: the grid, and the
  // cells of a tile as GetTile answers them (null off the grid, absent or
  // undecodable; the cells last until the next tile is asked for), but
  // throwing std::bad_alloc when a coded tile's buffer cannot be had or the
  // window cannot be moved to the tile.
  const raster::TRasterLayout& Layout() const { return FLayout; }
  const uint8_t* TileCells(int64_t tx, int64_t ty) { return CellsOfTile(tx, ty, false); }

  ~TRaster() override = default;

 private:
  void MapFile(os::FileHandle file);
  void ReadTileTable(const os::FileHandle& file);
  // The cells of a tile, or null when it is outside the grid, absent, cannot
  // be decoded, or (forWrite) is coded; std::bad_alloc when a coded tile's
  // buffer or the window to it cannot be had. Inline, as every height read
  // asks for a tile: a sequential file's tiles are found by arithmetic alone.
  uint8_t* CellsOfTile(int64_t tx, int64_t ty, bool forWrite) {
    if (tx < 0 || ty < 0 || tx >= FLayout.tilesX || ty >= FLayout.tilesY) return nullptr;
    const int64_t index = ty * FLayout.tilesX + tx;
    if (!FLayout.Sequential()) return CellsOfRecord(FTileTable[int32_t(index)], forWrite);
    if (index >= FSequentialTiles) return nullptr;
    return FMapping.Bytes(raster::SequentialTile(FLayout, index).offset, FLayout.tileBytes);
  }
  // The cells of a tile of the table as CellsOfTile answers them.
  uint8_t* CellsOfRecord(const RASTERTILE& record, bool forWrite);
  uint8_t* DecodeTile(const RASTERTILE& record);
  // The number of leading tiles of a sequential file that lie inside it.
  int64_t StoredSequentialTiles() const;
  // The part of a tile's rows a block takes: from cells (in the tile's first
  // row), bytes long, at callerOffset in each of the caller's rows.
  struct TRowSegment {
    uint8_t* cells;
    int64_t callerOffset;
    int64_t bytes;
  };
  // Copies a block between the caller's buffer and the tiles it meets.
  template <bool Write, class Byte>
  bool CopyBlock(int64_t x, int64_t y, int64_t w, int64_t h, Byte* buffer);
  template <bool Write, class Byte>
  static void CopyRows(const TRowSegment* segments, size_t count, int64_t first, int64_t last, int64_t tileStride,
                       Byte* callerRows, int64_t callerStride);

  std::string FFileName;
  int FViewMB;
  bool FReadOnly;
  raster::TRasterLayout FLayout;
  TArray<RASTERTILE> FTileTable;
  // The file from byte 0 up to the layout's file end.
  raster::TRasterMapping FMapping;
  TBuffer FDecoded;
  // Sequential layout: StoredSequentialTiles, counted at open.
  int64_t FSequentialTiles = 0;
  // The raw tiles of the tile row a block copy is at, kept for reuse.
  std::vector<TRowSegment> FRowSegments;
};
