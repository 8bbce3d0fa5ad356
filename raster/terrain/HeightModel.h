// Heights of a height model: the 2-byte cells of a transformed raster read as
// signed 16-bit values, interpolated bilinearly at world points. 9998 counts
// as 0; a cell above 9998 carries no height and gives way to its neighbour.
// Every function answers 9999.0 (or false) where no height can be read and
// throws nothing of its own.
#pragma once

#include "include/velmapi.h"

namespace raster {

// A height model: the name opened read-only as a transformed raster (count
// 0), answered only with a valid transform and 2-byte cells, else null.
// Throws "can't open raster" when the name opens no raster.
ITransformedRaster* OpenDem(const char* fileName);

// The straight line between two heights at fraction t, in extended
// precision.
inline long double BlendHeights(long double a, long double b, long double t) { return (1 - t) * a + t * b; }

// The height between a and b at fraction t (0 at a, 1 at b): 9998 counts as
// 0; when a carries no height b is answered whatever it holds, else when b
// carries none a is answered. Inline, so that the extended-precision values
// stay in registers instead of passing through memory three times a height.
inline long double InterpolateHeights(long double a, long double b, long double t) {
  if (a == HEIGHT_ZERO_MARK) a = 0;
  if (b == HEIGHT_ZERO_MARK) b = 0;
  if (a > HEIGHT_ZERO_MARK) return b;
  if (b > HEIGHT_ZERO_MARK) return a;
  return BlendHeights(a, b, t);
}

// The height at a world point from the 2 x 2 cells around it; 9999.0 for a
// null model, cells other than 2 bytes, a point that cannot be converted to
// a cell position or a block that meets no present tile.
double DemHeight(ITransformedRaster* dem, double x, double y);
// DemHeight with columns wrapping round the raster's width (9999.0 for a
// width below 1): the last column's right neighbour is column 0.
double WrappedDemHeight(ITransformedRaster* dem, double x, double y);

// GetPixel or SetPixel of the cell nearest to the world point (the cell at
// floor(pixel + 0.5)); false for a null raster or buffer, a point that cannot
// be converted or a cell the raster refuses.
bool GetNearestCell(void* out, ITransformedRaster* raster, double x, double y);
bool SetNearestCell(ITransformedRaster* raster, double x, double y, const void* in);

}  // namespace raster
