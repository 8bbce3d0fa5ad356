// Every whole-file save as a client calls it, for the tests that try them
// all: a small save makes a file, a large one more bytes than any small
// one. The raster histogram save reads the rasters MakeSaveRasters makes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include <velmapi.h>

// One save through the client header: a small one makes the file that must
// survive, a large one the file that must not get through. rasters is a
// folder holding the 16-bit rasters "zeros" and "ramp".
struct TSaveCase {
  const char* name;
  const char* suffix;  // the file's name is the saved name with this suffix
  bool answers;        // whether the save reports its failure
  bool (*save)(const std::string& path, bool large, const std::string& rasters);
};

inline void PrintTo(const TSaveCase& save, std::ostream* out) { *out << save.name; }

inline bool SaveCoords(const std::string& path, bool large, const std::string&) {
  ICoords* coords = CreateCoords(nullptr, 2);
  for (int i = 0; i < (large ? 200 : 2); ++i) {
    const double xy[] = {i * 1.5, -i * 2.25};
    coords->Add(xy);
  }
  const bool saved = coords->Save(path.c_str());
  coords->Release();
  return saved;
}

inline bool SaveCorners(const std::string& path, bool large, const std::string&) {
  const double small[] = {0, 0, 10, 10};
  const double wide[] = {-1000.5, 2000.25, 3000.75, 4000.125};
  return WriteRasterBound(path.c_str(), large ? 300 : 30, large ? 200 : 20, large ? wide : small);
}

inline bool SavePassport(const std::string& path, bool large, const std::string&) {
  HMAPPASSPORT mp = CreateMP();
  SetFileNameMP(mp, path.c_str());
  SetAliasMP(mp, large ? "a passport whose alias alone is longer than the limit of the disk" : "old");
  for (int i = 0; large && i < 10; ++i) AddAttributeMP(mp, ("NAME" + std::to_string(i)).c_str(), "value");
  SaveMP(mp);
  FreeMP(mp);
  return true;
}

inline bool SaveSelection(const std::string& path, bool large, const std::string&) {
  HSELECTION se = CreateSE();
  for (int id = 1; id <= (large ? 1000 : 3); ++id) AddSE(se, id);
  const bool saved = SaveSE(se, path.c_str());
  FreeSE(se);
  return saved;
}

inline bool SaveClassification(const std::string& path, bool large, const std::string&) {
  HCLASSIFY cs = CreateCS();
  AddGroupCS(cs, "g");
  for (int i = 0; large && i < 50; ++i) AddFeatureCS(cs, ("feature" + std::to_string(i)).c_str());
  const bool saved = SaveFileCS(cs, path.c_str());
  FreeCS(cs);
  return saved;
}

// A grey ramp of 256 colours, or 2 colours.
inline std::string PaletteColours(bool large) {
  std::string rgb;
  for (int i = 0; i < (large ? 256 : 2); ++i) rgb.append(3, char(i));
  return rgb;
}

inline bool SavePaletteColours(const std::string& path, bool large, const std::string&) {
  const std::string rgb = PaletteColours(large);
  return SavePaletteRgb(path.c_str(), reinterpret_cast<const uint8_t*>(rgb.data()), int(rgb.size() / 3));
}

inline bool SavePaletteObject(const std::string& path, bool large, const std::string&) {
  const std::string rgb = PaletteColours(large);
  IPalette* palette = BuildPaletteRgb(reinterpret_cast<const uint8_t*>(rgb.data()), int(rgb.size() / 3));
  const bool saved = SavePalette(path.c_str(), palette);
  palette->Release();
  return saved;
}

inline bool SaveHistogram(const std::string& path, bool large, const std::string&) {
  uint16_t values[100];
  for (int i = 0; i < 100; ++i) values[i] = uint16_t(large ? i : i % 2);
  IDemHistogramm* histogram = CreateDemHistogramm();
  histogram->FromValues(values, 100);
  const bool saved = histogram->Save(path.c_str());
  histogram->Release();
  return saved;
}

inline bool SaveRasterHistogram(const std::string& path, bool large, const std::string& rasters) {
  IRaster* raster = OpenRaster((rasters + (large ? "/ramp" : "/zeros")).c_str(), 1, true);
  const bool saved = BuildRasterHistogramm(path.c_str(), raster);
  raster->Release();
  return saved;
}

inline const TSaveCase kSaves[] = {
    {"Coordinates", "", true, SaveCoords},
    {"CornerFile", "", true, SaveCorners},
    {"Passport", ".passport", false, SavePassport},
    {"Selection", "", true, SaveSelection},
    {"Classification", "", true, SaveClassification},
    {"PaletteRgb", "", true, SavePaletteColours},
    {"Palette", "", true, SavePaletteObject},
    {"Histogram", "", true, SaveHistogram},
    {"RasterHistogram", "", true, SaveRasterHistogram},
};

// The folder's 16-bit rasters "zeros" and "ramp" (heights 0 to 255).
inline void MakeSaveRasters(const std::string& folder) {
  const std::string zeros = folder + "/zeros";
  const std::string ramp = folder + "/ramp";
  ASSERT_TRUE(CreateRaster(zeros.c_str(), 16, 16, 16, 16, 2, 0));
  ASSERT_TRUE(CreateRaster(ramp.c_str(), 16, 16, 16, 16, 2, 0));
  IRaster* raster = OpenRaster(ramp.c_str(), 1, false);
  ASSERT_NE(raster, nullptr);
  for (int i = 0; i < 256; ++i) {
    const int16_t height = int16_t(i);
    EXPECT_TRUE(raster->SetPixel(i % 16, i / 16, &height));
  }
  raster->Release();
}
