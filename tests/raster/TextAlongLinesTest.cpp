#include "raster/drawing/TextAlongLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gdi/TestDc.h"

namespace {

using raster::TTextPiece;

LOGFONTA Logfont(int32_t height) {
  LOGFONTA logfont = {};
  logfont.lfHeight = height;
  std::strncpy(logfont.lfFaceName, "DejaVu Sans", LF_FACESIZE);
  return logfont;
}

// A font made for a test and deleted with it.
class TFont {
 public:
  explicit TFont(const LOGFONTA& logfont) : FFont(CreateFontIndirectA(&logfont)) {}
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  ~TFont() { DeleteObject(FFont); }
  HFONT Get() const { return FFont; }

 private:
  HFONT FFont;
};

struct TDcState {
  int32_t mode;
  COLORREF colour;
  UINT align;
  bool operator==(const TDcState&) const = default;
};

// Reads the background mode, text colour and alignment by setting and
// putting them back.
TDcState State(HDC dc) {
  TDcState state{SetBkMode(dc, OPAQUE), SetTextColor(dc, 0), SetTextAlign(dc, TA_LEFT)};
  SetBkMode(dc, state.mode);
  SetTextColor(dc, state.colour);
  SetTextAlign(dc, state.align);
  return state;
}

std::string Bytes(const TTestDc& dc) {
  return std::string(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * size_t(dc.Height()));
}

bool SamePiece(const TTextPiece& a, const TTextPiece& b) {
  return a.first == b.first && a.length == b.length && a.at.x == b.at.x && a.at.y == b.at.y &&
         std::fabs(a.angle - b.angle) < 1e-9;
}

void ExpectPieces(const std::vector<TTextPiece>& actual, const std::vector<TTextPiece>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(SamePiece(actual[i], expected[i]))
        << i << ": " << actual[i].first << "+" << actual[i].length << " at " << actual[i].at.x << ","
        << actual[i].at.y << " angle " << actual[i].angle;
  }
}

TEST(SegmentAngle, CountsCounterClockwiseOnTheScreen) {
  const struct {
    int64_t dx, dy;
    double angle;
  } cases[] = {{10, 0, 0}, {0, -10, 90}, {-10, 0, 180}, {0, 10, 270}, {0, 0, 0}, {10, -10, 45}};
  for (const auto& c : cases) EXPECT_NEAR(raster::SegmentAngle(c.dx, c.dy), c.angle, 1e-9) << c.dx << "," << c.dy;
}

TEST(Drawtext, GeometryIn64Bits) {
  const POINT a{INT32_MIN, INT32_MIN}, b{INT32_MAX, INT32_MAX};
  EXPECT_DOUBLE_EQ(raster::SegmentLength(a, b), std::sqrt(2.0) * 4294967295.0);
  EXPECT_EQ(raster::TriangleArea({0, 0}, {100000, 0}, {0, -100000}), 5e9);
  EXPECT_EQ(raster::TriangleArea({0, 0}, {3, 0}, {0, -1}), 1);  // 1.5 truncated
  EXPECT_EQ(raster::TriangleArea({0, 0}, {3, 0}, {0, 1}), -1);
}

// Twice the area of a triangle with corners of the int32 plane is near 2^64:
// (2^32 - 1)^2, halved and truncated to 2^63 - 2^32, exactly a double.
TEST(Drawtext, TriangleAreaIsExactAtTheCornersOfThePlane) {
  constexpr double half = 9223372032559808512.0;  // 2^63 - 2^32
  const POINT topLeft{INT32_MIN, INT32_MIN}, topRight{INT32_MAX, INT32_MIN};
  const POINT bottomLeft{INT32_MIN, INT32_MAX}, bottomRight{INT32_MAX, INT32_MAX};
  const struct {
    POINT a, b, c;
    double area;
  } cases[] = {
      {topLeft, topRight, bottomRight, -half},    // clockwise on the screen
      {bottomLeft, bottomRight, topRight, half},  // counter-clockwise on the screen
      {topLeft, bottomLeft, bottomRight, half},
      {topLeft, bottomRight, bottomLeft, -half},
      {topRight, bottomLeft, bottomRight, half},
      {topLeft, bottomRight, {0, 0}, 0},                                // collinear
      {topLeft, bottomRight, {INT32_MAX - 1, INT32_MAX}, -2147483647},  // -(2^32 - 1) / 2 truncated
  };
  for (const auto& c : cases) {
    EXPECT_EQ(raster::TriangleArea(c.a, c.b, c.c), c.area)
        << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << " " << c.c.x << "," << c.c.y;
  }
}

