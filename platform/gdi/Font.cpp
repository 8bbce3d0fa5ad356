#include "platform/gdi/Font.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <strings.h>

// Built with AddressSanitizer, whose leak checker runs at exit (GCC says so
// with the macro, Clang with the feature).
#if defined(__SANITIZE_ADDRESS__)
#define VELM_LEAK_CHECKED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELM_LEAK_CHECKED
#endif
#endif
#ifdef VELM_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int32_t kMaxHeight = 16384;
constexpr int32_t kDefaultEm = 12;
constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr int32_t kBoldWeight = 600;
constexpr uint8_t kRussianCharset = 204;

// Code page 1251 from 0x80 on; 0 marks the one unassigned byte (0x98).
constexpr uint16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

uint32_t Unicode(uint8_t code) {
  if (code < 0x80) return code;
  if (code >= 0xC0) return 0x0410 + (code - 0xC0);
  return kCp1251High[code - 0x80];
}

// The family of the match that equals the wanted name (case ignored), or "".
std::string MatchingFamily(FcPattern* match, const std::string& wanted) {
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(family), wanted.c_str()) == 0) {
      return reinterpret_cast<const char*>(family);
    }
  }
  return "";
}

struct TFaceFile {
  std::string path;
  int index = 0;
  std::string family;
};

struct TPatternDestroy {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
// A fontconfig pattern, destroyed on every way out, an exception included.
using TPattern = std::unique_ptr<FcPattern, TPatternDestroy>;

// Asks fontconfig for the family in the wanted weight and slant; answers the
// file only when the match carries that family name.
bool FindFace(const std::string& wanted, bool bold, bool italic, TFaceFile& face) {
  FcConfig* config = TFontSystem::Get().Config();
  const TPattern pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const TPattern match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return false;
  FcChar8* file = nullptr;
  face.family = MatchingFamily(match.get(), wanted);
  if (face.family.empty() || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return false;
  face.path = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &face.index) != FcResultMatch) face.index = 0;
  return true;
}

int32_t Round(double value) { return int32_t(std::lround(value)); }

// fontconfig keeps the elements of a pattern at an offset from the pattern
// instead of through a pointer, so a leak checker cannot follow the patterns
// of a configuration that is never destroyed: what loading it allocates is
// left out of the leak check.
FcConfig* LoadFontConfig() {
#ifdef VELM_LEAK_CHECKED
  const __lsan::ScopedDisabler unchecked;
#endif
  return FcInitLoadConfigAndFonts();
}

}  // namespace

TFontSystem& TFontSystem::Get() {
  static TFontSystem* system = new TFontSystem;
  return *system;
}

TFontSystem::TFontSystem() {
  if (FT_Init_FreeType(&FLibrary) != 0) FLibrary = nullptr;
  FConfig = LoadFontConfig();
}

std::unique_ptr<TFont> TFont::Make(const LOGFONTA& logfont) {
  if (logfont.lfHeight > kMaxHeight || logfont.lfHeight < -kMaxHeight) return nullptr;
  TFontSystem& system = TFontSystem::Get();
  if (!system.Library() || !system.Config()) return nullptr;
  const std::string wanted(logfont.lfFaceName, strnlen(logfont.lfFaceName, LF_FACESIZE));
  const bool bold = logfont.lfWeight >= kBoldWeight;
  const bool italic = logfont.lfItalic != 0;
  TFaceFile file;
  if ((wanted.empty() || !FindFace(wanted, bold, italic, file)) && !FindFace(kFallbackFamily, bold, italic, file)) {
    return nullptr;
  }
  FT_Face opened = nullptr;
  if (FT_New_Face(system.Library(), file.path.c_str(), file.index, &opened) != 0) return nullptr;
  TFacePtr face(opened);
  if (!FT_IS_SCALABLE(face) || face->ascender - face->descender <= 0) return nullptr;
  double em = kDefaultEm;
  if (logfont.lfHeight < 0) em = -logfont.lfHeight;
  if (logfont.lfHeight > 0) em = double(logfont.lfHeight) * face->units_per_EM / (face->ascender - face->descender);
  if (FT_Set_Char_Size(face.get(), 0, FT_F26Dot6(std::lround(em * 64)), 72, 72) != 0) return nullptr;
  // The face stays with the local owner until the font holds it.
  return std::unique_ptr<TFont>(new TFont(std::move(face), std::move(file.family), logfont, em));
}

TFont::TFont(TFacePtr face, std::string family, const LOGFONTA& logfont, double em)
    : FFace(std::move(face)), FFamily(std::move(family)), FUnderline(logfont.lfUnderline != 0),
      FStrikeOut(logfont.lfStrikeOut != 0) {
  const double angle = logfont.lfEscapement / 10.0 * std::numbers::pi / 180.0;
  FCos = std::cos(angle);
  FSin = std::sin(angle);
  FTurned = logfont.lfEscapement % 3600 != 0;
  FTurn = {FT_Fixed(std::lround(FCos * 65536)), FT_Fixed(std::lround(-FSin * 65536)),
           FT_Fixed(std::lround(FSin * 65536)), FT_Fixed(std::lround(FCos * 65536))};
  MeasureFace(logfont, em);
}

