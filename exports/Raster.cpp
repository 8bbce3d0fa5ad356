// Exports of the rasters, terrain and drawing subsystem, one section a family.
#include "exports/Export.h"
#include "include/velmapi.h"
#include "raster/RasterFile.h"
#include "raster/RunLength.h"

// ---- Raster file functions ----
// Thin: the raster file functions answer their own failures.
VELM_EXPORT(bool, CreateRaster,
            (const char* fileName, int width, int height, int tileWidth, int tileHeight, int cellSize,
             int dataOffset)) {
  return raster::CreateRaster(fileName, width, height, tileWidth, tileHeight, cellSize, dataOffset);
}
VELM_EXPORT(int, ReadRasterHead, (const char* fileName, void* buf, int size)) {
  return raster::ReadRasterHead(fileName, buf, size);
}
VELM_EXPORT(int, WriteRasterHead, (const char* fileName, const void* buf, int size)) {
  return raster::WriteRasterHead(fileName, buf, size);
}
VELM_EXPORT(int, TileCount, (int tileSize, int n)) { return raster::TileCount(tileSize, n); }
VELM_EXPORT(int, RleCompress, (void* dst, const void* src, int srcLen, int cellSize)) {
  return int(raster::RleCompress(dst, src, srcLen, cellSize));
}
VELM_EXPORT(bool, RleDecompress, (void* dst, int dstLen, const void* src, int srcLen, int cellSize)) {
  return raster::RleDecompress(dst, dstLen, src, srcLen, cellSize);
}

// ---- Transforms and corner files ----

// ---- Transformed rasters, height models, georeference ----

// ---- Elevation tiles, tile lists, opening rasters by name ----

// ---- Palettes and height histograms ----

// ---- Raster window operations and raster views ----

// ---- Rasterising ----

// ---- Sign library and text along lines ----