TEST(Drawtext, CornerShiftIsTheGapBeforeACounterClockwiseCorner) {
  const POINT a{0, 100}, b{100, 100}, left{100, 0}, right{100, 200};
  EXPECT_EQ(raster::CornerShift(a, b, left, 90, 10), 10);
  EXPECT_EQ(raster::CornerShift(a, b, left, 89, 10), 0);   // gap above the limit
  EXPECT_EQ(raster::CornerShift(a, b, left, 100, 10), 0);  // no gap
  EXPECT_EQ(raster::CornerShift(a, b, right, 90, 10), 0);  // clockwise turn
  EXPECT_EQ(raster::CornerShift(a, b, left, 0, 10), 0);
  EXPECT_EQ(raster::CornerShift(a, b, left, 90, 0), 0);
}

TEST(PlaceTextAlongPolyline, RunsFollowTheChordsOfASquare) {
  const POINT square[4] = {{0, 100}, {100, 100}, {100, 0}, {0, 0}};
  const std::vector<int32_t> widths(12, 30);
  for (int32_t height : {10, 14}) {
    for (bool fit : {false, true}) {  // the text is longer than the polyline: fit draws runs too
      ExpectPieces(raster::PlaceTextAlongPolyline(widths.data(), 12, height, square, 4, fit),
                   {{0, 3, {0, 100}, 0}, {3, 3, {100, 90}, 90}, {6, 6, {100, 0}, 180}});
    }
  }
  // A text height below the gap leaves the run at the corner.
  ExpectPieces(raster::PlaceTextAlongPolyline(widths.data(), 12, 9, square, 4, false),
               {{0, 3, {0, 100}, 0}, {3, 3, {100, 100}, 90}, {6, 6, {100, 0}, 180}});
}

TEST(PlaceTextAlongPolyline, FitSpreadsTheCharactersToTheEnd) {
  const POINT corner[3] = {{0, 0}, {50, 0}, {50, 50}};
  const int32_t widths[4] = {10, 10, 10, 10};
  ExpectPieces(raster::PlaceTextAlongPolyline(widths, 4, 12, corner, 3, true),
               {{0, 1, {0, 0}, 0}, {1, 1, {30, 0}, 0}, {2, 1, {50, 10}, 270}, {3, 1, {50, 40}, 270}});
  // One character cannot be spread: it is drawn as a run.
  ExpectPieces(raster::PlaceTextAlongPolyline(widths, 1, 12, corner, 3, true), {{0, 1, {0, 0}, 0}});
}

TEST(PlaceTextAlongPolyline, ShortSegmentsAreSkippedAndTheLastRunTakesTheRest) {
  const POINT line[4] = {{0, 0}, {5, 0}, {100, 0}, {100, 50}};
  const int32_t widths[12] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  // The first chord that holds a character is 0 -> 2; ten fit on it, the
  // last point takes the other two although they run past its end.
  ExpectPieces(raster::PlaceTextAlongPolyline(widths, 12, 12, line, 4, false),
               {{0, 10, {0, 0}, 0}, {10, 2, {100, 0}, 270}});
  // Two points: one run, even with fit when the text is longer.
  ExpectPieces(raster::PlaceTextAlongPolyline(widths, 12, 12, line + 1, 2, true), {{0, 12, {5, 0}, 0}});
}