void TFont::MeasureFace(const LOGFONTA& logfont, double em) {
  const double scale = em / FFace->units_per_EM;
  FMetrics.tmAscent = Round(FFace->ascender * scale);
  FMetrics.tmDescent = logfont.lfHeight > 0 ? logfont.lfHeight - FMetrics.tmAscent : Round(-FFace->descender * scale);
  FMetrics.tmHeight = FMetrics.tmAscent + FMetrics.tmDescent;
  FMetrics.tmInternalLeading = FMetrics.tmHeight - Round(em);
  FMetrics.tmExternalLeading = std::max(0, Round((FFace->height - (FFace->ascender - FFace->descender)) * scale));
  FMetrics.tmAveCharWidth = Glyph('x').advance;
  FMetrics.tmMaxCharWidth = Round(FFace->max_advance_width * scale);
  FMetrics.tmWeight = logfont.lfWeight >= kBoldWeight ? FW_BOLD : FW_NORMAL;
  FMetrics.tmDigitizedAspectX = 96;
  FMetrics.tmDigitizedAspectY = 96;
  FMetrics.tmFirstChar = 0x20;
  FMetrics.tmLastChar = 0xFF;
  FMetrics.tmDefaultChar = 0x98;
  FMetrics.tmBreakChar = 0x20;
  FMetrics.tmItalic = logfont.lfItalic ? 1 : 0;
  FMetrics.tmUnderlined = logfont.lfUnderline ? 1 : 0;
  FMetrics.tmStruckOut = logfont.lfStrikeOut ? 1 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch.
  FMetrics.tmPitchAndFamily =
      TMPF_TRUETYPE | TMPF_VECTOR | (FT_IS_FIXED_WIDTH(FFace) ? 0 : TMPF_FIXED_PITCH) | FF_SWISS;
  FMetrics.tmCharSet = kRussianCharset;

  FLineThickness = std::max(1, Round(FFace->underline_thickness * scale));
  FUnderlineTop = Round(-FFace->underline_position * scale - FLineThickness / 2.0);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace.get(), FT_SFNT_OS2));
  const double strikeOut = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition * scale : FMetrics.tmAscent / 3.0;
  FStrikeOutTop = Round(-strikeOut - FLineThickness / 2.0);
}

TGlyph& TFont::Cached(uint8_t code) {
  std::unique_ptr<TGlyph>& cached = FGlyphs[code];
  if (cached) return *cached;
  cached = std::make_unique<TGlyph>();
  TGlyph& glyph = *cached;
  glyph.index = FT_Get_Char_Index(FFace.get(), Unicode(code));
  // The metrics come from the level glyph, so that a turned font measures
  // the same as a level one.
  FT_Set_Transform(FFace.get(), nullptr, nullptr);
  if (FT_Load_Glyph(FFace.get(), glyph.index, FT_LOAD_DEFAULT) != 0) return glyph;
  const FT_Glyph_Metrics& metrics = FFace->glyph->metrics;
  glyph.advance = int32_t((metrics.horiAdvance + 32) >> 6);
  const int32_t inkLeft = int32_t(metrics.horiBearingX >> 6);
  const int32_t inkRight = int32_t((metrics.horiBearingX + metrics.width + 63) >> 6);
  glyph.abc = {inkLeft, UINT(inkRight - inkLeft), glyph.advance - inkRight};
  return glyph;
}

