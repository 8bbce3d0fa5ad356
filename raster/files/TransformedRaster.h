// TTransformedRaster: a raster opened by name (a raster file or a tile list)
// together with its transform from cell positions to world points. The raster
// operations are the wrapped raster's; the transform is the tile group's own
// or the fit to the corner file "<name>.corners", and may be missing.
//
// The constructor throws "can't open raster" when the name opens no raster;
// a transform that cannot be loaded leaves the object without one. A walk
// over its present tiles is the wrapped raster's. What the library's readers
// need is found once at open: whether the wrapped raster is a raster file,
// and the transform's inverse, so that a world point costs no call to the
// transform.
#pragma once

#include <string>

#include "core/ObjectModel.h"
#include "raster/files/AffineTransform.h"
#include "raster/files/TilePresence.h"

class TRaster;

class TTransformedRaster final : public TApiObject<ITransformedRaster>, public raster::TTilePresence {
 public:
  TTransformedRaster(const char* fileName, bool readOnly, bool geo);

  int Width() override { return FRaster->Width(); }
  int Height() override { return FRaster->Height(); }
  int TileWidth() override { return FRaster->TileWidth(); }
  int TileHeight() override { return FRaster->TileHeight(); }
  int CellSize() override { return FRaster->CellSize(); }
  int64_t FileSize() override { return FRaster->FileSize(); }
  bool GetPixel(int x, int y, void* out) override { return FRaster->GetPixel(x, y, out); }
  bool SetPixel(int x, int y, const void* in) override { return FRaster->SetPixel(x, y, in); }
  bool GetPixelBlock(int x, int y, int w, int h, void* dst) override {
    return FRaster->GetPixelBlock(x, y, w, h, dst);
  }
  bool SetPixelBlock(int x, int y, int w, int h, const void* src) override {
    return FRaster->SetPixelBlock(x, y, w, h, src);
  }
  const void* GetTile(int tx, int ty) override { return FRaster->GetTile(tx, ty); }
  // A new object on the same name with the same geo flag; null on failure.
  IRaster* Clone(bool readOnly) override;

  bool PixelToWorld(double* out, const double* in, int n) override;
  bool WorldToPixel(double* out, const double* in, int n) override { return FInverse.Map(out, in, n); }
  bool HasTransform() override;
  bool LoadTransform() override;

  void ForEachPresentTile(raster::TTileSpan columns, raster::TTileSpan rows, const raster::TTileVisit& visit) override;

  // The raster file it wraps, for readers that take its cells in place;
  // null when the name opened a tile list.
  TRaster* RasterFile() const { return FRasterFile; }

  ~TTransformedRaster() override = default;

 private:
  TAutoRelease<IRaster> FRaster;
  TRaster* FRasterFile = nullptr;
  TAutoRelease<ITransform> FTransform;
  // The inverse of the transform held, taken when it was loaded.
  itrans::TAffineInverse FInverse;
  std::string FName;
  bool FGeo;
};
