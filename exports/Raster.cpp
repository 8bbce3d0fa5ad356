// Exports of the rasters, terrain and drawing subsystem, one section a family.
#include <memory>

#include "core/Paths.h"
#include "exports/Export.h"
#include "include/velmapi.h"
#include "raster/drawing/RasterView.h"
#include "raster/drawing/RasterWindow.h"
#include "raster/drawing/SignLibrary.h"
#include "raster/drawing/TextAlongLines.h"
#include "raster/files/AffineTransform.h"
#include "raster/files/CornerFile.h"
#include "raster/files/Georeference.h"
#include "raster/files/OpenRaster.h"
#include "raster/files/RasterFile.h"
#include "raster/files/Rasterize.h"
#include "raster/files/RunLength.h"
#include "raster/files/SimilarityTransform.h"
#include "raster/files/TransformedRaster.h"
#include "raster/palettes/DemHistogramm.h"
#include "raster/palettes/DemPalette.h"
#include "raster/palettes/Palette.h"
#include "raster/terrain/HeightModel.h"

// ---- Raster file functions ----
// None of these throws. The three that take a file name are guarded: a name
// that names nothing is refused before the raster file functions complete it
// (to the file "*"), and a failure inside (memory) answers 0 or false. The
// others check their own arguments and cannot fail otherwise.
VELM_EXPORT(bool, CreateRaster,
            (const char* fileName, int width, int height, int tileWidth, int tileHeight, int cellSize,
             int dataOffset)) {
  // The seven sizes reach raster::CreateRaster unchecked; whatever it refuses answers false, just
  // as a blank name does, so the result does not tell the two apart.
  VELM_GUARDED(false, return !IsBlankName(fileName) &&
                             raster::CreateRaster(fileName, width, height, tileWidth, tileHeight, cellSize, dataOffset);)
}
VELM_EXPORT(int, ReadRasterHead, (const char* fileName, void* buf, int size)) {
  // A ternary is used here because the answer is a head length: 0 stands both for a refused name
  // and for a head that could not be read.
  VELM_GUARDED(0, return IsBlankName(fileName) ? 0 : raster::ReadRasterHead(fileName, buf, size);)
}
VELM_EXPORT(int, WriteRasterHead, (const char* fileName, const void* buf, int size)) {
  // 0 stands for a blank name and for a caught failure alike; any other answer is what
  // raster::WriteRasterHead answered.
  VELM_GUARDED(0, return IsBlankName(fileName) ? 0 : raster::WriteRasterHead(fileName, buf, size);)
}
// Unguarded pass-through: no file name is involved, so no blank test comes before it.
VELM_EXPORT(int, TileCount, (int tileSize, int n)) { return raster::TileCount(tileSize, n); }
VELM_EXPORT(int, RleCompress, (void* dst, const void* src, int srcLen, int cellSize)) {
  // The functional cast narrows whatever raster::RleCompress answers to the exported int.
  return int(raster::RleCompress(dst, src, srcLen, cellSize));
}
VELM_EXPORT(bool, RleDecompress, (void* dst, int dstLen, const void* src, int srcLen, int cellSize)) {
  // Unguarded: dst, src and both lengths reach raster::RleDecompress as given.
  return raster::RleDecompress(dst, dstLen, src, srcLen, cellSize);
}

// ---- Transforms and corner files ----

VELM_EXPORT(ITransform*, CreateAffineTransform, (const double* to, const double* from, int n)) {
  // The affine factories and the orto factories differ only in the transform type given to
  // FitTransform and LoadCornerTransform: itrans::TTransform here, itranso::TTransform for the
  // orto ones.
  return FitTransform<itrans::TTransform>(to, from, n);
}

VELM_EXPORT(ITransform*, CreateAffineTransformFromCooords, (ICoords * points)) {
  // The pairs are read with false, the flag that LoadAffineTransform also passes and
  // LoadAffineTransformGeo replaces with true. A table that ReadCornerPairs rejects answers null
  // before any fit, and the guard covers both steps.
  VELM_GUARDED(nullptr, TCornerPairs pairs; if (!ReadCornerPairs(points, false, pairs)) return nullptr;
               return FitTransform<itrans::TTransform>(pairs.to, pairs.from, pairs.count);)
}

