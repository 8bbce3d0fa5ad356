#include "raster/drawing/TextAlongLines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace raster {

namespace {

constexpr int kCodes = 256;

// A coordinate or tenth of a degree as the drawing calls take it, saturated
// to 32 bits; 0 for NaN.
LONG ToLong(double value) {
  if (!(value == value)) return 0;
  return LONG(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

double PolylineLength(const POINT* pts, int32_t n) {
  double length = 0;
  for (int32_t i = 0; i + 1 < n; ++i) length += SegmentLength(pts[i], pts[i + 1]);
  return length;
}

bool IsRightTurn(const POINT& a, const POINT& b, const POINT& c) { return TriangleArea(a, b, c) <= 0; }

double ChordAngle(const POINT& a, const POINT& b) { return SegmentAngle(int64_t(b.x) - a.x, int64_t(b.y) - a.y); }

// The angle from a to b, with a horizontal line always unrotated.
double LineAngle(const POINT& a, const POINT& b) { return a.y == b.y ? 0 : ChordAngle(a, b); }

// The point at distance from a towards b (beyond b for a longer distance),
// its offset from a rounded down: truncating the sum would round toward the
// origin of the device, so a polyline moved by whole pixels, left of or
// above that origin, would place its text a pixel differently.
POINT PointOnSegment(const POINT& a, const POINT& b, double distance) {
  if (a.x == b.x && a.y == b.y) return a;
  const double length = SegmentLength(a, b);
  return {ToLong(a.x + std::floor(distance * (double(b.x) - a.x) / length)),
          ToLong(a.y + std::floor(distance * (double(b.y) - a.y) / length))};
}

// Walks a polyline forwards: the point at a distance along it and the angle
// of the segment it lies on, beyond the end extending the last segment. The
// distances asked grow, so the walk goes on from the segment where the last
// one ended and the whole text costs one pass over the polyline.
class TPolylineWalk {
 public:
  TPolylineWalk(const POINT* pts, int32_t n) : FPts(pts), FN(n), FLength(SegmentLength(pts[0], pts[1])) {}

  // The piece at distance further along than the last asked, by advance.
  TTextPiece Advance(double advance) {
    FRemaining += advance;
    while (FSegment + 2 < FN && FLength < FRemaining) {
      FRemaining -= FLength;
      ++FSegment;
      FLength = SegmentLength(FPts[FSegment], FPts[FSegment + 1]);
    }
    const POINT& a = FPts[FSegment];
    const POINT& b = FPts[FSegment + 1];
    return {0, 0, PointOnSegment(a, b, FRemaining), ChordAngle(a, b)};
  }

 private:
  const POINT* FPts;
  int32_t FN;
  int32_t FSegment = 0;
  double FLength;         // of the current segment
  double FRemaining = 0;  // the distance along the current segment
};

std::vector<TTextPiece> SpreadCharacters(const int32_t* widths, int32_t len, const POINT* pts, int32_t n,
                                         int64_t extra) {
  std::vector<TTextPiece> pieces;
  pieces.reserve(size_t(len));
  TPolylineWalk walk(pts, n);
  int64_t step = 0;
  for (int32_t i = 0; i < len; ++i) {
    TTextPiece piece = walk.Advance(double(step));
    piece.first = i;
    piece.length = 1;
    pieces.push_back(piece);
    step = widths[i] + extra;
  }
  return pieces;
}

// A run's chord start..end, how far along it the run starts, and its width.
struct TRun {
  int32_t start, end;
  double shift;
  int64_t width;
};

std::vector<TTextPiece> CutIntoRuns(const int32_t* widths, int32_t len, int32_t height, const POINT* pts,
                                    int32_t n) {
  std::vector<TTextPiece> pieces;
  const int32_t last = n - 1;
  bool hasPrevious = false;
  TRun previous{};
  for (int32_t start = 0, c = 0; c < len;) {
    TRun run{start, start + 1, 0, widths[c]};
    int32_t length = 1;
    for (; run.end != last; ++run.end) {
      const double d = SegmentLength(pts[start], pts[run.end]);
      if (d < double(run.width)) continue;
      if (hasPrevious) {
        const auto used = int64_t(std::trunc(previous.shift + double(previous.width)));
        run.shift = CornerShift(pts[previous.start], pts[start], pts[run.end], used, height);
      }
      if (double(run.width) + run.shift <= d) break;
    }
    if (run.end == last) {
      length = len - c;
    } else {
      const double chord = SegmentLength(pts[start], pts[run.end]);
      while (c + length < len && run.shift + double(run.width + widths[c + length]) <= chord) {
        run.width += widths[c + length];
        ++length;
      }
    }
    pieces.push_back({c, length, PointOnSegment(pts[start], pts[run.end], run.shift), ChordAngle(pts[start], pts[run.end])});
    previous = run;
    hasPrevious = true;
    start = run.end;
    c += length;
  }
  return pieces;
}

void Rotate(LOGFONTA& lf, double angle) { lf.lfEscapement = lf.lfOrientation = ToLong(angle * 10); }

// The drawing state that DrawTextPolyline sets, put back when it goes.
class TTextState {
 public:
  TTextState(HDC dc, COLORREF colour)
      : FDc(dc),
        FMode(SetBkMode(dc, TRANSPARENT)),
        FColour(SetTextColor(dc, colour)),
        FAlign(SetTextAlign(dc, TA_BOTTOM)) {}
  TTextState(const TTextState&) = delete;
  TTextState& operator=(const TTextState&) = delete;
  ~TTextState() {
    SetTextAlign(FDc, FAlign);
    SetTextColor(FDc, FColour);
    SetBkMode(FDc, FMode);
  }

 private:
  HDC FDc;
  int32_t FMode;
  COLORREF FColour;
  UINT FAlign;
};

}  // namespace

double SegmentAngle(int64_t dx, int64_t dy) {
  if (dx == 0 && dy == 0) return 0;
  const double angle = -std::atan2(double(dy), double(dx)) * 180 / std::numbers::pi;
  return angle < 0 ? angle + 360 : angle;
}

double SegmentLength(const POINT& a, const POINT& b) {
  const double dx = double(int64_t(b.x) - a.x), dy = double(int64_t(b.y) - a.y);
  return std::sqrt(dx * dx + dy * dy);
}

double TriangleArea(const POINT& a, const POINT& b, const POINT& c) {
  // Each product of two int32 values fits in 64 bits, but their sum does not
  // for points near the corners of the plane: 128 bits hold it exactly.
  __extension__ typedef __int128 TWide;
  const TWide ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  const TWide twice = (bx * ay - ax * by) + (cx * by - bx * cy) + (ax * cy - cx * ay);
  return double(twice / 2);
}

double CornerShift(const POINT& a, const POINT& b, const POINT& c, int64_t used, int64_t limit) {
  const auto s1 = int64_t(SegmentLength(a, b)), s2 = int64_t(SegmentLength(b, c));
  if (s1 == 0 || s2 == 0 || used == 0 || limit == 0 || IsRightTurn(a, b, c)) return 0;
  const int64_t gap = s1 - used;
  return gap > 0 && gap <= limit ? double(gap) : 0;
}

std::vector<TTextPiece> PlaceTextAlongPolyline(const int32_t* widths, int32_t len, int32_t height, const POINT* pts,
                                               int32_t n, bool fit) {
  int64_t total = 0;
  for (int32_t i = 0; i < len; ++i) total += widths[i];
  const double length = PolylineLength(pts, n);
  int64_t extra = 0;
  if (fit && len > 1 && double(total) < length) extra = int64_t(std::floor((length - double(total)) / (len - 1) + 0.5));
  if (extra != 0) return SpreadCharacters(widths, len, pts, n, extra);
  return CutIntoRuns(widths, len, height, pts, n);
}

std::vector<int32_t> GetGlyphWidths(HDC dc, HFONT font, const char* text, int32_t len, SIZE& extent) {
  const HGDIOBJ previous = SelectObject(dc, font);
  extent = {};
  GetTextExtentPoint32A(dc, text, len, &extent);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  int32_t table[kCodes] = {};
  if (metrics.tmPitchAndFamily & TMPF_TRUETYPE) {
    ABC abc[kCodes] = {};
    GetCharABCWidthsA(dc, 0, kCodes - 1, abc);
    for (int i = 0; i < kCodes; ++i) table[i] = int32_t(abc[i].abcA + int64_t(abc[i].abcB) + abc[i].abcC);
  } else {
    GetCharWidth32A(dc, 0, kCodes - 1, table);
  }
  SelectObject(dc, previous);
  std::vector<int32_t> widths(static_cast<size_t>(len));
  for (int32_t i = 0; i < len; ++i) widths[size_t(i)] = table[uint8_t(text[i])];
  return widths;
}

namespace {

// How the record of a font gives its height.
enum class THeight { Cell, Em };

// Fills out from the font's metrics and face, unrotated, with the context's
// font kept; answers the font, or null for a null record or a font that
// cannot be selected.
HFONT DescribeFont(HDC dc, LOGFONTA* out, HFONT font, THeight height) {
  if (!out) return nullptr;
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  *out = {};
  // A negative height asks for the em: tmHeight less the internal leading.
  out->lfHeight = height == THeight::Cell ? metrics.tmHeight : -(metrics.tmHeight - metrics.tmInternalLeading);
  out->lfWeight = metrics.tmWeight;
  out->lfItalic = metrics.tmItalic;
  out->lfUnderline = metrics.tmUnderlined;
  out->lfStrikeOut = metrics.tmStruckOut;
  out->lfCharSet = metrics.tmCharSet;
  out->lfOutPrecision = OUT_TT_ONLY_PRECIS;
  out->lfClipPrecision = 0;
  out->lfQuality = CLEARTYPE_QUALITY;
  out->lfPitchAndFamily = metrics.tmPitchAndFamily;
  GetTextFaceA(dc, LF_FACESIZE, out->lfFaceName);
  return static_cast<HFONT>(SelectObject(dc, previous));
}

}  // namespace

HFONT Font2Logfont(HDC dc, LOGFONTA* out, HFONT font) { return DescribeFont(dc, out, font, THeight::Cell); }

int DrawTextFromPoint(HDC dc, LOGFONTA* lf, const char* text, int32_t len, const POINT* p, double angle) {
  if (!lf || !p) return 0;
  Rotate(*lf, angle);
  const HFONT font = CreateFontIndirectA(lf);
  // Without its font the text would go out in the context's own.
  if (!font) return 0;
  const HGDIOBJ previous = SelectObject(dc, font);
  const bool drawn = previous && TextOutA(dc, p->x, p->y, text, len);
  SelectObject(dc, previous);
  return DeleteObject(font) && drawn ? 1 : 0;
}

int DrawTextAlongLine(HDC dc, LOGFONTA* lf, const char* text, int32_t len, const POINT* p1, const POINT* p2) {
  if (!p1 || !p2) return 0;
  return raster::DrawTextFromPoint(dc, lf, text, len, p1, LineAngle(*p1, *p2));
}

// The exported functions of the same names are found by argument lookup
// too, so calls here name this namespace.
int DrawTextPolyline(HDC dc, const char* text, int32_t len, const POINT* pts, int32_t n, bool fit, HFONT font,
                     COLORREF colour) {
  if (n < 1 || !pts || !text || len < 1) return 0;
  TTextState state(dc, colour);
  if (n == 1) {
    const HGDIOBJ previous = SelectObject(dc, font);
    const bool drawn = previous && TextOutA(dc, pts[0].x, pts[0].y, text, len);
    SelectObject(dc, previous);
    return drawn ? 1 : 0;
  }
  // The pieces' fonts are made from the em of the given font: its cell
  // height is larger and may pass the height a font can be made with.
  LOGFONTA lf;
  if (!DescribeFont(dc, &lf, font, THeight::Em)) return 0;
  if (n == 2 && !fit) return raster::DrawTextFromPoint(dc, &lf, text, len, &pts[0], LineAngle(pts[0], pts[1]));
  SIZE extent;
  const std::vector<int32_t> widths = GetGlyphWidths(dc, font, text, len, extent);
  for (const TTextPiece& piece : PlaceTextAlongPolyline(widths.data(), len, extent.cy, pts, n, fit)) {
    if (!raster::DrawTextFromPoint(dc, &lf, text + piece.first, piece.length, &piece.at, piece.angle)) return 0;
  }
  return 1;
}

}  // namespace raster