// Along three sides of the int32 plane the turns go counter-clockwise on the
// screen, so the second run starts after the gap the first left before the
// corner (15 of the text height 16).
TEST(PlaceTextAlongPolyline, RunsShiftAtCornersOfThePlane) {
  const POINT sides[4] = {
      {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}};
  const int32_t widths[3] = {2147483640, 2147483640, 100};
  ExpectPieces(raster::PlaceTextAlongPolyline(widths, 3, 16, sides, 4, false),
               {{0, 2, {INT32_MIN, INT32_MAX}, 0}, {2, 1, {INT32_MAX, INT32_MAX - 15}, 90}});
}

class TextAlongLinesDc : public ::testing::Test {
 protected:
  TTestDc dc{160, 120};
  TFont font{Logfont(-14)};
};

// A polyline whose segments run in every direction, so that pieces start at
// fractions of a pixel from its points on both sides.
const POINT kZigzag[] = {{300, 40}, {221, 173}, {93, 131}, {22, 12}, {171, 29}, {97, 88}, {260, 231}};
constexpr int32_t kZigzagPoints = int32_t(sizeof kZigzag / sizeof kZigzag[0]);

std::vector<POINT> Moved(const POINT* pts, int32_t n, int32_t dx, int32_t dy) {
  std::vector<POINT> moved(pts, pts + n);
  for (POINT& p : moved) p = {p.x + dx, p.y + dy};
  return moved;
}

// Moved by whole pixels, left of and above the origin too, a polyline
// places each piece at the same point moved, in runs and spread.
TEST(PlaceTextAlongPolyline, PiecesMoveWithThePolyline) {
  const std::vector<int32_t> widths = {7, 9, 0, 12, 3, 8, 8, 15, 1, 6, 11, 4, 9, 9, 2, 13, 5, 7};
  const int32_t len = int32_t(widths.size());
  for (const bool fit : {false, true}) {
    const std::vector<TTextPiece> placed =
        raster::PlaceTextAlongPolyline(widths.data(), len, 14, kZigzag, kZigzagPoints, fit);
    for (const POINT move : {POINT{-1000, -777}, POINT{-301, 5}, POINT{3, -250}, POINT{12345, 6789}}) {
      SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.y) + (fit ? " fitted" : " in runs"));
      const std::vector<POINT> moved = Moved(kZigzag, kZigzagPoints, move.x, move.y);
      std::vector<TTextPiece> expected = placed;
      for (TTextPiece& piece : expected) piece.at = {piece.at.x + move.x, piece.at.y + move.y};
      ExpectPieces(raster::PlaceTextAlongPolyline(widths.data(), len, 14, moved.data(), kZigzagPoints, fit),
                   expected);
    }
  }
}

// A label along a polyline moved left of or above the bitmap paints the
// same pixels moved.
TEST_F(TextAlongLinesDc, ALabelMovedWithItsPolylineIsTheSamePixelsMoved) {
  const char text[] = "Winding road to the mill";
  const int32_t len = int32_t(sizeof text - 1);
  for (const bool fit : {false, true}) {
    TTestDc reference(320, 260);
    ASSERT_EQ(raster::DrawTextPolyline(reference.Dc(), text, len, kZigzag, kZigzagPoints, fit, font.Get(),
                                       RGB(0, 0, 0)),
              1);
    for (const POINT move : {POINT{-250, -13}, POINT{-7, -200}, POINT{-150, -120}}) {
      SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.y) + (fit ? " fitted" : " in runs"));
      const std::vector<POINT> moved = Moved(kZigzag, kZigzagPoints, move.x, move.y);
      TTestDc drawn(320, 260);
      ASSERT_EQ(raster::DrawTextPolyline(drawn.Dc(), text, len, moved.data(), kZigzagPoints, fit, font.Get(),
                                         RGB(0, 0, 0)),
                1);
      EXPECT_EQ(DifferingFromMoved(drawn, reference, -move.x, -move.y, RGB(255, 255, 255)), 0);
    }
  }
}

