/*
 * Tests the text calls of the drawing API: fonts built from a LOGFONTA, their metrics, character
 * widths and extents, face matching, style flags, alignment, escapement, background mode, code
 * page 1251 bytes and refused arguments. Each test builds a TTextDc, which is a test bitmap
 * context with one font selected for its whole lifetime. The test then either queries that font or
 * draws with TextOutA and inspects the pixels. Ink reduces a drawing to the bounding box of every
 * pixel that differs from the background, so alignment and escapement can be checked as shifts of
 * that box.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

// Builds a normal-weight RUSSIAN_CHARSET font. The sign of height chooses what it measures, as
// HeightsAskForTheEmOrTheCell checks: a negative height asks for the em, a positive one for the
// whole cell, and zero for the default size. The face is copied with at most LF_FACESIZE bytes.
LOGFONTA Logfont(int32_t height, const char* face = "DejaVu Sans", int32_t escapement = 0) {
  LOGFONTA logfont = {};
  logfont.lfHeight = height;
  logfont.lfEscapement = escapement;
  logfont.lfWeight = FW_NORMAL;
  logfont.lfCharSet = RUSSIAN_CHARSET;
  std::strncpy(logfont.lfFaceName, face, LF_FACESIZE);
  return logfont;
}

// A context of the given size with a font made from a LOGFONTA selected.
class TTextDc : public TTestDc {
 public:
  // The font is created and then selected into the context. The object it displaces is kept in
  // FOld so that the destructor can select it back before DeleteObject, which means the font is
  // deleted only once it is out of the context.
  TTextDc(int32_t width, int32_t height, const LOGFONTA& logfont, COLORREF fill = RGB(255, 255, 255))
      : TTestDc(width, height, fill), FFont(CreateFontIndirectA(&logfont)) {
    FOld = SelectObject(Dc(), FFont);
  }
  ~TTextDc() {
    SelectObject(Dc(), FOld);
    DeleteObject(FFont);
  }
  HFONT Font() const { return FFont; }
  // A failing call records a test failure through EXPECT_TRUE and returns the zeroed struct rather
  // than aborting the test.
  TEXTMETRICA Metrics() const {
    TEXTMETRICA metrics = {};
    EXPECT_TRUE(GetTextMetricsA(Dc(), &metrics));
    return metrics;
  }
  SIZE Extent(const std::string& text) const {
    SIZE size = {};
    EXPECT_TRUE(GetTextExtentPoint32A(Dc(), text.data(), int32_t(text.size()), &size));
    return size;
  }
  std::string Face() const {
    char face[LF_FACESIZE] = {};
    GetTextFaceA(Dc(), LF_FACESIZE, face);
    return face;
  }

  // The box of the pixels that differ from the given colour; right and
  // bottom excluded.
  RECT Ink(COLORREF background = RGB(255, 255, 255)) const {
    // The box starts inverted (left at Width, right at -1), so the first inked pixel sets it and
    // each later one can only widen it. A single inked pixel at (3,4) gives {3,4,4,5}. When
    // nothing is inked the box stays inverted, with left greater than right.
    RECT box = {Width(), Height(), -1, -1};
    for (int32_t y = 0; y < Height(); ++y) {
      for (int32_t x = 0; x < Width(); ++x) {
        if (Pixel(x, y) == background) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
    return box;
  }

 private:
  HFONT FFont;
  HGDIOBJ FOld = nullptr;
};

// Each byte's A+B+C equals its advance width, and the extent is the sum of the advance widths,
// with the cell height as its height.
TEST(Text, ExtentIsTheSumOfWidthsAndOfAbc) {
  TTextDc dc(8, 8, Logfont(-17));
  const std::string text = "Hg, \xCC\xE8\xF0 jW1!\x98";
  int32_t widths[256];
  ABC abc[256];
  ASSERT_TRUE(GetCharWidth32A(dc.Dc(), 0, 255, widths));
  ASSERT_TRUE(GetCharABCWidthsA(dc.Dc(), 0, 255, abc));
  int32_t sum = 0;
  for (unsigned char c : text) {
    EXPECT_EQ(abc[c].abcA + int32_t(abc[c].abcB) + abc[c].abcC, widths[c]) << int(c);
    sum += widths[c];
  }
  const SIZE extent = dc.Extent(text);
  EXPECT_EQ(extent.cx, sum);
  EXPECT_EQ(extent.cy, dc.Metrics().tmHeight);
  EXPECT_GT(widths[0x98], 0) << "the missing glyph has a width";
  int32_t one;
  EXPECT_TRUE(GetCharWidth32A(dc.Dc(), 'W', 'W', &one));
  EXPECT_EQ(one, widths['W']);
  // Ranges that reach past byte 255 (250..256, 0..300) and a null buffer are refused.
  EXPECT_FALSE(GetCharWidth32A(dc.Dc(), 250, 256, widths));
  EXPECT_FALSE(GetCharABCWidthsA(dc.Dc(), 0, 300, abc));
  EXPECT_FALSE(GetCharWidth32A(dc.Dc(), 0, 255, nullptr));
}

// With -20, the em, tmHeight minus tmInternalLeading, is 20. With 20, the whole cell tmHeight is
// 20. With 0, the em is 12. Heights beyond ±16384 are refused and -16384 is the largest accepted.
TEST(Text, HeightsAskForTheEmOrTheCell) {
  TTextDc em(8, 8, Logfont(-20)), cell(8, 8, Logfont(20)), standard(8, 8, Logfont(0));
  const TEXTMETRICA byEm = em.Metrics(), byCell = cell.Metrics(), byDefault = standard.Metrics();
  EXPECT_EQ(byEm.tmHeight - byEm.tmInternalLeading, 20);
  EXPECT_EQ(byEm.tmHeight, byEm.tmAscent + byEm.tmDescent);
  EXPECT_EQ(byCell.tmHeight, 20);
  EXPECT_EQ(byCell.tmHeight, byCell.tmAscent + byCell.tmDescent);
  EXPECT_EQ(byDefault.tmHeight - byDefault.tmInternalLeading, 12);
  for (const TEXTMETRICA& metrics : {byEm, byCell}) {
    EXPECT_EQ(metrics.tmCharSet, RUSSIAN_CHARSET);
    EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE);
    EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
  }
  for (int32_t height : {16385, -16385}) {
    const LOGFONTA tooHigh = Logfont(height);
    EXPECT_EQ(CreateFontIndirectA(&tooHigh), nullptr) << height;
  }
  const LOGFONTA highest = Logfont(-16384);
  HFONT font = CreateFontIndirectA(&highest);
  EXPECT_NE(font, nullptr);
  DeleteObject(font);
}

// A face that is unknown or empty falls back to DejaVu Sans. Naming another family in any letter
// case gives that family's own spelling.
TEST(Text, FaceIsTheMatchOnlyWhenItsFamilyIsTheOneNamed) {
  EXPECT_EQ(TTextDc(8, 8, Logfont(-12, "No Such Face")).Face(), "DejaVu Sans");
  EXPECT_EQ(TTextDc(8, 8, Logfont(-12, "dejavu SERIF")).Face(), "DejaVu Serif");
  EXPECT_EQ(TTextDc(8, 8, Logfont(-12, "")).Face(), "DejaVu Sans");
  // The name is read within its 32 bytes: no terminating zero is needed.
  LOGFONTA full = Logfont(-12);
  std::memset(full.lfFaceName, 'x', LF_FACESIZE);
  EXPECT_EQ(TTextDc(8, 8, full).Face(), "DejaVu Sans");
  TTextDc dc(8, 8, Logfont(-12));
  char small[6];
  // A 6-byte buffer receives 5 characters and the terminator, and the call returns the 5 copied.
  EXPECT_EQ(GetTextFaceA(dc.Dc(), sizeof small, small), 5);
  EXPECT_STREQ(small, "DejaV");
}

// A weight of 600 is reported as FW_BOLD, and the bold text comes out wider.
TEST(Text, StyleFlagsAreHonoured) {
  LOGFONTA bold = Logfont(-20), italic = Logfont(-20), lined = Logfont(-20);
  bold.lfWeight = 600;
  italic.lfItalic = 1;
  lined.lfUnderline = 1;
  lined.lfStrikeOut = 1;
  TTextDc plainDc(120, 40, Logfont(-20)), boldDc(120, 40, bold), italicDc(120, 40, italic), linedDc(120, 40, lined);
  EXPECT_EQ(boldDc.Metrics().tmWeight, FW_BOLD);
  EXPECT_GT(boldDc.Extent("Hamburg").cx, plainDc.Extent("Hamburg").cx);
  EXPECT_EQ(italicDc.Metrics().tmItalic, 1);
  EXPECT_EQ(linedDc.Metrics().tmUnderlined, 1);
  EXPECT_EQ(linedDc.Metrics().tmStruckOut, 1);
  // The underline runs under the whole text, below the baseline, and the
  // strike-out line through it: rows of ink as long as the text.
  SetBkMode(linedDc.Dc(), TRANSPARENT);
  // The reference point is the top left here, so the baseline lies at row 5 + tmAscent. The two
  // dots alone fill no whole row across the extent, so full rows can only come from the underline
  // and strike-out.
  ASSERT_TRUE(TextOutA(linedDc.Dc(), 10, 5, "..", 2));
  const SIZE extent = linedDc.Extent("..");
  const TEXTMETRICA metrics = linedDc.Metrics();
  int32_t fullRows = 0, fullRowsBelowBaseline = 0;
  for (int32_t y = 0; y < 40; ++y) {
    bool full = true;
    for (int32_t x = 10; x < 10 + extent.cx; ++x) full = full && linedDc.Pixel(x, y) != RGB(255, 255, 255);
    fullRows += full;
    fullRowsBelowBaseline += full && y >= 5 + metrics.tmAscent;
  }
  EXPECT_GE(fullRowsBelowBaseline, 1);
  EXPECT_GT(fullRows, fullRowsBelowBaseline);
}

// The reference drawing uses the default alignment, which is the top left at (60,40). Every other
// alignment must shift that same ink box: centre by -cx/2, right by -cx, baseline by -tmAscent and
// bottom by -tmHeight. For example, with cx 31, centring moves the box 15 left. The tolerance of 1
// absorbs that halving.
TEST(Text, InkMovesWithEachOfTheNineAlignments) {
  const LOGFONTA logfont = Logfont(-24);
  TTextDc reference(200, 120, logfont);
  SetBkMode(reference.Dc(), TRANSPARENT);
  ASSERT_TRUE(TextOutA(reference.Dc(), 60, 40, "Hg", 2));
  const RECT level = reference.Ink();
  const SIZE extent = reference.Extent("Hg");
  const TEXTMETRICA metrics = reference.Metrics();
  const struct {
    UINT horizontal;
    int32_t shift;
  } horizontals[] = {{TA_LEFT, 0}, {TA_CENTER, -extent.cx / 2}, {TA_RIGHT, -extent.cx}};
  const struct {
    UINT vertical;
    int32_t shift;
  } verticals[] = {{TA_TOP, 0}, {TA_BASELINE, -metrics.tmAscent}, {TA_BOTTOM, -metrics.tmHeight}};
  for (const auto& h : horizontals) {
    for (const auto& v : verticals) {
      TTextDc dc(200, 120, logfont);
      SetBkMode(dc.Dc(), TRANSPARENT);
      SetTextAlign(dc.Dc(), h.horizontal | v.vertical);
      ASSERT_TRUE(TextOutA(dc.Dc(), 60, 40, "Hg", 2));
      const RECT ink = dc.Ink();
      const std::string which = std::to_string(h.horizontal | v.vertical);
      EXPECT_NEAR(ink.left, level.left + h.shift, 1) << which;
      EXPECT_NEAR(ink.right, level.right + h.shift, 1) << which;
      EXPECT_NEAR(ink.top, level.top + v.shift, 1) << which;
      EXPECT_NEAR(ink.bottom, level.bottom + v.shift, 1) << which;
    }
  }
}

// Escapement is counted in tenths of a degree, so 900 is a quarter turn. Upward text spans the
// extent above y, and its letters lie within ascent and descent of the vertical baseline. At 1800
// the text runs left, upside down.
TEST(Text, EscapementTurnsTheBaselineCounterClockwise) {
  const int32_t x = 100, y = 100;
  TTextDc level(200, 200, Logfont(-20));
  const SIZE extent = level.Extent("Hamburg");
  const TEXTMETRICA metrics = level.Metrics();
  const auto inkTurned = [&](int32_t escapement) {
    TTextDc dc(200, 200, Logfont(-20, "DejaVu Sans", escapement));
    SetTextAlign(dc.Dc(), TA_BASELINE);
    SetBkMode(dc.Dc(), TRANSPARENT);
    EXPECT_TRUE(TextOutA(dc.Dc(), x, y, "Hamburg", 7));
    return dc.Ink();
  };
  const RECT up = inkTurned(900);
  EXPECT_NEAR(up.bottom, y, 2) << "runs up from the reference point";
  EXPECT_NEAR(up.top, y - extent.cx, 3);
  EXPECT_LE(up.right, x + metrics.tmDescent + 1) << "the letters stand left of the baseline";
  EXPECT_GE(up.left, x - metrics.tmAscent - 1);
  const RECT left = inkTurned(1800);
  EXPECT_NEAR(left.right, x, 2) << "runs left from the reference point";
  EXPECT_NEAR(left.left, x - extent.cx, 3);
  EXPECT_GE(left.top, y - metrics.tmDescent - 1) << "the letters hang below the baseline";
  EXPECT_LE(left.bottom, y + metrics.tmAscent + 1);
}

// In both modes, every pixel outside the cell, which is the extent measured from the reference
// point, keeps the ground colour. OPAQUE must replace every ground pixel in the cell with grey
// levels, mostly white. TRANSPARENT must paint no white and keep most of the cell.
TEST(Text, OpaqueWhitensTheCellTransparentKeepsWhatIsNotInk) {
  const COLORREF ground = RGB(200, 100, 50);
  for (int32_t mode : {OPAQUE, TRANSPARENT}) {
    TTextDc dc(100, 40, Logfont(-16), ground);
    SetBkMode(dc.Dc(), mode);
    ASSERT_TRUE(TextOutA(dc.Dc(), 10, 5, "mon", 3));
    const SIZE extent = dc.Extent("mon");
    int32_t kept = 0, white = 0;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        const COLORREF pixel = dc.Pixel(x, y);
        const bool inCell = x >= 10 && x < 10 + extent.cx && y >= 5 && y < 5 + extent.cy;
        if (!inCell) {
          ASSERT_EQ(pixel, ground) << "outside the cell at " << x << "," << y;
          continue;
        }
        kept += pixel == ground;
        white += pixel == RGB(255, 255, 255);
        if (mode == OPAQUE) {
          ASSERT_TRUE(GetRValue(pixel) == GetGValue(pixel) && GetGValue(pixel) == GetBValue(pixel))
              << "black ink over white at " << x << "," << y;
        }
      }
    }
    if (mode == OPAQUE) {
      EXPECT_EQ(kept, 0);
      EXPECT_GT(white, extent.cx * extent.cy / 2);
    }
    if (mode == TRANSPARENT) {
      EXPECT_EQ(white, 0);
      EXPECT_GT(kept, extent.cx * extent.cy / 2);
    }
  }
}

// Byte 0xC0 must have the width of Latin A, and the widths of 0xC0..0xFF must not all be equal.
TEST(Text, CyrillicBytesAreDrawnFromCodePage1251) {
  TTextDc dc(8, 8, Logfont(-20));
  int32_t widths[256];
  ASSERT_TRUE(GetCharWidth32A(dc.Dc(), 0, 255, widths));
  EXPECT_EQ(widths[0xC0], widths['A']) << "0xC0 is the Cyrillic A";
  std::set<int32_t> distinct(widths + 0xC0, widths + 0x100);
  EXPECT_GT(distinct.size(), 1u);
}

// A negative count, a null size, a null context, null text with a nonzero count, a null metrics
// pointer and a null LOGFONTA are each refused. Empty text with count 0 succeeds.
TEST(Text, CallsRefuseBadArguments) {
  TTextDc dc(8, 8, Logfont(-12));
  SIZE size;
  EXPECT_FALSE(GetTextExtentPoint32A(dc.Dc(), "a", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32A(dc.Dc(), "a", 1, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "a", 1, &size));
  EXPECT_FALSE(TextOutA(dc.Dc(), 0, 0, nullptr, 3));
  EXPECT_TRUE(TextOutA(dc.Dc(), 0, 0, "", 0));
  EXPECT_FALSE(GetTextMetricsA(dc.Dc(), nullptr));
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
  // Text far outside the bitmap is clipped.
  EXPECT_TRUE(TextOutA(dc.Dc(), -(1 << 30), 1 << 30, "far", 3));
  EXPECT_TRUE(TextOutA(dc.Dc(), -5, -5, "clipped", 7));
}

}  // namespace
