// A glyph drawn in parts: a font that has spent its image budget renders a
// glyph, at each call, for the part of it that lands in the bitmap. Drawn
// row by row, column by column or tile by tile, every pixel holds the
// coverage that FreeType gives the glyph rendered whole, as does the image
// a fresh font keeps.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

constexpr const char* kFamily = "DejaVu Sans";

// The file fontconfig matches for the family, with a configuration of its
// own that it destroys again.
std::string MatchedFile(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  std::string path;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcConfigDestroy(config);
  return path;
}

// A glyph's coverage as FreeType renders it whole, its top-left pixel from
// the pen position (y up).
struct TWhole {
  int32_t left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;
  int32_t At(int64_t column, int64_t row) const {
    if (column < 0 || column >= width || row < 0 || row >= rows) return 0;
    return coverage[size_t(row * width + column)];
  }
};

// FreeType's own glyph of the character in the family at an em of that
// many pixels, turned by the escapement (tenths of a degree) as a font
// turns its glyphs.
class TFreeTypeGlyph {
 public:
  TFreeTypeGlyph(char code, int32_t em, int32_t escapement) {
    if (FT_Init_FreeType(&FLibrary) != 0) return;
    const std::string file = MatchedFile(kFamily);
    if (FT_New_Face(FLibrary, file.c_str(), 0, &FFace) != 0 || FT_Set_Char_Size(FFace, 0, em * 64, 72, 72) != 0) return;
    const double angle = escapement / 10.0 * std::numbers::pi / 180.0;
    const FT_Fixed c = std::lround(std::cos(angle) * 65536), s = std::lround(std::sin(angle) * 65536);
    FT_Matrix turn = {c, -s, s, c};
    FT_Set_Transform(FFace, &turn, nullptr);
    FLoaded = FT_Load_Char(FFace, FT_ULong(code), FT_LOAD_NO_BITMAP) == 0;
  }
  TFreeTypeGlyph(const TFreeTypeGlyph&) = delete;
  TFreeTypeGlyph& operator=(const TFreeTypeGlyph&) = delete;
  ~TFreeTypeGlyph() {
    if (FFace) FT_Done_Face(FFace);
    if (FLibrary) FT_Done_FreeType(FLibrary);
  }

  // The image rendered whole; empty when it cannot be.
  TWhole Whole() const {
    TWhole whole;
    if (!FLoaded || FT_Render_Glyph(FFace->glyph, FT_RENDER_MODE_NORMAL) != 0) return whole;
    const FT_Bitmap& bitmap = FFace->glyph->bitmap;
    whole = {FFace->glyph->bitmap_left, FFace->glyph->bitmap_top, int32_t(bitmap.width), int32_t(bitmap.rows), {}};
    for (int32_t row = 0; row < whole.rows; ++row) {
      const uint8_t* line = bitmap.buffer + int64_t(row) * bitmap.pitch;
      whole.coverage.insert(whole.coverage.end(), line, line + whole.width);
    }
    return whole;
  }
  // An on-curve point that the outline leaves out, between two conic
  // control points whose sums of coordinates are odd: the halving rounds
  // it. False when the outline has none.
  bool OddMidpoint(FT_Vector& midpoint) const {
    if (!FLoaded) return false;
    const FT_Outline& outline = FFace->glyph->outline;
    const auto conic = [&](int32_t i) { return FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_CONIC; };
    int32_t start = 0;
    for (int32_t contour = 0; contour < outline.n_contours; start = outline.contours[contour++] + 1) {
      for (int32_t i = start; i < outline.contours[contour]; ++i) {
        const FT_Vector a = outline.points[i], b = outline.points[i + 1];
        if (conic(i) && conic(i + 1) && (a.x + b.x) % 2 != 0 && (a.y + b.y) % 2 != 0) {
          midpoint = {(a.x + b.x) / 2, (a.y + b.y) / 2};
          return true;
        }
      }
    }
    return false;
  }

 private:
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
  bool FLoaded = false;
};

// A font of the family drawn in white over black, so that each channel of
// a pixel is the coverage the font gave it.
class TWhiteFont {
 public:
  TWhiteFont(const char* face, int32_t em, int32_t escapement) {
    LOGFONTA logfont = {};
    logfont.lfHeight = -em;
    logfont.lfEscapement = logfont.lfOrientation = escapement;
    std::strncpy(logfont.lfFaceName, face, LF_FACESIZE - 1);
    FFont = CreateFontIndirectA(&logfont);
  }
  TWhiteFont(const TWhiteFont&) = delete;
  TWhiteFont& operator=(const TWhiteFont&) = delete;
  ~TWhiteFont() { DeleteObject(FFont); }
  bool Made() const { return FFont != nullptr; }
  // The text with its pen at (x, y) on the baseline.
  bool Draw(TTestDc& dc, const std::string& text, int32_t x, int32_t y) const {
    const HGDIOBJ old = SelectObject(dc.Dc(), FFont);
    SetBkMode(dc.Dc(), TRANSPARENT);
    SetTextColor(dc.Dc(), RGB(255, 255, 255));
    SetTextAlign(dc.Dc(), TA_LEFT | TA_BASELINE);
    const bool drawn = TextOutA(dc.Dc(), x, y, text.data(), int32_t(text.size())) != 0;
    SelectObject(dc.Dc(), old);
    return drawn;
  }

 private:
  HFONT FFont = nullptr;
};

