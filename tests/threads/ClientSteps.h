// Steps that the process-wide clients take through the exports of both
// libraries, on files of their own: a raster of 2-byte cells on a plane, its
// drawing into a device context of the client's own, text drawn there. Each
// step answers whether it held and says on standard error what did not,
// prefixed with the client's words for where it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/gdi/TestDc.h"

namespace client {

// A raster's size and its cells: cell (c, r) holds base + 3c + 2r.
struct TPlane {
  int width, height;
  int16_t base;

  int16_t Cell(int c, int r) const { return int16_t(base + 3 * c + 2 * r); }
  std::vector<int16_t> Cells() const {
    std::vector<int16_t> cells;
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) cells.push_back(Cell(c, r));
    }
    return cells;
  }
};

inline bool Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
  return false;
}

// Creates the raster file in tiles of 64 x 64 cells and writes the plane
// into it through a writable open.
inline bool WriteRaster(const std::string& where, const std::string& name, const TPlane& plane) {
  if (!CreateRaster(name.c_str(), plane.width, plane.height, 64, 64, 2, 0)) return Fail(where, "CreateRaster");
  IRaster* raster = OpenRaster(name.c_str(), 1, false);
  if (!raster) return Fail(where, "OpenRaster for writing");
  raster->AddRef();
  const std::vector<int16_t> cells = plane.Cells();
  const bool written = raster->SetPixelBlock(0, 0, plane.width, plane.height, cells.data());
  raster->Release();
  return written || Fail(where, "SetPixelBlock");
}

// Whether every pixel of the context shows its cell as colour(cell).
template <class Colour>
bool ShowsCells(const std::string& where, const char* drawing, const TTestDc& dc, const TPlane& plane,
                Colour colour) {
  for (int r = 0; r < dc.Height(); ++r) {
    for (int c = 0; c < dc.Width(); ++c) {
      if (dc.Pixel(c, r) != colour(plane.Cell(c, r))) {
        return Fail(where, std::string(drawing) + " drew pixel (" + std::to_string(c) + ", " + std::to_string(r) +
                               ") wrong");
      }
    }
  }
  return true;
}

// The grey that drawing without a palette gives a 2-byte cell: its low byte.
inline COLORREF Grey(int16_t cell) {
  const uint8_t low = uint8_t(cell & 0xFF);
  return RGB(low, low, low);
}

// Draws the raster file whole into the context (as large as the raster)
// through Raster2Dc and through a raster view of it, with the palette or
// grey without one, and checks every pixel after each.
template <class Colour>
bool DrawsRaster(const std::string& where, const std::string& name, const TPlane& plane, TTestDc& dc,
                 IPalette* palette, Colour colour) {
  IRaster* raster = OpenRaster(name.c_str(), 1, true);
  if (!raster) return Fail(where, "OpenRaster for reading");
  raster->AddRef();
  dc.Fill(RGB(1, 2, 3));
  const bool drawn = Raster2Dc(dc.Dc(), 0, 0, dc.Width(), dc.Height(), raster, 0, 0, 1, palette, SRCCOPY);
  raster->Release();
  if (!drawn) return Fail(where, "Raster2Dc");
  if (!ShowsCells(where, "Raster2Dc", dc, plane, colour)) return false;

  IRasterView* view = OpenRasterView(name.c_str());
  if (!view) return Fail(where, "OpenRasterView");
  view->AddRef();
  dc.Fill(RGB(1, 2, 3));
  const bool viewDrawn = view->Draw(dc.Dc(), 0, 0, dc.Width(), dc.Height(), 0, 0, 1, palette, SRCCOPY);
  view->Release();
  if (!viewDrawn) return Fail(where, "the raster view's Draw");
  return ShowsCells(where, "the raster view", dc, plane, colour);
}

// Draws a text turned by 30 degrees in a font made for it, which the call
// deletes again, in black on white: some pixel must turn dark.
inline bool DrawsText(const std::string& where, TTestDc& dc) {
  dc.Fill(RGB(255, 255, 255));
  LOGFONTA font = {};
  font.lfHeight = -14;
  const POINT at = {10, 40};
  if (DrawTextFromPoint(dc.Dc(), &font, "Heights", 7, &at, 30) != 1) return Fail(where, "DrawTextFromPoint");
  for (int r = 0; r < dc.Height(); ++r) {
    for (int c = 0; c < dc.Width(); ++c) {
      if (GetRValue(dc.Pixel(c, r)) < 128) return true;
    }
  }
  return Fail(where, "DrawTextFromPoint drew nothing");
}

}  // namespace client