const TGlyph& TFont::Image(uint8_t code) {
  TGlyph& glyph = Cached(code);
  if (glyph.imaged) return glyph;
  FT_Set_Transform(FFace.get(), FTurned ? &FTurn : nullptr, nullptr);
  if (FT_Load_Glyph(FFace.get(), glyph.index, FT_LOAD_DEFAULT) != 0 ||
      FT_Render_Glyph(FFace->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    glyph.imaged = true;
    return glyph;
  }
  const FT_Bitmap& bitmap = FFace->glyph->bitmap;
  const int32_t width = int32_t(bitmap.width), rows = int32_t(bitmap.rows);
  // The image is copied whole before the glyph takes it, so that a refused
  // allocation leaves no glyph whose size promises more than its coverage.
  std::vector<uint8_t> coverage(size_t(width) * rows);
  for (int32_t row = 0; row < rows; ++row) {
    std::memcpy(coverage.data() + size_t(row) * width, bitmap.buffer + int64_t(row) * bitmap.pitch, size_t(width));
  }
  glyph.left = FFace->glyph->bitmap_left;
  glyph.top = FFace->glyph->bitmap_top;
  glyph.width = width;
  glyph.rows = rows;
  glyph.coverage = std::move(coverage);
  glyph.imaged = true;
  return glyph;
}

int64_t TFont::Extent(const char* text, int32_t length) {
  int64_t extent = 0;
  for (int32_t i = 0; i < length; ++i) extent += Glyph(uint8_t(text[i])).advance;
  return extent;
}

void TFont::FillTurned(TPixels& pixels, double originX, double originY, double u0, double u1, double v0, double v1,
                       TPixel colour) const {
  // A point (u, v) of the text's frame lies at origin + u (cos, -sin) + v (sin, cos).
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (double u : {u0, u1}) {
    for (double v : {v0, v1}) {
      const double x = originX + u * FCos + v * FSin, y = originY - u * FSin + v * FCos;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  const int64_t firstX = std::max<int64_t>(0, int64_t(std::floor(left)));
  const int64_t endX = std::min<int64_t>(pixels.Width(), int64_t(std::ceil(right)) + 1);
  const int64_t firstY = std::max<int64_t>(0, int64_t(std::floor(top)));
  const int64_t endY = std::min<int64_t>(pixels.Height(), int64_t(std::ceil(bottom)) + 1);
  for (int64_t y = firstY; y < endY; ++y) {
    for (int64_t x = firstX; x < endX; ++x) {
      const double dx = x + 0.5 - originX, dy = y + 0.5 - originY;
      const double u = dx * FCos - dy * FSin, v = dx * FSin + dy * FCos;
      if (u >= u0 && u < u1 && v >= v0 && v < v1) pixels.FillSpan(y, x, x + 1, colour);
    }
  }
}

namespace {

// Blends one glyph image over the pixels, its top-left pixel at (x, y).
void BlendGlyph(TPixels& pixels, const TGlyph& glyph, int64_t x, int64_t y, TPixel colour) {
  const int64_t firstRow = std::max<int64_t>(0, -y);
  const int64_t endRow = std::min<int64_t>(glyph.rows, pixels.Height() - y);
  const int64_t firstColumn = std::max<int64_t>(0, -x);
  const int64_t endColumn = std::min<int64_t>(glyph.width, pixels.Width() - x);
  const uint8_t ink[3] = {colour.blue, colour.green, colour.red};
  for (int64_t row = firstRow; row < endRow; ++row) {
    const uint8_t* coverage = glyph.coverage.data() + row * glyph.width;
    uint8_t* pixel = pixels.Row(y + row) + 3 * (x + firstColumn);
    for (int64_t column = firstColumn; column < endColumn; ++column, pixel += 3) {
      const int32_t alpha = coverage[column];
      if (alpha == 0) continue;
      for (int channel = 0; channel < 3; ++channel) {
        pixel[channel] = uint8_t(pixel[channel] + ((ink[channel] - pixel[channel]) * alpha + 127) / 255);
      }
    }
  }
}

}  // namespace

void TFont::Draw(TPixels& pixels, const char* text, int32_t length, const TTextPlacement& placement) {
  for (int32_t i = 0; i < length; ++i) Image(uint8_t(text[i]));
  const double extent = double(Extent(text, length));
  double u0 = 0;
  if ((placement.align & TA_CENTER) == TA_CENTER) {
    u0 = -std::floor(extent / 2);
  } else if (placement.align & TA_RIGHT) {
    u0 = -extent;
  }
  double baseline = FMetrics.tmAscent;
  if ((placement.align & TA_BASELINE) == TA_BASELINE) {
    baseline = 0;
  } else if (placement.align & TA_BOTTOM) {
    baseline = -FMetrics.tmDescent;
  }
  // The start of the baseline.
  const double originX = placement.x + u0 * FCos + baseline * FSin;
  const double originY = placement.y - u0 * FSin + baseline * FCos;
  if (placement.opaque) {
    FillTurned(pixels, originX, originY, 0, extent, -FMetrics.tmAscent, FMetrics.tmDescent, placement.background);
  }
  int64_t pen = 0;
  for (int32_t i = 0; i < length; ++i) {
    const TGlyph& glyph = Image(uint8_t(text[i]));
    const int64_t x = std::llround(originX + double(pen) * FCos);
    const int64_t y = std::llround(originY - double(pen) * FSin);
    BlendGlyph(pixels, glyph, x + glyph.left, y - glyph.top, placement.colour);
    pen += glyph.advance;
  }
  if (FUnderline) {
    FillTurned(pixels, originX, originY, 0, extent, FUnderlineTop, FUnderlineTop + FLineThickness, placement.colour);
  }
  if (FStrikeOut) {
    FillTurned(pixels, originX, originY, 0, extent, FStrikeOutTop, FStrikeOutTop + FLineThickness, placement.colour);
  }
}
