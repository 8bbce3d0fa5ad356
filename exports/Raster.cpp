// Exports of the rasters, terrain and drawing subsystem, one section a family.
#include "exports/Export.h"
#include "include/velmapi.h"

#include <memory>

#include "raster/DemPalette.h"
#include "raster/Palette.h"

// ---- Raster file functions ----

// ---- Transforms and corner files ----

// ---- Transformed rasters, height models, georeference ----

// ---- Elevation tiles, tile lists, opening rasters by name ----

// ---- Palettes and height histograms ----
namespace {

// A new TPalette, made by fill; nothing is handed out when fill throws.
template <class Fill>
IPalette* NewPalette(Fill fill) {
  auto palette = std::make_unique<TPalette>();
  fill(*palette);
  return palette.release();
}

IPalette* LoadPaletteFile(const char* fileName) {
  return NewPalette([fileName](TPalette& palette) {
    if (fileName) palette.LoadFile(fileName);
  });
}

}  // namespace

VELM_EXPORT(IPalette*, LoadPalette, (const char* fileName)) { VELM_GUARDED(nullptr, return LoadPaletteFile(fileName);) }

VELM_EXPORT(IPalette*, DemHistogramm2Palette, (const char* fileName)) {
  VELM_GUARDED(nullptr, return LoadPaletteFile(fileName);)
}

VELM_EXPORT(IPalette*, DemValues2Palette, (const uint16_t* heights, int n)) {
  VELM_GUARDED(nullptr, return NewPalette([=](TPalette& palette) { palette.FromHeights(heights, n); });)
}

VELM_EXPORT(IPalette*, BuildPaletteRgb, (const uint8_t* rgb, int n)) {
  VELM_GUARDED(nullptr, return NewPalette([=](TPalette& palette) { palette.FromRgb(rgb, n); });)
}

VELM_EXPORT(bool, SavePaletteRgb, (const char* fileName, const uint8_t* rgb, int n)) {
  VELM_GUARDED(false, return SavePaletteRgbFile(fileName, rgb, n);)
}

VELM_EXPORT(bool, SavePalette, (const char* fileName, IPalette* palette)) {
  VELM_GUARDED(false, return SavePaletteFile(fileName, palette);)
}

VELM_EXPORT(bool, BuildRasterHistogramm, (const char* fileName, IRaster* raster)) {
  VELM_GUARDED(false, return WriteRasterHistogramFile(fileName, raster);)
}

VELM_EXPORT(IPalette*, DemHisto2LimitedPalette,
            (IDemHistogramm * histogram, int16_t minimum, const uint8_t* belowColor, int16_t maximum,
             const uint8_t* aboveColor, const uint8_t* zeroMarkColor, const uint8_t* zeroColor,
             const uint8_t* noDataColor, const uint8_t* specialColor)) {
  TDemColors colors;
  TDemColors::Take(colors.below, belowColor);
  TDemColors::Take(colors.above, aboveColor);
  TDemColors::Take(colors.zeroMark, zeroMarkColor);
  TDemColors::Take(colors.zero, zeroColor);
  TDemColors::Take(colors.noData, noDataColor);
  TDemColors::Take(colors.special, specialColor);
  VELM_GUARDED(nullptr, return NewLimitedDemPalette(histogram, minimum, maximum, colors);)
}

// The histogram, the zero colour and the three trailing words are not used:
// the range stays black for the client to colour; below is black, above white.
VELM_EXPORT(IPalette*, DemHisto2CustomPalette,
            (IDemHistogramm*, int16_t minimum, int16_t maximum, const uint8_t* zeroMarkColor, const uint8_t*,
             const uint8_t* noDataColor, const uint8_t* specialColor, int32_t, int32_t, int32_t)) {
  TDemColors colors;
  TDemColors::Take(colors.zeroMark, zeroMarkColor);
  TDemColors::Take(colors.noData, noDataColor);
  TDemColors::Take(colors.special, specialColor);
  VELM_GUARDED(nullptr, return new TDemPalette(minimum, maximum, colors);)
}

// ---- Raster window operations and raster views ----

// ---- Rasterising ----

// ---- Sign library and text along lines ----
