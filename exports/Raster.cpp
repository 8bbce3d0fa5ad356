// Exports of the rasters, terrain and drawing subsystem, one section a family.
#include "exports/Export.h"
#include "include/velmapi.h"

// ---- Raster file functions ----

// ---- Transforms and corner files ----

// ---- Transformed rasters, height models, georeference ----

// ---- Elevation tiles, tile lists, opening rasters by name ----

// ---- Palettes and height histograms ----

// ---- Raster window operations and raster views ----

// ---- Rasterising ----

// ---- Sign library and text along lines ----
