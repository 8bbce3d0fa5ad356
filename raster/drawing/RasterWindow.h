// Raster window operations. A window is w x h pixels whose top-left pixel
// shows raster cell (x, y) at a WindowScale (raster/VisibleRect.h): -2 and
// below reduce by k = -scale, showing the cells whose column and row are
// multiples of k, pixel column px showing column (x / k + px) k; -1, 0 and 1
// show one cell a pixel; 2 and above enlarge, each cell s x s pixels. A cell
// buffer holds the window's w x h cells row by row, top row first.
//
// Window arithmetic is 64-bit, so no argument overflows, and a window's
// cells over INT32_MAX bytes (WindowBytes) are refused before anything is
// read or allocated. No function here takes a reference on the interfaces
// it is given.
#pragma once

#include <cstdint>

#include "include/velmapi.h"
#include "raster/drawing/DibSection.h"
#include "raster/drawing/VisibleRect.h"

namespace raster {

// Fills a window's cell buffer from the raster's tiles, taking the cells
// whose column and row are multiples of k = |scale| (k = 1 copies). Pixels
// whose cell lies in no delivered tile keep what dst held. False for null
// pointers, w, h or scale 0, a tile or cell size below 1 and a window over
// INT32_MAX bytes of cells; any exception inside becomes the text
// "rasterUpScale. Error while execution".
bool RasterDownScale(void* dst, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale);

// Fills a window's cell buffer by enlarging: each cell of the block that the
// window shows, from (x, y), becomes k x k pixels (k = |scale|), cut at w
// and h. Cells of the block in absent tiles give the fill (FillCells);
// pixels whose cell lies outside the raster keep what dst held. False for
// null pointers, scale 0, w or h below 1, a window over INT32_MAX bytes of
// cells, a block the raster does not meet or storage that cannot be had;
// the raster's exceptions pass.
bool RasterUpScale(void* dst, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale);

// Reads a window's cells: reducing below -1, enlarging above 1, otherwise
// the raster's block read at (x, y); false when the read answers false.
bool ReadWindow(uint8_t* cells, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y, int32_t scale);

// Fills n cells: 9999 (no height) for 2-byte cells, zero bytes otherwise.
void FillCells(uint8_t* cells, int64_t n, int32_t cellSize);

// Converts the part of a window's cells into the same part of the bitmap,
// whose width is the window's: through the palette (the bitmap's background
// where it converts nothing), else grey for 1-byte cells, the grey of the
// low byte for 2-byte cells, and red, green, blue for 3-byte cells. False,
// nothing converted, for another cell size without a palette.
bool CellsToDib(mt::TDibSection& dib, const uint8_t* cells, int32_t cellSize, IPalette* palette,
                const TWindowRect& part);

// Copies the visible rectangle of the bitmap to the device context with the
// window's top-left pixel at (dcX, dcY). An empty rectangle draws nothing
// and answers true; otherwise the answer of BitBlt.
bool BlitVisible(HDC hdc, int32_t dcX, int32_t dcY, mt::TDibSection& dib, const TWindowRect& visible, DWORD rop);

// Draws a window of the raster into the device context: fills its cells,
// converts them (CellsToDib) and blits the visible rectangle. False for a
// null raster, a cell size above 3 without a palette or below 1, w or h
// below 1, an origin at or beyond the raster's right or bottom edge, a cell
// buffer over INT32_MAX bytes or one that cannot be had, a failed read, a
// window the raster does not meet or a failed BitBlt. Exceptions pass:
// mt::MtException of the bitmap, the raster's own, and RasterDownScale's.
bool Raster2Dc(HDC hdc, int32_t dcX, int32_t dcY, int32_t w, int32_t h, IRaster* raster, int32_t x, int32_t y,
               int32_t scale, IPalette* palette, DWORD rop);

// The world point of window pixel (wx, wy): the cell the window draws there
// (x + wx / scale when enlarging, (x / k + wx) k when reducing by k = -scale,
// likewise for rows) through the transform's Forward. False for null
// pointers and scale 0.
bool RasterWindow2Map(double* out, int32_t wx, int32_t wy, int32_t x, int32_t y, int32_t scale,
                      ITransform* pixelToWorld);

// A new transform (count 0) from world points to window pixels, fitted to
// four window points and the world points of the cells they show: a cell's
// centre maps onto the pixel that shows it, when enlarging onto the middle
// pixel of its block (column (c - x) s + s / 2). Null when a point cannot be
// mapped or the fit fails.
ITransform* CreateMap2RasterWindowAffineTransform(ITransform* pixelToWorld, int32_t x, int32_t y, int32_t scale);

}  // namespace raster