// Draws the character into a black bitmap of the size so that the whole
// image's pixel (column, row) lands on (column - dx, row - dy), and counts
// the channels that differ from the whole image's coverage there.
int64_t DifferingChannels(const TWhiteFont& font, const TWhole& whole, char code, int32_t width, int32_t height,
                          int32_t dx, int32_t dy) {
  TTestDc dc(width, height, RGB(0, 0, 0));
  if (!font.Draw(dc, std::string(1, code), -whole.left - dx, whole.top - dy)) return -1;
  int64_t differing = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = dc.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t coverage = whole.At(int64_t(x) + dx, int64_t(y) + dy);
      for (int channel = 0; channel < 3; ++channel) differing += *pixel++ != coverage;
    }
  }
  return differing;
}

struct TGlyphCase {
  char code;
  int32_t em, escapement;
  int32_t rowWidth;  // of the bitmap a row is drawn into, at least the image's and 200 more
};
void PrintTo(const TGlyphCase& c, std::ostream* out) {
  *out << "'" << c.code << "' at em " << c.em << ", escapement " << c.escapement;
}

class GlyphParts : public ::testing::TestWithParam<TGlyphCase> {
 protected:
  void SetUp() override {
    const TGlyphCase& c = GetParam();
    FWhole = TFreeTypeGlyph(c.code, c.em, c.escapement).Whole();
    ASSERT_GT(FWhole.width, 0);
    ASSERT_GT(FWhole.rows, 0);
    // Another name of the face makes another font, which spends its budget
    // on the other characters first and then renders this one in parts.
    FSpent = std::make_unique<TWhiteFont>("dejavu sans", c.em, c.escapement);
    ASSERT_TRUE(FSpent->Made());
    std::string others;
    for (int code = 0x21; code < 0x7F; ++code) {
      if (code != c.code) others += char(code);
    }
    TTestDc scratch(1, 1);
    ASSERT_TRUE(FSpent->Draw(scratch, others, 0, 0));
  }
  TWhole FWhole;
  std::unique_ptr<TWhiteFont> FSpent;
};

TEST_P(GlyphParts, AFreshFontKeepsTheWholeImage) {
  const TGlyphCase& c = GetParam();
  const TWhiteFont fresh(kFamily, c.em, c.escapement);
  ASSERT_TRUE(fresh.Made());
  EXPECT_EQ(DifferingChannels(fresh, FWhole, c.code, FWhole.width + 6, FWhole.rows + 6, -3, -3), 0);
}

TEST_P(GlyphParts, RowByRowIsTheWholeImage) {
  const int32_t width = std::max(GetParam().rowWidth, FWhole.width + 200);
  int64_t differing = 0;
  for (int32_t row = 0; row < FWhole.rows; ++row) {
    differing += DifferingChannels(*FSpent, FWhole, GetParam().code, width, 1, -100, row);
  }
  EXPECT_EQ(differing, 0);
}

TEST_P(GlyphParts, ColumnByColumnIsTheWholeImage) {
  int64_t differing = 0;
  for (int32_t column = 0; column < FWhole.width; ++column) {
    differing += DifferingChannels(*FSpent, FWhole, GetParam().code, 1, FWhole.rows, column, 0);
  }
  EXPECT_EQ(differing, 0);
}

TEST_P(GlyphParts, TilesAreTheWholeImage) {
  // Tiles of odd sizes from odd offsets, so that their edges cut the glyph
  // everywhere, and a tile larger than the glyph around it.
  int64_t differing = 0;
  for (int32_t y = -13; y < FWhole.rows; y += 61) {
    for (int32_t x = -29; x < FWhole.width; x += 97) {
      differing += DifferingChannels(*FSpent, FWhole, GetParam().code, 97, 61, x, y);
    }
  }
  differing += DifferingChannels(*FSpent, FWhole, GetParam().code, FWhole.width + 40, FWhole.rows + 2, -20, -1);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphParts,
                         ::testing::Values(TGlyphCase{'@', 2000, 450, 10000}, TGlyphCase{'g', 1500, 0, 0},
                                           TGlyphCase{'&', 1800, 1234, 0}, TGlyphCase{'S', 2200, 2700, 0}));

// At the largest em no image is kept, and a glyph of some 14,000 pixels a
// side is rendered only where it lands: a tile of it around a midpoint
// that the halving rounds is the same drawn whole, row by row and column
// by column.
TEST(GlyphParts, TheLargestGlyphIsTheSameCutAnyWay) {
  constexpr int32_t kEm = 16384, kEscapement = 450, kWidth = 300, kHeight = 200;
  FT_Vector midpoint = {};
  ASSERT_TRUE(TFreeTypeGlyph('@', kEm, kEscapement).OddMidpoint(midpoint));
  const int32_t kPenX = kWidth / 2 - int32_t(midpoint.x >> 6), kPenY = kHeight / 2 + int32_t(midpoint.y >> 6);
  const TWhiteFont font(kFamily, kEm, kEscapement);
  ASSERT_TRUE(font.Made());
  TTestDc tile(kWidth, kHeight, RGB(0, 0, 0));
  ASSERT_TRUE(font.Draw(tile, "@", kPenX, kPenY));
  int64_t partly = 0, differing = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    TTestDc row(kWidth, 1, RGB(0, 0, 0));
    ASSERT_TRUE(font.Draw(row, "@", kPenX, kPenY - y));
    for (int32_t x = 0; x < 3 * kWidth; ++x) {
      differing += row.Row(0)[x] != tile.Row(y)[x];
      partly += tile.Row(y)[x] > 0 && tile.Row(y)[x] < 255;
    }
  }
  for (int32_t x = 0; x < kWidth; ++x) {
    TTestDc column(1, kHeight, RGB(0, 0, 0));
    ASSERT_TRUE(font.Draw(column, "@", kPenX - x, kPenY));
    for (int32_t y = 0; y < kHeight; ++y) differing += column.Pixel(0, y) != tile.Pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(partly, kWidth);
}

}  // namespace
