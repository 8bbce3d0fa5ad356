// Exports of the rasters, terrain and drawing subsystem, one section a family.
#include "exports/Export.h"
#include "include/velmapi.h"
#include "raster/Taraster.h"

// ---- Raster file functions ----

// ---- Transforms and corner files ----

// ---- Transformed rasters, height models, georeference ----

// ---- Elevation tiles, tile lists, opening rasters by name ----

VELM_EXPORT(IRaster*, OpenTawsesRaster, (const char* listName, bool readOnly)) {
  VELM_GUARDED(nullptr, return listName ? new TTaRaster(listName, readOnly) : nullptr;)
}

// ---- Palettes and height histograms ----

// ---- Raster window operations and raster views ----

// ---- Rasterising ----

// ---- Sign library and text along lines ----