VELM_EXPORT(ITransform*, LoadAffineTransform, (const char* fileName)) {
  // Unlike CreateAffineTransformFromCooords, this is not wrapped in VELM_GUARDED; only the
  // blank-name test stands before LoadCornerTransform.
  return IsBlankName(fileName) ? nullptr : LoadCornerTransform<itrans::TTransform>(fileName, false);
}

VELM_EXPORT(ITransform*, LoadAffineTransformGeo, (const char* fileName)) {
  // The true flag is the only difference from LoadAffineTransform.
  return IsBlankName(fileName) ? nullptr : LoadCornerTransform<itrans::TTransform>(fileName, true);
}

VELM_EXPORT(ITransform*, CreateOrtoTransform, (const double* to, const double* from, int n)) {
  // The same fitting path as CreateAffineTransform, with the itranso transform type.
  return FitTransform<itranso::TTransform>(to, from, n);
}

VELM_EXPORT(ITransform*, LoadOrtoTransform, (const char* fileName)) {
  return IsBlankName(fileName) ? nullptr : LoadCornerTransform<itranso::TTransform>(fileName, false);
}

VELM_EXPORT(bool, WriteRasterBound, (const char* fileName, int width, int height, const double* bound)) {
  // Not guarded: a blank name answers false through the && before WriteCornerFile runs, and
  // anything WriteCornerFile throws leaves this export.
  return !IsBlankName(fileName) && WriteCornerFile(fileName, width, height, bound);
}

// ---- Transformed rasters, height models, georeference ----

VELM_EXPORT(ITransformedRaster*, OpenTransformedRaster, (const char* fileName, bool readOnly, bool geo)) {
  // The object is built here with new rather than through a raster:: factory; if its constructor
  // throws, the guard answers null and nothing is handed out.
  VELM_GUARDED(nullptr, return new TTransformedRaster(fileName, readOnly, geo);)
}

VELM_EXPORT(ITransformedRaster*, OpenDem, (const char* fileName)) {
  VELM_GUARDED(nullptr, return raster::OpenDem(fileName);)
}
VELM_EXPORT(double, DemHeight, (ITransformedRaster * dem, double x, double y)) {
  // The failure value is HEIGHT_NODATA as a double, 9999.0, the same answer as a point without a
  // height, so a caught failure reads like a missing height.
  VELM_GUARDED(double(HEIGHT_NODATA), return raster::DemHeight(dem, x, y);)
}
VELM_EXPORT(double, WrappedDemHeight, (ITransformedRaster * dem, double x, double y)) {
  // Same failure value as DemHeight; the wrapping of columns happens inside
  // raster::WrappedDemHeight.
  VELM_GUARDED(double(HEIGHT_NODATA), return raster::WrappedDemHeight(dem, x, y);)
}
VELM_EXPORT(void, CloseDem, (ITransformedRaster * dem)) {
  // The null test keeps Release off a null model; Release, not delete, ends the object, since
  // IApiObject's destructor is protected.
  VELM_GUARDED(, if (dem) dem->Release();)
}
VELM_EXPORT(bool, GetTransformedRasterValue, (void* out, ITransformedRaster* r, double x, double y)) {
  // Thin: no guard and no argument test here; the result is whatever raster::GetNearestCell
  // answers.
  return raster::GetNearestCell(out, r, x, y);
}
VELM_EXPORT(bool, SetTransformedRasterValue, (ITransformedRaster * r, double x, double y, const void* in)) {
  return raster::SetNearestCell(r, x, y, in);
}
VELM_EXPORT(bool, GetTransformationVectors, (double* world, double* pixel, ITransformedRaster* r)) {
  // Guarded, unlike GetRasterOrigin and GetRasterBoundary below, which pass straight through.
  VELM_GUARDED(false, return raster::TransformationVectors(world, pixel, r);)
}
VELM_EXPORT(ITransform*, GetRasterTransform, (ITransformedRaster * r)) {
  // A caught failure answers null, the same answer as a raster without a transform.
  VELM_GUARDED(nullptr, return raster::RasterTransform(r);)
}
VELM_EXPORT(bool, GetRasterOrigin, (double* out, ITransformedRaster* r)) { return raster::RasterOrigin(out, r); }
VELM_EXPORT(bool, GetRasterBoundary, (double* out, ITransformedRaster* r)) { return raster::RasterBoundary(out, r); }