TEST_F(TextAlongLinesDc, Font2LogfontDescribesTheFontAndKeepsTheContextsFont) {
  TEXTMETRICA before = {};
  ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &before));
  const HGDIOBJ previous = SelectObject(dc.Dc(), font.Get());
  TEXTMETRICA metrics = {};
  ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &metrics));
  int32_t widths[256];
  ASSERT_TRUE(GetCharWidth32A(dc.Dc(), 0, 255, widths));
  SelectObject(dc.Dc(), previous);

  LOGFONTA lf;
  std::memset(&lf, 0x5A, sizeof lf);
  EXPECT_EQ(raster::Font2Logfont(dc.Dc(), &lf, font.Get()), font.Get());
  EXPECT_EQ(lf.lfHeight, metrics.tmHeight);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfEscapement, 0);
  EXPECT_EQ(lf.lfOrientation, 0);
  EXPECT_EQ(lf.lfWeight, metrics.tmWeight);
  EXPECT_EQ(lf.lfItalic, metrics.tmItalic);
  EXPECT_EQ(lf.lfUnderline, metrics.tmUnderlined);
  EXPECT_EQ(lf.lfStrikeOut, metrics.tmStruckOut);
  EXPECT_EQ(lf.lfCharSet, metrics.tmCharSet);
  EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
  EXPECT_EQ(lf.lfClipPrecision, 0);
  EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(lf.lfPitchAndFamily, metrics.tmPitchAndFamily);
  EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
  TEXTMETRICA after = {};
  ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &after));
  EXPECT_EQ(after.tmHeight, before.tmHeight);

  TFont rebuilt(lf);
  SelectObject(dc.Dc(), rebuilt.Get());
  TEXTMETRICA again = {};
  int32_t widthsAgain[256];
  ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &again));
  ASSERT_TRUE(GetCharWidth32A(dc.Dc(), 0, 255, widthsAgain));
  SelectObject(dc.Dc(), previous);
  EXPECT_EQ(again.tmHeight, metrics.tmHeight);
  EXPECT_EQ(std::vector<int32_t>(widthsAgain, widthsAgain + 256), std::vector<int32_t>(widths, widths + 256));
  EXPECT_EQ(raster::Font2Logfont(dc.Dc(), nullptr, font.Get()), nullptr);
}

TEST_F(TextAlongLinesDc, GlyphWidthsOfATrueTypeFontAreABCSums) {
  const HGDIOBJ previous = SelectObject(dc.Dc(), font.Get());
  ABC abc[256];
  ASSERT_TRUE(GetCharABCWidthsA(dc.Dc(), 0, 255, abc));
  SIZE expected = {};
  ASSERT_TRUE(GetTextExtentPoint32A(dc.Dc(), "Wi\xC0", 3, &expected));
  SelectObject(dc.Dc(), previous);
  SIZE extent;
  const std::vector<int32_t> widths = raster::GetGlyphWidths(dc.Dc(), font.Get(), "Wi\xC0", 3, extent);
  std::vector<int32_t> sums;
  for (uint8_t code : {uint8_t('W'), uint8_t('i'), uint8_t(0xC0)}) {
    sums.push_back(abc[code].abcA + int32_t(abc[code].abcB) + abc[code].abcC);
  }
  EXPECT_EQ(widths, sums);
  EXPECT_EQ(extent.cx, expected.cx);
  EXPECT_EQ(extent.cy, expected.cy);
}

