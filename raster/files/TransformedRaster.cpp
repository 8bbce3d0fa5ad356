#include "raster/files/TransformedRaster.h"

#include "core/Paths.h"
#include "raster/files/AffineTransform.h"
#include "raster/files/CornerFile.h"
#include "raster/files/OpenRaster.h"
#include "raster/files/TiledRaster.h"

// The view size of 10 MiB is the one the raster has always been opened
// with: a raster file maps itself whole, or a window of that size where the
// address space has no room for the whole file.
TTransformedRaster::TTransformedRaster(const char* fileName, bool readOnly, bool geo)
    : FGeo(geo) {
  raster::TRasterClass<TTransformedRaster>::Record(this);
  FRaster = raster::OpenRaster(fileName, 10, readOnly);
  if (!FRaster) throw "can't open raster";
  FRasterFile = raster::TRasterClass<TRaster>::Find(FRaster.Get());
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

bool TTransformedRaster::HasTransform() { return FTransform && FTransform->IsValid(); }

// A raster file is never a tile list, so only other rasters ask the tile
// group for its transform: read as a list, a raster file's cells could pass
// for tile lines. Both loaders make the library's affine transform; its
// inverse is taken here, once.
bool TTransformedRaster::LoadTransform() {
  FTransform = nullptr;
  if (!FRasterFile) {
    try {
      FTransform = raster::LoadTawsTransform(FName.c_str());
    } catch (...) {
      FTransform = nullptr;
    }
  }
  if (!FTransform) {
    FTransform = LoadCornerTransform<itrans::TTransform>(ReplaceFileExt(FName.c_str(), ".corners").c_str(), FGeo);
  }
  const auto* affine = dynamic_cast<const itrans::TTransform*>(FTransform.Get());
  FInverse = affine ? affine->Inversion() : itrans::TAffineInverse();
  return bool(FTransform);
}

void TTransformedRaster::ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows,
                                            const raster::TTileVisit& visit) {
  raster::ForEachTile(FRaster.Get(), columns, rows, visit);
}