// ---- Elevation tiles, tile lists, opening rasters by name ----

VELM_EXPORT(IRaster*, OpenTawsesRaster, (const char* listName, bool readOnly)) {
  // No blank-name test and no guard here, unlike WriteTawsesBound and LoadTawsTransform beside it.
  return raster::OpenTawsesRaster(listName, readOnly);
}
VELM_EXPORT(bool, WriteTawsesBound, (const char* listName)) {
  VELM_GUARDED(false, return raster::WriteTawsesBound(listName);)
}
VELM_EXPORT(ITransform*, LoadTawsTransform, (const char* listName)) {
  VELM_GUARDED(nullptr, return raster::LoadTawsTransform(listName);)
}
// Guarded: the look at a file that is no raster file can fail for memory too.
VELM_EXPORT(IRaster*, OpenRaster, (const char* fileName, int viewMB, bool readOnly)) {
  VELM_GUARDED(nullptr, return raster::OpenRaster(fileName, viewMB, readOnly);)
}
VELM_EXPORT(bool, IsRaster, (const char* fileName)) { return raster::IsRaster(fileName); }
// Not guarded: unlike OpenRaster above, anything raster::ReadRasterHeadEx throws leaves the
// export.
VELM_EXPORT(int, ReadRasterHeadEx, (const char* fileName, void* buf, int size)) {
  return raster::ReadRasterHeadEx(fileName, buf, size);
}

// ---- Palettes and height histograms ----
namespace {

// A new TPalette, made by fill; nothing is handed out when fill throws.
template <class Fill>
IPalette* NewPalette(Fill fill) {
  // The unique_ptr owns the palette while fill runs, so a fill that throws deletes it on the way
  // out.
  auto palette = std::make_unique<TPalette>();
  fill(*palette);
  // release hands ownership to the caller only after fill has returned.
  return palette.release();
}

// A null name asks for a palette without entries; any other name must name a
// file.
IPalette* LoadPaletteFile(const char* fileName) {
  // The null test comes first, so a null name skips the refusal and gets the empty palette; only
  // empty or blank names answer null here.
  if (fileName && IsBlankName(fileName)) return nullptr;
  return NewPalette([fileName](TPalette& palette) {
    // The lambda holds its own copy of the pointer; a null name leaves the new palette as
    // TPalette's constructor made it.
    if (fileName) palette.LoadFile(fileName);
  });
}

}  // namespace

VELM_EXPORT(IPalette*, LoadPalette, (const char* fileName)) { VELM_GUARDED(nullptr, return LoadPaletteFile(fileName);) }

VELM_EXPORT(IPalette*, DemHistogramm2Palette, (const char* fileName)) {
  // Takes the same helper as LoadPalette: nothing in this export tells a histogram file from a
  // palette file, so that choice rests with TPalette::LoadFile.
  VELM_GUARDED(nullptr, return LoadPaletteFile(fileName);)
}

VELM_EXPORT(IPalette*, DemValues2Palette, (const uint16_t* heights, int n)) {
  // heights and n are captured by value into the fill; a throw from FromHeights deletes the
  // palette, and the guard answers null.
  VELM_GUARDED(nullptr, return NewPalette([=](TPalette& palette) { palette.FromHeights(heights, n); });)
}

VELM_EXPORT(IPalette*, BuildPaletteRgb, (const uint8_t* rgb, int n)) {
  VELM_GUARDED(nullptr, return NewPalette([=](TPalette& palette) { palette.FromRgb(rgb, n); });)
}

VELM_EXPORT(bool, SavePaletteRgb, (const char* fileName, const uint8_t* rgb, int n)) {
  // The blank test runs inside the guard, so a refused name and a caught failure both answer
  // false.
  VELM_GUARDED(false, return !IsBlankName(fileName) && SavePaletteRgbFile(fileName, rgb, n);)
}

VELM_EXPORT(bool, SavePalette, (const char* fileName, IPalette* palette)) {
  VELM_GUARDED(false, return !IsBlankName(fileName) && SavePaletteFile(fileName, palette);)
}

VELM_EXPORT(bool, BuildRasterHistogramm, (const char* fileName, IRaster* raster)) {
  VELM_GUARDED(false, return !IsBlankName(fileName) && WriteRasterHistogramFile(fileName, raster);)
}

