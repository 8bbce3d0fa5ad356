// Glyph images of large fonts: a font keeps images up to a budget and
// renders the others, at each call, only for the part that lands in the
// bitmap, so the memory a text call needs follows the bitmap's size, not
// the font's, and the pixels are those of the whole image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <velmapi/gdi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/CpuCost.h"
#include "tests/gdi/TestDc.h"

namespace {

LOGFONTA Logfont(const char* face, LONG height, LONG escapement = 0) {
  LOGFONTA logfont = {};
  logfont.lfHeight = height;
  logfont.lfEscapement = logfont.lfOrientation = escapement;
  std::strncpy(logfont.lfFaceName, face, LF_FACESIZE - 1);
  return logfont;
}

// Draws the text with a font made from the record, in black over a
// transparent background with the given alignment; the font is deleted
// again (its description stays in the fonts' cache).
bool DrawWith(TTestDc& dc, const LOGFONTA& logfont, const std::string& text, int32_t x, int32_t y,
              UINT align = TA_LEFT | TA_TOP) {
  const HFONT font = CreateFontIndirectA(&logfont);
  if (!font) return false;
  const HGDIOBJ old = SelectObject(dc.Dc(), font);
  SetBkMode(dc.Dc(), TRANSPARENT);
  SetTextColor(dc.Dc(), RGB(0, 0, 0));
  SetTextAlign(dc.Dc(), align);
  const bool drawn = TextOutA(dc.Dc(), x, y, text.data(), int32_t(text.size())) != 0;
  SelectObject(dc.Dc(), old);
  DeleteObject(font);
  return drawn;
}

std::string Bytes(const TTestDc& dc) {
  return std::string(reinterpret_cast<const char*>(dc.Row(0)), size_t(dc.Stride()) * size_t(dc.Height()));
}

// The peak resident memory of this process in KiB, from /proc.
int64_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

// Two names of one face make two fonts that draw alike: a font made fresh
// keeps the images of the first glyphs it draws, while one that has used
// up its budget on other glyphs renders each glyph for the part that lands.
// Both must give the same pixels.
struct TPlacementCase {
  LONG escapement;
  int32_t x, y;
  bool inked;  // some ink lands in the bitmap
};

TEST(GlyphMemory, APartRenderedForTheBitmapHasThePixelsOfTheWholeImage) {
  constexpr LONG kHeight = -1500;  // glyphs of about 1.5 MB each
  const TPlacementCase cases[] = {
      {0, -300, 600, true},      {0, 40, 1000, true},       {0, -1200, 700, true},
      {450, 100, 1200, true},    {900, 700, 1200, true},    {1800, 900, -500, true},
      {2700, -300, -400, true},  {3150, -700, 300, true},   {0, 1 << 30, 0, false},
      {0, -(1 << 30), -(1 << 30), false},
  };
  // Everything but the glyphs compared: more than the budget of any font.
  std::string others;
  for (int code = 0x21; code < 0x7F; ++code) {
    if (code != 'W' && code != 'g') others += char(code);
  }
  for (const TPlacementCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.escapement << " at " << c.x << ", " << c.y);
    TTestDc whole(120, 90), part(120, 90), scratch(1, 1);
    ASSERT_TRUE(DrawWith(whole, Logfont("DejaVu Sans", kHeight, c.escapement), "Wg", c.x, c.y, TA_BASELINE));
    const LOGFONTA spent = Logfont("dejavu sans", kHeight, c.escapement);
    ASSERT_TRUE(DrawWith(scratch, spent, others, 0, 0));
    ASSERT_TRUE(DrawWith(part, spent, "Wg", c.x, c.y, TA_BASELINE));
    EXPECT_EQ(Bytes(part), Bytes(whole));
    EXPECT_EQ(part.Picture().find_first_not_of(".\n") != std::string::npos, c.inked);
  }
}

// Each letter drawn where some of it lands, the pen moving back to the
// bitmap for every one, then the whole alphabet: the offsets are step times
// small multiples, so that a font of another height drawn with a step as
// much smaller lands the same parts of its glyphs.
bool DrawAlphabet(TTestDc& dc, LONG height, int32_t step) {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += c;
  for (char c = 'a'; c <= 'z'; ++c) letters += c;
  bool drawn = true;
  for (size_t i = 0; i < letters.size(); ++i) {
    drawn = drawn && DrawWith(dc, Logfont("DejaVu Sans", height), letters.substr(i, 1), -int32_t(i % 7) * step,
                              -int32_t(i % 5) * 2 * step);
  }
  return drawn && DrawWith(dc, Logfont("DejaVu Sans", height), letters, -3 * step, -3 * step);
}

// The largest font's glyphs are rendered for the part that lands: its
// memory follows the bitmap, and it costs about what a font of an eighth of
// its height costs drawn alike, where whole images would cost 64 times as
// much (and take up to 256 MiB each).
TEST(GlyphMemory, TheLargestFontDrawsInBoundedMemoryAndTime) {
  // In a child, whose peak starts from what it shares with this process.
  EXPECT_EQ(AnswerInChild({}, [] {
              const int64_t before = PeakResidentKiB();
              TTestDc dc(100, 100);
              bool drawn = true;
              const double cost = CostRatio([&] { drawn = DrawAlphabet(dc, -16384, 1000) && drawn; },
                                            [&] { drawn = DrawAlphabet(dc, -2048, 125) && drawn; });
              const int64_t grown = PeakResidentKiB() - before;
              const bool inked = Bytes(dc).find_first_not_of('\xFF') != std::string::npos;
              std::fprintf(stderr,
                           "drawn %d, peak grew by %lld KiB, %.1f times the cost of an eighth the height, inked %d\n",
                           int(drawn), static_cast<long long>(grown), cost, int(inked));
              return drawn && before > 0 && grown < 256 * 1024 && cost < 16 && inked;
            }),
            TChildAnswer::True);
}

}  // namespace
