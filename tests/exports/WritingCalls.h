// The calls besides the whole-file saves that write an existing file, as a
// client makes them, for the tests that try them on names another user can
// change: the four dataset writers, WriteRasterHead, a writable raster and a
// writable tile group, with the bytes of a file each of them writes.
#pragma once

#include <cstdint>
#include <string>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/raster/TawsFiles.h"

// A raster file of 16 x 16 2-byte cells whose head has room for 4096 bytes.
inline std::string RasterBytes() {
  TTestFolder folder;
  const std::string path = folder / "r.rst";
  if (!CreateRaster(path.c_str(), 16, 16, 16, 16, 2, 4096)) return "";
  return ReadBytes(path);
}

// An elevation tile of dimension 17: the tile of a group of 16 x 16 cells
// whose list has the line TileLine(name).
inline std::string TileBytes() { return TawsBytes(17, [](int r, int c) { return r + c; }); }
inline std::string TileLine(const std::string& name) { return "1, 10, 51, 11, 50, " + name; }

inline bool WriteHead(const std::string& name) {
  const std::string head(300, 'h');
  return WriteRasterHead(name.c_str(), head.data(), int(head.size())) == 300;
}

// Writes a cell through the raster, then lets it go.
inline bool SetCell(IRaster* raster) {
  if (!raster) return false;
  raster->AddRef();
  const int16_t height = 1234;
  const bool set = raster->SetPixel(3, 4, &height);
  raster->Release();
  return set;
}

inline bool SetRasterCell(const std::string& name) { return SetCell(OpenRaster(name.c_str(), 1, false)); }
inline bool SetTileCell(const std::string& list) { return SetCell(OpenTawsesRaster(list.c_str(), false)); }

// A dataset writer made, given one record and freed.
inline bool WriteSpatial(const std::string& name, bool binary) {
  HSPATIALWRITER sw = CreateExSW(name.c_str(), binary);
  if (!sw) return false;
  const int counts[] = {1};
  const double xy[] = {1, 2};
  const bool added = AddRecordSW(sw, 7, 1, counts, xy, 1) >= 0;
  FreeSW(sw);
  return added;
}

inline bool WriteAttributes(const std::string& name, bool binary) {
  HATTRIBUTEWRITER aw = CreateExAW(name.c_str(), binary);
  if (!aw) return false;
  const bool added = AddRecordAW(aw, 7, 8, "class") >= 0;
  AddIntAttributeAW(aw, "INT", 9);
  FreeAW(aw);
  return added;
}
