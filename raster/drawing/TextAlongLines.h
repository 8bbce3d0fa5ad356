// Text along lines: a text drawn at a point turned by an angle, along the
// direction of a segment, or along a polyline, broken into runs that follow
// its chords or spread character by character over its whole length.
//
// PlaceTextAlongPolyline computes where each run or character goes from the
// character widths alone; the drawing functions measure the text, carry the
// placement out with the device context's font turned by each angle, and
// restore what they changed in the context. Angles are degrees counter-
// clockwise on the screen in [0, 360); y grows downwards.
#pragma once

#include <cstdint>
#include <vector>

#include "include/velmapi.h"

namespace raster {

// The angle of the direction (dx, dy); 0 for (0, 0).
double SegmentAngle(int64_t dx, int64_t dy);
double SegmentLength(const POINT& a, const POINT& b);
// Half the signed area of a, b, c, truncated toward zero: positive for a
// turn that goes counter-clockwise on the screen.
double TriangleArea(const POINT& a, const POINT& b, const POINT& c);
// Where a run along b -> c starts when the previous run along a -> b used
// used pixels of it: the gap left before the corner b, when the turn is not
// clockwise and the gap is above 0 and at most limit; else 0.
double CornerShift(const POINT& a, const POINT& b, const POINT& c, int64_t used, int64_t limit);

// One piece of a placed text: length characters from first, starting at
// the point and turned by the angle.
struct TTextPiece {
  int32_t first;
  int32_t length;
  POINT at;
  double angle;
};

// Placement over n >= 2 points of len >= 1 characters of the given widths,
// the text being height high. With fit and a polyline longer than the text,
// each character alone, spread evenly to the polyline's end; otherwise runs,
// each along one chord, the last one taking every character left.
std::vector<TTextPiece> PlaceTextAlongPolyline(const int32_t* widths, int32_t len, int32_t height, const POINT* pts,
                                               int32_t n, bool fit);

// The width of each of the len characters of text in the font (A + B + C of
// a TrueType font, else its advance), and the extent of the whole text.
std::vector<int32_t> GetGlyphWidths(HDC dc, HFONT font, const char* text, int32_t len, SIZE& extent);

// The font's record as GetTextMetricsA describes it, unrotated, lfHeight
// the cell height tmHeight, with the context's font kept; answers the font,
// or null for a null record.
HFONT Font2Logfont(HDC dc, LOGFONTA* out, HFONT font);
// Turns lf by the angle (the caller's record keeps the rotation) and draws
// the text at p with a font made from it; 1 when the text was drawn and that
// font deleted again, else 0: for a null record or point, and, drawing
// nothing, when no font can be made from lf or the text cannot be drawn.
int DrawTextFromPoint(HDC dc, LOGFONTA* lf, const char* text, int32_t len, const POINT* p, double angle);
// The same from p1 towards p2, unrotated when both lie on one row.
int DrawTextAlongLine(HDC dc, LOGFONTA* lf, const char* text, int32_t len, const POINT* p1, const POINT* p2);
// The text along the polyline in the colour, left and bottom of each piece
// on its point, over a transparent background, each piece in a font made
// from the em height of the given one; 1 when every piece was drawn, 0
// without touching dc for n or len below 1 or a null text or points, and 0
// when the font cannot be selected or a piece's font cannot be made (the
// pieces before it stay drawn).
int DrawTextPolyline(HDC dc, const char* text, int32_t len, const POINT* pts, int32_t n, bool fit, HFONT font,
                     COLORREF colour);

}  // namespace raster
