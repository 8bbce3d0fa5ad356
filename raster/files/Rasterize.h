// Rasterising: triangles and lines given in world coordinates burnt into a
// transformed raster of 16-bit cells.
//
// The triangle functions fill the plane through the three vertex values;
// the line writes a value that runs linearly from one end to the other,
// overwriting (mode 0), raising (1) or lowering (2) the cells. Every function
// answers false and writes nothing for a null raster, triangle, values or end
// point, a raster without transform or whose cells are not 2 bytes, and for
// pixel positions or values that are not finite. Work is clipped to the
// raster, so a huge triangle or line costs only the cells it can reach. A
// value is stored as the low 16 bits of its integer. Exceptions of the
// raster pass to the caller.
#pragma once

#include "include/velmapi.h"

namespace raster {

// Cell centres at half-integer pixel positions, one block write a scan line;
// the work is limited to the bound (two world points, any order) when one is
// given. False when the bound misses the triangle, and when the row buffer
// cannot be had (memory), both before any cell is written.
bool RasterizeTriangleBounded(ITransformedRaster* raster, const double* bound, const double* tri,
                              const double* values);
// Cell centres at integer pixel positions, each cell tested alone; the bound
// only decides whether anything is written.
bool RasterizeTriangleBoundedMod(ITransformedRaster* raster, const double* bound, const double* tri,
                                 const double* values);
// About two samples a cell from p0 to p1, each skipped when a bound (minimum
// x, minimum y, maximum x, maximum y) is given and misses it; the value is
// truncated toward zero. In the raising and lowering modes 9998 counts as 0
// and cells of 9999 or more are always overwritten. False for a line of more
// than 2^53 steps.
bool RasterizeLineBounded(ITransformedRaster* raster, const double* bound, const double* p0, const double* p1,
                          double z0, double z1, int mode);

}  // namespace raster
