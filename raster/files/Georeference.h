// Georeference of a transformed raster from its corner cells (0, 0),
// (w - 1, 0), (w - 1, h - 1), (0, h - 1), taken in that order. Every function
// fails (false or null) for a null raster or output and for a raster without
// transform; none throws of its own.
#pragma once

#include "include/velmapi.h"

namespace raster {

// The four corner cells and their world points, 8 doubles each; either array
// may be null.
bool TransformationVectors(double* world, double* pixel, ITransformedRaster* raster);
// A new affine transform (count 0) from cell positions to world points fitted
// to the four corners; null when there is none.
ITransform* RasterTransform(ITransformedRaster* raster);
// The world point of cell (0, 0): 2 doubles.
bool RasterOrigin(double* out, ITransformedRaster* raster);
// Minimum x, minimum y, maximum x, maximum y of the corner cells' centres.
bool RasterBoundary(double* out, ITransformedRaster* raster);

}  // namespace raster