TEST_F(TextAlongLinesDc, DrawTextAlongLineTurnsTheCallersRecord) {
  const struct {
    POINT to;
    LONG escapement;
  } cases[] = {{{0, 50}, 0}, {{0, 51}, 1805}, {{110, 40}, 450}, {{100, 80}, 2700}};
  const POINT from{100, 50};
  for (const auto& c : cases) {
    LOGFONTA lf = Logfont(-14);
    EXPECT_EQ(raster::DrawTextAlongLine(dc.Dc(), &lf, "Road", 4, &from, &c.to), 1);
    EXPECT_EQ(lf.lfEscapement, c.escapement) << c.to.x << "," << c.to.y;
    EXPECT_EQ(lf.lfOrientation, c.escapement);
  }
  LOGFONTA lf = Logfont(-14);
  EXPECT_EQ(raster::DrawTextFromPoint(dc.Dc(), &lf, "Road", 4, &from, 45), 1);
  EXPECT_EQ(lf.lfEscapement, 450);
  EXPECT_EQ(raster::DrawTextFromPoint(dc.Dc(), nullptr, "Road", 4, &from, 45), 0);
  EXPECT_EQ(raster::DrawTextFromPoint(dc.Dc(), &lf, "Road", 4, nullptr, 45), 0);
  EXPECT_EQ(raster::DrawTextAlongLine(dc.Dc(), &lf, "Road", 4, &from, nullptr), 0);
}

TEST_F(TextAlongLinesDc, DrawTextPolylineRefusesWithoutTouchingTheContext) {
  const POINT pts[3] = {{10, 100}, {150, 100}, {150, 10}};
  SetBkMode(dc.Dc(), OPAQUE);
  SetTextColor(dc.Dc(), RGB(1, 2, 3));
  SetTextAlign(dc.Dc(), TA_CENTER);
  const TDcState state = State(dc.Dc());
  const std::string bytes = Bytes(dc);
  const struct {
    const char* what;
    const char* text;
    int len;
    const POINT* pts;
    int n;
  } cases[] = {{"n 0", "abc", 3, pts, 0},          {"n -1", "abc", 3, pts, -1}, {"len 0", "abc", 0, pts, 3},
               {"len -2", "abc", -2, pts, 3},       {"null text", nullptr, 3, pts, 3},
               {"null points", "abc", 3, nullptr, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), c.text, c.len, c.pts, c.n, true, font.Get(), RGB(200, 0, 0)), 0)
        << c.what;
    EXPECT_EQ(Bytes(dc), bytes) << c.what;
    EXPECT_TRUE(State(dc.Dc()) == state) << c.what;
  }
}

TEST_F(TextAlongLinesDc, DrawTextPolylineDrawsAndRestoresTheContext) {
  const POINT pts[4] = {{10, 110}, {110, 110}, {110, 10}, {10, 10}};
  SetTextColor(dc.Dc(), RGB(1, 2, 3));
  SetTextAlign(dc.Dc(), TA_CENTER);
  const TDcState state = State(dc.Dc());
  for (int n : {1, 2, 4}) {
    for (bool fit : {false, true}) {
      dc.Fill(RGB(255, 255, 255));
      EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), "Mill Lane", 9, pts, n, fit, font.Get(), RGB(200, 0, 0)), 1);
      EXPECT_NE(dc.Picture().find('+'), std::string::npos) << n << " " << fit;
      EXPECT_TRUE(State(dc.Dc()) == state) << n << " " << fit;
    }
  }
  // One point: the text stands unrotated with its bottom on the point.
  dc.Fill(RGB(255, 255, 255));
  const POINT at{20, 60};
  EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), "Mill", 4, &at, 1, false, font.Get(), RGB(200, 0, 0)), 1);
  for (int y = 60; y < dc.Height(); ++y) {
    for (int x = 0; x < dc.Width(); ++x) ASSERT_EQ(dc.Pixel(x, y), RGB(255, 255, 255)) << x << "," << y;
  }
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(dc.Pixel(x, y), RGB(255, 255, 255)) << x << "," << y;
  }
}