VELM_EXPORT(IDemHistogramm*, CreateDemHistogramm, (void)) { VELM_GUARDED(nullptr, return new TDemHistogramm;) }

VELM_EXPORT(IPalette*, DemHisto2LimitedPalette,
            (IDemHistogramm * histogram, int16_t minimum, const uint8_t* belowColor, int16_t maximum,
             const uint8_t* aboveColor, const uint8_t* zeroMarkColor, const uint8_t* zeroColor,
             const uint8_t* noDataColor, const uint8_t* specialColor)) {
  // The colours are gathered before the guard: each TDemColors::Take copies one caller colour into
  // its slot, six slots here against three in DemHisto2CustomPalette.
  TDemColors colors;
  TDemColors::Take(colors.below, belowColor);
  TDemColors::Take(colors.above, aboveColor);
  TDemColors::Take(colors.zeroMark, zeroMarkColor);
  TDemColors::Take(colors.zero, zeroColor);
  TDemColors::Take(colors.noData, noDataColor);
  TDemColors::Take(colors.special, specialColor);
  // Only NewLimitedDemPalette is guarded; the histogram and both limits pass to it untouched.
  VELM_GUARDED(nullptr, return NewLimitedDemPalette(histogram, minimum, maximum, colors);)
}

// The histogram, the zero colour and the three trailing words are not used:
// the range stays black for the client to colour; below is black, above white.
VELM_EXPORT(IPalette*, DemHisto2CustomPalette,
            (IDemHistogramm*, int16_t minimum, int16_t maximum, const uint8_t* zeroMarkColor, const uint8_t*,
             const uint8_t* noDataColor, const uint8_t* specialColor, int32_t, int32_t, int32_t)) {
  TDemColors colors;
  TDemColors::Take(colors.zeroMark, zeroMarkColor);
  TDemColors::Take(colors.noData, noDataColor);
  TDemColors::Take(colors.special, specialColor);
  // No histogram reaches TDemPalette: its range comes from minimum and maximum alone, with the
  // three colours taken above.
  VELM_GUARDED(nullptr, return new TDemPalette(minimum, maximum, colors);)
}

// ---- Raster window operations and raster views ----

namespace {

bool AnswerVisible(bool visible, const TWindowRect& rect, int* vx, int* vy, int* vw, int* vh) {
  // A false result returns before any write, so the caller's four outputs keep what they held.
  if (!visible) return false;
  *vx = rect.x;
  *vy = rect.y;
  *vw = rect.width;
  *vh = rect.height;
  return true;
}

}  // namespace

VELM_EXPORT(bool, VisibleRect2,
            (int rasterW, int rasterH, int x, int y, int scale, int winW, int winH, int* vx, int* vy, int* vw,
             int* vh)) {
  // All four outputs are tested before the window is computed, so a null among them answers false
  // with nothing written.
  if (!vx || !vy || !vw || !vh) return false;
  TWindowRect rect;
  // The unqualified VisibleRect2 that takes a TWindowRect is the internal overload, not this
  // export; it fills rect and says whether any of the window shows the raster.
  return AnswerVisible(VisibleRect2(rasterW, rasterH, x, y, scale, winW, winH, rect), rect, vx, vy, vw, vh);
}
VELM_EXPORT(bool, VisibleRect,
            (IRaster * raster, int x, int y, int scale, int winW, int winH, int* vx, int* vy, int* vw, int* vh)) {
  if (!vx || !vy || !vw || !vh) return false;
  TWindowRect rect;
  // Same path as VisibleRect2, with the raster's own size taken by the internal VisibleRect.
  return AnswerVisible(VisibleRect(raster, x, y, scale, winW, winH, rect), rect, vx, vy, vw, vh);
}
VELM_EXPORT(bool, RasterDownScale, (void* dst, int w, int h, IRaster* raster, int x, int y, int scale)) {
  return raster::RasterDownScale(dst, w, h, raster, x, y, scale);
}
// Guarded: the library's rasters throw nothing, so only a failure while the
// cells are expanded (memory) is caught here, answered as any such failure.
VELM_EXPORT(bool, RasterUpScale, (void* dst, int w, int h, IRaster* raster, int x, int y, int scale)) {
  VELM_GUARDED(false, return raster::RasterUpScale(dst, w, h, raster, x, y, scale);)
}
VELM_EXPORT(bool, Raster2Dc,
            (HDC hdc, int dcX, int dcY, int w, int h, IRaster* raster, int x, int y, int scale, IPalette* palette,
             DWORD rop)) {
  return raster::Raster2Dc(hdc, dcX, dcY, w, h, raster, x, y, scale, palette, rop);
}
VELM_EXPORT(bool, RasterWindow2Map, (double* out, int wx, int wy, int x, int y, int scale, ITransform* transform)) {
  return raster::RasterWindow2Map(out, wx, wy, x, y, scale, transform);
}
VELM_EXPORT(ITransform*, CreateMap2RasterWindowAffineTransform,
            (ITransform * pixelToWorld, int x, int y, int scale)) {
  return raster::CreateMap2RasterWindowAffineTransform(pixelToWorld, x, y, scale);
}
VELM_EXPORT(IRasterView*, OpenRasterView, (const char* path)) {
  // The blank test comes before new, so no TRasterView is built for a name that names nothing; a
  // constructor that throws answers null.
  VELM_GUARDED(nullptr, return IsBlankName(path) ? nullptr : new TRasterView(path);)
}
VELM_EXPORT(bool, IsRasterPreviewPresent, (const char* path)) {
  // Unguarded: the && only keeps blank names away from raster::IsRasterPreviewPresent.
  return !IsBlankName(path) && raster::IsRasterPreviewPresent(path);
}

