// TRaster: the raster file object. Serves a raster file through one sliding
// view of the file, mapped shared: every object on the same file, in this
// process or another, sees every other's writes at once. Nothing coordinates
// concurrent writers.
//
// The constructor opens the file (read-only: for reading, with read views;
// otherwise it must be a writable regular file) and checks the head; it
// throws "can not create file view for raster" when the file cannot be
// opened, "bad raster file format" when it holds fewer than 264 bytes or no
// "_raster_", and "can't open raster file" for a head it cannot serve. A file
// cut shorter under a live view kills the process on the next access to the
// lost pages: raster files are never shortened while open.
//
// Operations never throw. Raw tiles are served in place from the view; coded
// tiles are decoded into one buffer the next coded tile overwrites. Writes
// reach raw tiles only: a coded tile is refused by SetPixel and skipped by
// SetPixelBlock, since a changed copy of it would never reach the file.
#pragma once

#include <cstdint>
#include <string>

#include "core/Array.h"
#include "core/Buffer.h"
#include "core/ObjectModel.h"
#include "platform/os/FileHandle.h"
#include "platform/os/MappedView.h"
#include "raster/RasterFormat.h"

class TRaster : public TApiObject<IRaster> {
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
  // A new object on the same file with a view of this one's window in whole
  // MiB; null when it cannot be opened.
  IRaster* Clone(bool readOnly) override;
  ~TRaster() override = default;

 private:
  void ReadTileTable();
  RASTERTILE TileRecord(int64_t tx, int64_t ty) const;
  // The cells of a tile, or null when it is outside the grid, absent, cannot
  // be mapped or decoded, or (forWrite) is coded.
  uint8_t* TileCells(int64_t tx, int64_t ty, bool forWrite);
  uint8_t* DecodeTile(const RASTERTILE& record);
  // The address of length bytes at offset, moving the view when they are
  // not inside it; null past the file end or when the system refuses.
  uint8_t* MapView(int64_t offset, int64_t length);
  // Copies a block between the caller's buffer and the tiles it meets.
  template <bool Write, class Byte>
  bool CopyBlock(int64_t x, int64_t y, int64_t w, int64_t h, Byte* buffer);

  std::string FFileName;
  bool FReadOnly;
  os::FileHandle FFile;
  raster::TRasterLayout FLayout;
  TArray<RASTERTILE> FTileTable;
  os::MappedView FView;
  int64_t FViewOffset = 0;
  int64_t FWindowSize = 0;
  TBuffer FDecoded;
};