TEST_F(TextAlongLinesDc, NoFontNoPaint) {
  // A height beyond what a font can be made with: nothing is drawn in the
  // context's own font instead, the answer is 0, and the rotation is still
  // written into the caller's record.
  const std::string bytes = Bytes(dc);
  const int32_t objects = GdiObjectCount();
  TEXTMETRICA before = {}, after = {};
  ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &before));
  const POINT from{20, 60}, to{120, 20};
  for (const LONG height : {-20000, 20000}) {
    LOGFONTA lf = Logfont(height);
    EXPECT_EQ(raster::DrawTextFromPoint(dc.Dc(), &lf, "Hello", 5, &from, 30), 0);
    EXPECT_EQ(lf.lfEscapement, 300);
    EXPECT_EQ(raster::DrawTextAlongLine(dc.Dc(), &lf, "Hello", 5, &from, &to), 0);
    EXPECT_EQ(Bytes(dc), bytes) << height;
  }
  EXPECT_EQ(GdiObjectCount(), objects);
  ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &after));
  EXPECT_EQ(after.tmHeight, before.tmHeight) << "the context keeps its font";
}

// The point and angle at a distance along the polyline as the placement has
// always found them: walking from the first segment for every distance.
TTextPiece PieceFromTheStart(const POINT* pts, int32_t n, double distance) {
  int32_t i = 0;
  for (double length; i + 2 < n && (length = raster::SegmentLength(pts[i], pts[i + 1])) < distance; ++i)
    distance -= length;
  const POINT& a = pts[i];
  const POINT& b = pts[i + 1];
  POINT at = a;
  if (a.x != b.x || a.y != b.y) {
    const double length = raster::SegmentLength(a, b);
    at = {LONG(a.x + std::floor(distance * (b.x - a.x) / length)), LONG(a.y + std::floor(distance * (b.y - a.y) / length))};
  }
  return {0, 1, at, raster::SegmentAngle(int64_t(b.x) - a.x, int64_t(b.y) - a.y)};
}

// The pieces of a fitted text placed character by character from the start.
std::vector<TTextPiece> SpreadFromTheStart(const std::vector<int32_t>& widths, const POINT* pts, int32_t n) {
  double length = 0;
  int64_t total = 0;
  for (int32_t i = 0; i + 1 < n; ++i) length += raster::SegmentLength(pts[i], pts[i + 1]);
  for (const int32_t width : widths) total += width;
  const auto extra = int64_t(std::floor((length - double(total)) / double(widths.size() - 1) + 0.5));
  std::vector<TTextPiece> pieces;
  int64_t position = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    pieces.push_back(PieceFromTheStart(pts, n, double(position)));
    pieces.back().first = int32_t(i);
    position += widths[i] + extra;
  }
  return pieces;
}

// A wavy line of n points a few pixels apart, inside the context.
std::vector<POINT> Wave(int32_t n, int32_t width, int32_t height) {
  std::vector<POINT> points;
  for (int32_t i = 0; i < n; ++i) {
    const double t = double(i) / n;
    points.push_back({LONG(5 + (width - 10) * t), LONG(height / 2 + std::lround(height / 3.0 * std::sin(40 * t) * (i % 3 ? 1 : 0.9)))});
  }
  return points;
}

TEST(PlaceTextAlongPolyline, FitPlacesEachCharacterWhereTheWalkFromTheStartDoes) {
  for (const int32_t n : {2, 3, 50, 10000}) {
    const std::vector<POINT> line = Wave(n, 20000, 600);
    const std::vector<int32_t> widths = {7, 9, 0, 12, 3, 8, 8, 15, 1, 6, 11, 4, 9, 9, 2, 13, 5, 7};
    ExpectPieces(raster::PlaceTextAlongPolyline(widths.data(), int32_t(widths.size()), 14, line.data(), n, true),
                 SpreadFromTheStart(widths, line.data(), n));
  }
}