// ---- Rasterising ----

VELM_EXPORT(bool, RasterizeTriangle,
            (ITransformedRaster * raster, int32_t, int32_t, int32_t, int32_t, int32_t, const double* tri,
             const double* values, int32_t)) {
  // The unbounded export is the bounded implementation called with a null bound; the five int32
  // words before tri and the one after values are dropped unnamed.
  return raster::RasterizeTriangleBounded(raster, nullptr, tri, values);
}
VELM_EXPORT(bool, RasterizeTriangleBounded,
            (ITransformedRaster * raster, int32_t, int32_t, int32_t, int32_t, int32_t, const double* bound,
             const double* tri, const double* values, int32_t)) {
  // The same unnamed words are dropped; only raster, bound, tri and values reach
  // raster::RasterizeTriangleBounded.
  return raster::RasterizeTriangleBounded(raster, bound, tri, values);
}
VELM_EXPORT(bool, RasterizeTriangleBoundedMod,
            (ITransformedRaster * raster, int32_t, int32_t, int32_t, int32_t, int32_t, const double* bound,
             const double* tri, const double* values, int32_t)) {
  // Differs from RasterizeTriangleBounded only in the implementation it calls.
  return raster::RasterizeTriangleBoundedMod(raster, bound, tri, values);
}
VELM_EXPORT(bool, RasterizeLineBounded,
            (ITransformedRaster * raster, const double* bound, const double* p0, const double* p1, double z0,
             double z1, int mode)) {
  return raster::RasterizeLineBounded(raster, bound, p0, p1, z0, z1, mode);
}

// ---- Sign library and text along lines ----

VELM_EXPORT(IPgm*, OpenPgm, (const char* fileName)) {
  // A blank name answers null before the TPgm constructor runs; a constructor that throws answers
  // null too.
  VELM_GUARDED(nullptr, return IsBlankName(fileName) ? nullptr : new TPgm(fileName);)
}

// Thin from here to the end: the font and text drawing exports pass every argument straight
// through, with no guard.
VELM_EXPORT(HFONT, Font2Logfont, (HDC dc, LOGFONTA* out, HFONT font)) { return raster::Font2Logfont(dc, out, font); }
VELM_EXPORT(int, DrawTextFromPoint,
            (HDC dc, LOGFONTA* lf, const char* text, int len, const POINT* p, double angle)) {
  return raster::DrawTextFromPoint(dc, lf, text, len, p, angle);
}
VELM_EXPORT(int, DrawTextAlongLine,
            (HDC dc, LOGFONTA* lf, const char* text, int len, const POINT* p1, const POINT* p2)) {
  return raster::DrawTextAlongLine(dc, lf, text, len, p1, p2);
}
VELM_EXPORT(int, DrawTextPolyline,
            (HDC dc, const char* text, int len, const POINT* pts, int n, bool fit, HFONT font, COLORREF colour)) {
  return raster::DrawTextPolyline(dc, text, len, pts, n, fit, font, colour);
}
