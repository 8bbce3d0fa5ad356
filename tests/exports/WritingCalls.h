// The calls that write an existing file, as a client makes them, for the
// tests that try them on names another user can change: every whole-file
// save, the four dataset writers, WriteRasterHead, a writable raster and a
// writable tile group, with the bytes of a file each of them writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/exports/WholeFileSaves.h"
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

// The files a writing call works on in a folder: name is the file it
// writes, which a save given saved makes; list is a tile list naming the
// tile at name; rasters holds what the saves read (MakeSaveRasters).
struct TCallFiles {
  std::string name;
  std::string saved;
  std::string list;
  std::string rasters;
};

// How a call writes a file that stands at its name: a whole-file save
// replaces it by rename, or writes it in place where a rename would change
// what the user had (other hard links among it); a dataset writer replaces
// it by rename; the raster and tile opens and WriteRasterHead write it in
// place.
enum class TWriting { Save, Writer, InPlace };

struct TWritingCall {
  std::string what;
  std::string bytes;  // the bytes of a file the call writes
  std::function<bool(const TCallFiles&)> write;
  std::string suffix;  // the written name's suffix, as the call makes it
  TWriting writing;
  bool answers = true;  // whether the call's answer tells its failure
};

inline std::vector<TWritingCall> EveryWritingCall() {
  std::vector<TWritingCall> calls;
  for (const TSaveCase& save : kSaves) {
    const auto write = [&save](const TCallFiles& files) { return save.save(files.saved, false, files.rasters); };
    calls.push_back({save.name, "the user's own file\n", write, save.suffix, TWriting::Save, save.answers});
  }
  for (const bool binary : {false, true}) {
    const std::string kind = binary ? " binary" : " text";
    calls.push_back({"CreateExSW" + kind, "own", [binary](const TCallFiles& f) { return WriteSpatial(f.name, binary); },
                     "", TWriting::Writer});
    calls.push_back({"CreateExAW" + kind, "own",
                     [binary](const TCallFiles& f) { return WriteAttributes(f.name, binary); }, "", TWriting::Writer});
  }
  calls.push_back(
      {"WriteRasterHead", RasterBytes(), [](const TCallFiles& f) { return WriteHead(f.name); }, "", TWriting::InPlace});
  calls.push_back({"OpenRaster + SetPixel", RasterBytes(), [](const TCallFiles& f) { return SetRasterCell(f.name); },
                   "", TWriting::InPlace});
  calls.push_back({"OpenTawsesRaster + SetPixel", TileBytes(), [](const TCallFiles& f) { return SetTileCell(f.list); },
                   ".taws", TWriting::InPlace});
  return calls;
}

// The files of a call in the folder, under the base name "user", with the
// tile list written.
inline TCallFiles CallFilesIn(const std::string& folder, const TWritingCall& call, const std::string& rasters) {
  const TCallFiles files = {folder + "/user" + call.suffix, folder + "/user", folder + "/group.txt", rasters};
  WriteTileList(files.list, {TileLine("user")});
  return files;
}