TEST_F(TextAlongLinesDc, AFittedLabelOnALongLineLandsWhereItDid) {
  const std::vector<POINT> line = Wave(3000, dc.Width(), dc.Height());
  const char text[] = "Long winding road";
  const int32_t len = int32_t(sizeof text - 1);
  EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), text, len, line.data(), int32_t(line.size()), true, font.Get(),
                                     RGB(200, 0, 0)),
            1);

  // The same characters drawn one by one where the walk from the start puts
  // them, in the state DrawTextPolyline sets.
  TTestDc expected(dc.Width(), dc.Height());
  SetBkMode(expected.Dc(), TRANSPARENT);
  SetTextColor(expected.Dc(), RGB(200, 0, 0));
  SetTextAlign(expected.Dc(), TA_BOTTOM);
  // The label's pieces are made from the em of its font.
  LOGFONTA lf;
  raster::Font2Logfont(expected.Dc(), &lf, font.Get());
  lf.lfHeight = -14;
  SIZE extent;
  const std::vector<int32_t> widths = raster::GetGlyphWidths(expected.Dc(), font.Get(), text, len, extent);
  for (const TTextPiece& piece : SpreadFromTheStart(widths, line.data(), int32_t(line.size()))) {
    ASSERT_EQ(raster::DrawTextFromPoint(expected.Dc(), &lf, text + piece.first, 1, &piece.at, piece.angle), 1);
  }
  EXPECT_NE(expected.Picture().find('+'), std::string::npos);
  EXPECT_EQ(Bytes(dc), Bytes(expected));
}

// Labels in fonts whose cell height passes the height a font can be made
// with, though their em does not: along a line the label paints what the
// font itself draws there, and fitted it paints too.
TEST(TextAlongLinesLarge, LabelsOfFontsNearTheHeightLimitPaint) {
  for (const LONG height : {-14500, -16384}) {
    SCOPED_TRACE(height);
    const TFont font(Logfont(height));
    ASSERT_NE(font.Get(), nullptr);
    TTestDc dc(300, 200), expected(300, 200);
    TEXTMETRICA metrics = {};
    const HGDIOBJ previous = SelectObject(dc.Dc(), font.Get());
    ASSERT_TRUE(GetTextMetricsA(dc.Dc(), &metrics));
    SelectObject(dc.Dc(), previous);
    EXPECT_GT(metrics.tmHeight, 16384) << "the cell alone could not make a font";
    // The bottom of the text lies below the bitmap, so the letters' stems
    // cross it.
    const POINT line[2] = {{-1500, 6000}, {100000, 6000}};
    EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), "HH", 2, line, 2, false, font.Get(), RGB(0, 0, 0)), 1);
    const HGDIOBJ kept = SelectObject(expected.Dc(), font.Get());
    SetBkMode(expected.Dc(), TRANSPARENT);
    SetTextAlign(expected.Dc(), TA_BOTTOM);
    ASSERT_TRUE(TextOutA(expected.Dc(), line[0].x, line[0].y, "HH", 2));
    SelectObject(expected.Dc(), kept);
    EXPECT_NE(expected.Picture().find_first_not_of(".\n"), std::string::npos);
    EXPECT_EQ(Bytes(dc), Bytes(expected));

    dc.Fill(RGB(255, 255, 255));
    const POINT bend[3] = {{-1500, 6000}, {40000, 6000}, {90000, 5000}};
    EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), "HH", 2, bend, 3, true, font.Get(), RGB(0, 0, 0)), 1);
    EXPECT_NE(dc.Picture().find_first_not_of(".\n"), std::string::npos);
  }
}

TEST_F(TextAlongLinesDc, ALabelWhoseFontCannotBeSelectedAnswersZero) {
  const POINT pts[3] = {{10, 100}, {150, 100}, {150, 10}};
  const std::string bytes = Bytes(dc);
  const HFONT stale = reinterpret_cast<HFONT>(uintptr_t(0xDEAD0000));
  for (int n : {1, 2, 3}) {
    EXPECT_EQ(raster::DrawTextPolyline(dc.Dc(), "Mill", 4, pts, n, false, stale, RGB(200, 0, 0)), 0) << n;
    EXPECT_EQ(Bytes(dc), bytes) << n;
  }
}

}  // namespace
