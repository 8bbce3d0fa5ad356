#include "raster/Trraster.h"

#include "core/Paths.h"
#include "raster/CornerFile.h"
#include "raster/Itrans.h"
#include "raster/OpenRaster.h"
#include "raster/Rtr.h"

TTransformedRaster::TTransformedRaster(const char* fileName, bool readOnly, bool geo) : FGeo(geo) {
  FRaster = raster::OpenRaster(fileName, 10, readOnly);
  if (!FRaster) throw "can't open raster";
  FName = fileName;
  LoadTransform();
}

IRaster* TTransformedRaster::Clone(bool readOnly) {
  try {
    return new TTransformedRaster(FName.c_str(), readOnly, FGeo);
  } catch (...) {
    return nullptr;
  }
}

bool TTransformedRaster::PixelToWorld(double* out, const double* in, int n) {
  return FTransform && FTransform->Forward(out, in, n);
}

bool TTransformedRaster::WorldToPixel(double* out, const double* in, int n) {
  return FTransform && FTransform->Inverse(out, in, n);
}

bool TTransformedRaster::HasTransform() { return FTransform && FTransform->IsValid(); }

// A raster file is never a tile list, so only other rasters ask the tile
// group for its transform: read as a list, a raster file's cells could pass
// for tile lines.
bool TTransformedRaster::LoadTransform() {
  FTransform = nullptr;
  if (!dynamic_cast<TRaster*>(FRaster.Get())) {
    try {
      FTransform = raster::LoadTawsTransform(FName.c_str());
    } catch (...) {
      FTransform = nullptr;
    }
  }
  if (!FTransform) {
    FTransform = LoadCornerTransform<itrans::TTransform>(ReplaceFileExt(FName.c_str(), ".corners").c_str(), FGeo);
  }
  return bool(FTransform);
}
