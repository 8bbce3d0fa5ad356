// Where text lands and what it paints: the same text drawn at another
// reference point, or tile by tile, is the same pixels moved, at every
// angle; a glyph's coverage blends the text colour over the paper rounded
// to the nearest level, so full coverage paints the text colour itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

// "Hamburg, Wy" and two Cyrillic capitals in code page 1251.
const std::string kLabel = "Hamburg, Wy \xC6\xDF";

// How a text is drawn: its font and the context's state.
struct TTextStyle {
  int32_t em;
  int32_t escapement;
  UINT align = TA_LEFT | TA_BASELINE;
  bool opaque = false;
  bool lined = false;  // underlined and struck out
  COLORREF ink = RGB(0, 0, 0);
};

// Draws the text with its reference point at (x, y) and deletes its font again.
void DrawText(TTestDc& dc, const std::string& text, const TTextStyle& style, int32_t x, int32_t y) {
  LOGFONTA logfont = {};
  logfont.lfHeight = -style.em;
  logfont.lfEscapement = logfont.lfOrientation = style.escapement;
  logfont.lfUnderline = logfont.lfStrikeOut = style.lined ? 1 : 0;
  std::strncpy(logfont.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectA(&logfont);
  ASSERT_NE(font, nullptr);
  const HGDIOBJ old = SelectObject(dc.Dc(), font);
  SetTextAlign(dc.Dc(), style.align);
  SetBkMode(dc.Dc(), style.opaque ? OPAQUE : TRANSPARENT);
  SetTextColor(dc.Dc(), style.ink);
  EXPECT_TRUE(TextOutA(dc.Dc(), x, y, text.data(), int32_t(text.size())));
  SelectObject(dc.Dc(), old);
  DeleteObject(font);
}

// The pixels of the colours that counts.
template <class TCounts>
int64_t PixelsOf(const TTestDc& dc, TCounts counts) {
  int64_t pixels = 0;
  for (int32_t y = 0; y < dc.Height(); ++y) {
    for (int32_t x = 0; x < dc.Width(); ++x) pixels += counts(dc.Pixel(x, y));
  }
  return pixels;
}

int64_t Inked(const TTestDc& dc, COLORREF paper) {
  return PixelsOf(dc, [&](COLORREF pixel) { return pixel != paper; });
}

// Every 5 degrees at several ems, in each alignment, opaque and with lines
// (over the context's white background) too: drawn with the reference point near the bitmap's corner, left of it,
// above it, left of and above it, and beyond its right and bottom edges,
// the text is the drawing at the bitmap's centre moved.
TEST(TextPlacement, TextDrawnElsewhereIsTheSamePixelsMoved) {
  const COLORREF paper = RGB(255, 255, 255);
  const UINT alignments[] = {TA_LEFT | TA_BASELINE, TA_CENTER | TA_TOP, TA_RIGHT | TA_BOTTOM};
  const struct {
    int32_t em;
    bool opaque, lined;
  } fonts[] = {{3, false, false}, {12, true, true}, {40, false, true}};
  for (const auto& font : fonts) {
    // The text lies within its extent and cell height of the reference point.
    const int32_t reach = int32_t(kLabel.size()) * font.em + 2 * font.em + 4;
    const int32_t size = 2 * reach, centre = reach;
    for (int32_t escapement = 0; escapement < 3600; escapement += 50) {
      const TTextStyle style{font.em, escapement, alignments[(escapement / 50) % 3], font.opaque, font.lined};
      SCOPED_TRACE("em " + std::to_string(font.em) + " at " + std::to_string(escapement / 10) + " degrees");
      TTestDc reference(size, size, paper);
      DrawText(reference, kLabel, style, centre, centre);
      ASSERT_GT(Inked(reference, paper), 0);
      const POINT origins[] = {{1, 1},   {-7, centre + 3},  {centre - 5, -11},
                               {-19, -23}, {centre + 179, centre + 181}, {-centre / 2, -centre / 3}};
      for (const POINT& origin : origins) {
        TTestDc moved(size, size, paper);
        DrawText(moved, kLabel, style, origin.x, origin.y);
        EXPECT_EQ(DifferingFromMoved(moved, reference, centre - origin.x, centre - origin.y, paper), 0)
            << "drawn at " << origin.x << "," << origin.y;
      }
    }
  }
}

// A label drawn into a window whole and tile by tile, as a map is drawn in
// tiles: each tile holds the window's pixels, at an em whose glyphs are
// kept and at one whose glyphs are rendered for the part that lands.
TEST(TextPlacement, WholeAgainstTiledDrawing) {
  const COLORREF paper = RGB(255, 255, 255);
  const struct {
    int32_t em, escapement;
    POINT origin;  // in the window
  } cases[] = {
      {40, 300, {30, 250}},     {40, 2400, {380, 40}},
      {3000, 300, {-900, 1400}}, {3000, 2400, {84, -1649}},
  };
  constexpr int32_t kWidth = 400, kHeight = 300, kTileWidth = 97, kTileHeight = 61;
  for (const auto& c : cases) {
    SCOPED_TRACE("em " + std::to_string(c.em) + " at " + std::to_string(c.escapement / 10) + " degrees");
    const TTextStyle style{c.em, c.escapement};
    TTestDc whole(kWidth, kHeight, paper);
    DrawText(whole, kLabel, style, c.origin.x, c.origin.y);
    ASSERT_GT(PixelsOf(whole, [&](COLORREF pixel) { return pixel != paper && pixel != style.ink; }), 0)
        << "the edge of a glyph crosses the window";
    for (int32_t top = 0; top < kHeight; top += kTileHeight) {
      for (int32_t left = 0; left < kWidth; left += kTileWidth) {
        TTestDc tile(std::min(kTileWidth, kWidth - left), std::min(kTileHeight, kHeight - top), paper);
        DrawText(tile, kLabel, style, c.origin.x - left, c.origin.y - top);
        EXPECT_EQ(DifferingFromMoved(tile, whole, left, top, paper), 0) << "tile at " << left << "," << top;
      }
    }
  }
}

uint8_t Channel(COLORREF colour, int channel) {
  return channel == 0 ? GetRValue(colour) : channel == 1 ? GetGValue(colour) : GetBValue(colour);
}

// Paints into a black bitmap the coverage each pixel gets from the text:
// white ink over black paper paints it in every channel.
void DrawCoverage(TTestDc& coverage, const TTextStyle& style) {
  TTextStyle white = style;
  white.ink = RGB(255, 255, 255);
  DrawText(coverage, kLabel, white, 20, coverage.Height() / 2);
}

// Dark ink on light paper and light ink on dark paper: every channel is the
// exact blend ink a + paper (255 - a), over 255, rounded to the nearest level,
// so full coverage paints the ink and coverage 1 changes a channel whenever
// ink and paper lie 128 levels or more apart.
TEST(TextPlacement, BlendingRoundsToTheNearestLevel) {
  const struct {
    COLORREF ink, paper;
  } cases[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255)},     {RGB(255, 0, 0), RGB(255, 255, 255)},
      {RGB(10, 20, 30), RGB(200, 200, 200)},  {RGB(255, 255, 255), RGB(0, 0, 0)},
      {RGB(0, 0, 255), RGB(0, 0, 0)},         {RGB(40, 90, 250), RGB(250, 12, 0)},
  };
  constexpr int32_t kWidth = 700, kHeight = 400;
  for (const TTextStyle style : {TTextStyle{40, 300}, TTextStyle{17, 0}, TTextStyle{24, 2400}}) {
    TTestDc coverage(kWidth, kHeight, RGB(0, 0, 0));
    DrawCoverage(coverage, style);
    for (const auto& c : cases) {
      SCOPED_TRACE("ink " + std::to_string(c.ink) + " on " + std::to_string(c.paper) + ", em " +
                   std::to_string(style.em));
      TTestDc dc(kWidth, kHeight, c.paper);
      TTextStyle inked = style;
      inked.ink = c.ink;
      DrawText(dc, kLabel, inked, 20, kHeight / 2);
      int64_t full = 0, fullInk = 0, wrong = 0;
      for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
          const int32_t alpha = GetRValue(coverage.Pixel(x, y));
          full += alpha == 255;
          fullInk += alpha == 255 && dc.Pixel(x, y) == c.ink;
          for (int channel = 0; channel < 3; ++channel) {
            const double exact = (Channel(c.ink, channel) * alpha + Channel(c.paper, channel) * (255 - alpha)) / 255.0;
            wrong += Channel(dc.Pixel(x, y), channel) != std::lround(exact);
          }
        }
      }
      EXPECT_GT(full, 0);
      EXPECT_EQ(fullInk, full);
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Black on white is white on black turned over, level for level, and the
// faintest coverage shows in both.
TEST(TextPlacement, BlackOnWhiteMirrorsWhiteOnBlack) {
  constexpr int32_t kWidth = 700, kHeight = 400;
  int64_t faintest = 0;
  for (const TTextStyle style : {TTextStyle{40, 300}, TTextStyle{13, 450}, TTextStyle{7, 2400}}) {
    TTestDc whiteOnBlack(kWidth, kHeight, RGB(0, 0, 0));
    DrawCoverage(whiteOnBlack, style);
    TTestDc blackOnWhite(kWidth, kHeight, RGB(255, 255, 255));
    DrawText(blackOnWhite, kLabel, style, 20, kHeight / 2);
    int64_t differing = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      const uint8_t* black = blackOnWhite.Row(y);
      const uint8_t* white = whiteOnBlack.Row(y);
      for (int32_t i = 0; i < 3 * kWidth; ++i) {
        differing += black[i] != 255 - white[i];
        faintest += white[i] == 1;
      }
    }
    EXPECT_EQ(differing, 0) << "em " << style.em;
  }
  EXPECT_GT(faintest, 0) << "some pixel has coverage 1";
}

}  // namespace
