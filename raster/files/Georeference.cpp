/*
 * Derives a raster's georeference from its four corner cells. TransformationVectors maps them
 * through PixelToWorld, and every other function works from its output: a fitted transform, the
 * origin, or the bounding box.
 */
#include "raster/files/Georeference.h"

#include <algorithm>
#include <iterator>

#include "raster/files/AffineTransform.h"
#include "raster/files/CornerFile.h"

namespace raster {

bool TransformationVectors(double* world, double* pixel, ITransformedRaster* raster) {
  if (!raster) return false;
  const double right = double(raster->Width()) - 1;
  const double bottom = double(raster->Height()) - 1;
  const double corners[8] = {0, 0, right, 0, right, bottom, 0, bottom};
  double points[8];
  // Results go into local arrays first, so a failed PixelToWorld leaves the caller's world and
  // pixel arrays unwritten.
  if (!raster->PixelToWorld(points, corners, 4)) return false;
  if (world) std::copy(std::begin(points), std::end(points), world);
  if (pixel) std::copy(std::begin(corners), std::end(corners), pixel);
  return true;
}

ITransform* RasterTransform(ITransformedRaster* raster) {
  double world[8], pixel[8];
  if (!TransformationVectors(world, pixel, raster)) return nullptr;
  // FitTransform catches the constructor's throw and answers null.
  return FitTransform<itrans::TTransform>(world, pixel, 4);
}

bool RasterOrigin(double* out, ITransformedRaster* raster) {
  double world[8];
  if (!out || !TransformationVectors(world, nullptr, raster)) return false;
  // The first pair belongs to cell (0, 0).
  std::copy(world, world + 2, out);
  return true;
}

bool RasterBoundary(double* out, ITransformedRaster* raster) {
  double world[8];
  if (!out || !TransformationVectors(world, nullptr, raster)) return false;
  // The box starts at the first corner and widens over the other three, so a rotated raster still
  // gets correct minima and maxima.
  out[0] = out[2] = world[0];
  out[1] = out[3] = world[1];
  for (int i = 1; i < 4; ++i) {
    out[0] = std::min(out[0], world[2 * i]);
    out[1] = std::min(out[1], world[2 * i + 1]);
    out[2] = std::max(out[2], world[2 * i]);
    out[3] = std::max(out[3], world[2 * i + 1]);
  }
  return true;
}

}  // namespace raster
