#include "platform/gdi/Font.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <optional>
#include <tuple>
#include <type_traits>

#include "platform/gdi/RecentCache.h"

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
// What the caches keep: the recent faces and fonts. A font keeps glyph
// images up to its budget; 16 fonts of 8 MiB bound what fonts no handle
// holds keep.
constexpr size_t kKeptFaces = 16;
constexpr size_t kKeptFonts = 16;
constexpr int64_t kKeptImageBytes = int64_t(8) << 20;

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

int32_t Round(double value) { return int32_t(std::lround(value)); }

// FreeType's error, but std::bad_alloc where its memory ran out: a glyph or
// face that cannot be had for want of memory is a failure of the call, not
// a glyph without ink kept for good.
FT_Error Checked(FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  return error;
}

char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string LowerCase(std::string text) {
  for (char& c : text) c = LowerCase(c);
  return text;
}

// Destroys a fontconfig object on every way out, an exception included.
template <class T, void (*Destroy)(T*)>
struct TFcDestroy {
  void operator()(T* object) const { Destroy(object); }
};
template <class T, void (*Destroy)(T*)>
using TFcOwner = std::unique_ptr<T, TFcDestroy<T, Destroy>>;

int IntegerOf(FcPattern* pattern, const char* object, int otherwise) {
  int value = otherwise;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : otherwise;
}

// The listed font's face, when it is one of a fixed style (not a variable
// font's whole range) in a file.
bool ListedFaceOf(FcPattern* font, TListedFace& face) {
  FcBool variable = FcFalse;
  FcChar8* file = nullptr;
  if (FcPatternGetBool(font, FC_VARIABLE, 0, &variable) == FcResultMatch && variable) return false;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
  face.file.path = reinterpret_cast<const char*>(file);
  face.file.index = IntegerOf(font, FC_INDEX, 0);
  face.weight = IntegerOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
  face.slant = IntegerOf(font, FC_SLANT, FC_SLANT_ROMAN);
  face.width = IntegerOf(font, FC_WIDTH, FC_WIDTH_NORMAL);
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    face.families.emplace_back(reinterpret_cast<const char*>(family));
  }
  return !face.families.empty();
}

// The scalable faces of the configuration fontconfig loads. fontconfig keeps
// the elements of a pattern at an offset from the pattern instead of through
// a pointer, so a leak checker cannot follow the patterns it caches for the
// process: what loading allocates is left out of the leak check.
std::vector<TListedFace> ListFaces() {
#ifdef VELM_LEAK_CHECKED
  const __lsan::ScopedDisabler unchecked;
#endif
  const TFcOwner<FcConfig, FcConfigDestroy> config(FcInitLoadConfigAndFonts());
  const TFcOwner<FcPattern, FcPatternDestroy> pattern(FcPatternCreate());
  const TFcOwner<FcObjectSet, FcObjectSetDestroy> objects(
      FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX, FC_VARIABLE, nullptr));
  if (!config || !pattern || !objects || !FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue)) {
    throw std::bad_alloc();
  }
  const TFcOwner<FcFontSet, FcFontSetDestroy> fonts(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!fonts) throw std::bad_alloc();
  std::vector<TListedFace> faces;
  for (int i = 0; i < fonts->nfont; ++i) {
    TListedFace face;
    if (ListedFaceOf(fonts->fonts[i], face)) faces.push_back(std::move(face));
  }
  return faces;
}

}  // namespace

TFontSystem& TFontSystem::Get() {
  static TFontSystem* system = new TFontSystem;
  return *system;
}

TFontSystem::TFontSystem() : FFaces(ListFaces()) {
  for (size_t i = 0; i < FFaces.size(); ++i) {
    for (const std::string& family : FFaces[i].families) FFamilies.emplace_back(LowerCase(family), i);
  }
  std::sort(FFamilies.begin(), FFamilies.end());
  if (FT_Init_FreeType(&FLibrary) != 0) throw std::bad_alloc();
}

bool TFontSystem::FindFace(const std::string& wanted, bool bold, bool italic, TFaceFile& face) const {
  // What fontconfig weighs after the family, in its order: the distance of
  // the slant, of the weight, of the width from the normal one.
  const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const int slant = italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
  const auto distances = [&](const TListedFace& listed) {
    return std::tuple(std::abs(listed.slant - slant), std::abs(listed.weight - weight),
                      std::abs(listed.width - FC_WIDTH_NORMAL));
  };
  const std::string key = LowerCase(wanted);
  auto at = std::lower_bound(FFamilies.begin(), FFamilies.end(), std::pair(key, size_t(0)));
  const TListedFace* best = nullptr;
  std::string family;
  for (; at != FFamilies.end() && at->first == key; ++at) {
    const TListedFace& listed = FFaces[at->second];
    if (best && distances(listed) >= distances(*best)) continue;
    best = &listed;
    for (const std::string& name : listed.families) {
      if (LowerCase(name) == key) family = name;
    }
  }
  if (!best) return false;
  face = best->file;
  face.family = std::move(family);
  return true;
}

namespace {

// A face file opened at the em that a height asks of it.
struct TFaceKey {
  std::string path;
  int index;
  LONG height;
  auto operator<=>(const TFaceKey&) const = default;
};
struct TSizedFace {
  TSharedFace face;
  double em;
};

// Closes a FreeType face.
struct TFaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Opens the file's face at the height's em; false when it cannot be.
bool OpenFace(const TFaceFile& file, LONG height, TSizedFace& sized) {
  FT_Face opened = nullptr;
  if (Checked(FT_New_Face(TFontSystem::Get().Library(), file.path.c_str(), file.index, &opened)) != 0) return false;
  TSharedFace face(opened, TFaceDone());
  if (!FT_IS_SCALABLE(face) || face->ascender - face->descender <= 0) return false;
  double em = kDefaultEm;
  if (height < 0) em = -height;
  if (height > 0) em = double(height) * face->units_per_EM / (face->ascender - face->descender);
  if (Checked(FT_Set_Char_Size(face.get(), 0, FT_F26Dot6(std::lround(em * 64)), 72, 72)) != 0) return false;
  sized = {std::move(face), em};
  return true;
}

// All of a LOGFONTA that a font is made from.
struct TFontKey {
  std::string face;
  LONG height, escapement;
  bool bold, italic, underline, strikeOut;
  auto operator<=>(const TFontKey&) const = default;
};

}  // namespace

std::shared_ptr<TFont> TFont::Make(const LOGFONTA& logfont) { return MakeFont(logfont, true); }

std::shared_ptr<TFont> TFont::MakeAlone(const LOGFONTA& logfont) { return MakeFont(logfont, false); }

std::shared_ptr<TFont> TFont::MakeFont(const LOGFONTA& logfont, bool shared) {
  if (logfont.lfHeight > kMaxHeight || logfont.lfHeight < -kMaxHeight) return nullptr;
  const TFontSystem& system = TFontSystem::Get();
  const std::string wanted(logfont.lfFaceName, strnlen(logfont.lfFaceName, LF_FACESIZE));
  const bool bold = logfont.lfWeight >= kBoldWeight;
  const bool italic = logfont.lfItalic != 0;
  static auto* fonts = new TRecentCache<TFontKey, std::shared_ptr<TFont>>(kKeptFonts);
  const TFontKey key{wanted, logfont.lfHeight, logfont.lfEscapement, bold, italic, logfont.lfUnderline != 0,
                     logfont.lfStrikeOut != 0};
  if (const std::shared_ptr<TFont>* kept = shared ? fonts->Find(key) : nullptr) return *kept;

  TFaceFile file;
  if ((wanted.empty() || !system.FindFace(wanted, bold, italic, file)) &&
      !system.FindFace(kFallbackFamily, bold, italic, file)) {
    return nullptr;
  }
  static auto* faces = new TRecentCache<TFaceKey, TSizedFace>(kKeptFaces);
  const TFaceKey faceKey{file.path, file.index, logfont.lfHeight};
  const TSizedFace* keptFace = shared ? faces->Find(faceKey) : nullptr;
  const bool opened = !keptFace;
  TSizedFace sized;
  if (keptFace) {
    sized = *keptFace;
  } else if (!OpenFace(file, logfont.lfHeight, sized)) {
    return nullptr;
  }
  std::shared_ptr<TFont> font(new TFont(sized.face, std::move(file.family), logfont, sized.em));
  if (!shared) return font;
  // A call that fails leaves no face open that it opened.
  if (opened) faces->Add(faceKey, sized);
  try {
    return fonts->Add(key, std::move(font));
  } catch (...) {
    if (opened) faces->Erase(faceKey);
    throw;
  }
}

TFont::TFont(TSharedFace face, std::string family, const LOGFONTA& logfont, double em)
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
  // The glyph is cached only once it is whole.
  auto glyph = std::make_unique<TGlyph>();
  glyph->index = FT_Get_Char_Index(FFace.get(), Unicode(code));
  // The metrics come from the level glyph, so that a turned font measures
  // the same as a level one.
  FT_Set_Transform(FFace.get(), nullptr, nullptr);
  if (Checked(FT_Load_Glyph(FFace.get(), glyph->index, FT_LOAD_DEFAULT)) == 0) {
    const FT_Glyph_Metrics& metrics = FFace->glyph->metrics;
    glyph->advance = int32_t((metrics.horiAdvance + 32) >> 6);
    const int32_t inkLeft = int32_t(metrics.horiBearingX >> 6);
    const int32_t inkRight = int32_t((metrics.horiBearingX + metrics.width + 63) >> 6);
    glyph->abc = {inkLeft, UINT(inkRight - inkLeft), glyph->advance - inkRight};
  }
  cached = std::move(glyph);
  return *cached;
}

bool TFont::LoadTurned(const TGlyph& glyph) {
  FT_Set_Transform(FFace.get(), FTurned ? &FTurn : nullptr, nullptr);
  return Checked(FT_Load_Glyph(FFace.get(), glyph.index, FT_LOAD_NO_BITMAP)) == 0 &&
         FFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

namespace {

// The whole pixels that an outline's control points reach: all its ink.
struct TPixelBox {
  int64_t left, bottom, right, top;
};
TPixelBox PixelBoxOf(const FT_Outline& outline) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  return {int64_t(box.xMin) >> 6, int64_t(box.yMin) >> 6, (int64_t(box.xMax) + 63) >> 6,
          (int64_t(box.yMax) + 63) >> 6};
}

// A copy of an outline with every on-curve point written out. Between two
// conic control points FreeType's decomposition takes the on-curve point
// at their midpoint, halved toward zero: moved by whole pixels so that some
// points lie left of or below the target's origin, a midpoint there rounds
// the other way than it does with the outline wholly inside its target,
// and the curve and the coverage near it change. Here a midpoint is halved
// downward, as FreeType halves it for a glyph rendered whole (all of whose
// points lie in its target), and stays the same point wherever the outline
// is moved by whole pixels.
class TExplicitOutline {
 public:
  explicit TExplicitOutline(const FT_Outline& outline) {
    const auto conic = [&](int64_t i) { return FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_CONIC; };
    int64_t start = 0;
    for (int64_t contour = 0; contour < outline.n_contours; ++contour) {
      const int64_t end = outline.contours[contour];
      for (int64_t i = start; i <= end; ++i) {
        const int64_t next = i == end ? start : i + 1;
        FPoints.push_back(outline.points[i]);
        FTags.push_back(outline.tags[i]);
        if (conic(i) && conic(next)) {
          const FT_Vector& a = outline.points[i];
          const FT_Vector& b = outline.points[next];
          FPoints.push_back({(a.x + b.x) >> 1, (a.y + b.y) >> 1});
          FTags.push_back(FT_CURVE_TAG_ON);
        }
      }
      FContours.push_back(TContour(FPoints.size() - 1));
      start = end + 1;
    }
    FOutline.n_contours = outline.n_contours;
    FOutline.n_points = TCount(FPoints.size());
    FOutline.points = FPoints.data();
    FOutline.tags = FTags.data();
    FOutline.contours = FContours.data();
    FOutline.flags = outline.flags;
  }
  TExplicitOutline(const TExplicitOutline&) = delete;
  TExplicitOutline& operator=(const TExplicitOutline&) = delete;
  // False when the points outnumber what an outline can count.
  bool Valid() const { return FPoints.size() <= size_t(std::numeric_limits<TCount>::max()); }
  FT_Outline& Outline() { return FOutline; }

 private:
  using TCount = decltype(FT_Outline::n_points);
  using TContour = std::remove_pointer_t<decltype(FT_Outline::contours)>;
  std::vector<FT_Vector> FPoints;
  std::vector<std::remove_pointer_t<decltype(FT_Outline::tags)>> FTags;
  std::vector<TContour> FContours;
  FT_Outline FOutline = {};
};

// The coverage of the box (glyph pixels, y up from the baseline) of the
// loaded glyph's outline; none when the outline cannot be rendered. The
// rasteriser finds each cell's area and cover from where the outline's
// pieces cross that cell, which a move by whole pixels keeps, and curves are
// cut into the same lines wherever they lie; a row's coverage sums the
// cells of that row from the left, and what lies left of the target comes
// in as the cover carried into its first column. So every box rendered
// from the same points holds the very coverage that the glyph's whole box
// holds there. Outlines marked as having overlapping contours are rendered
// as the others are, without the oversampling FreeType gives them when it
// renders a glyph whole, which would not cut into parts.
std::optional<TGlyphImage> RenderBox(const FT_Outline& loaded, const TPixelBox& box) {
  TExplicitOutline explicitOutline(loaded);
  if (!explicitOutline.Valid()) return std::nullopt;
  TGlyphImage image{int32_t(box.left), int32_t(box.top), int32_t(box.right - box.left),
                    int32_t(box.top - box.bottom), {}};
  image.coverage.assign(size_t(image.width) * size_t(image.rows), 0);
  if (image.coverage.empty()) return image;
  FT_Outline& outline = explicitOutline.Outline();
  FT_Outline_Translate(&outline, FT_Pos(-box.left * 64), FT_Pos(-box.bottom * 64));
  FT_Bitmap target = {};
  target.rows = unsigned(image.rows);
  target.width = unsigned(image.width);
  target.pitch = image.width;
  target.buffer = image.coverage.data();
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  target.num_grays = 256;
  FT_Raster_Params params = {};
  params.target = &target;
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA;
  if (Checked(FT_Outline_Render(TFontSystem::Get().Library(), &outline, &params)) != 0) return std::nullopt;
  return image;
}

}  // namespace

const TGlyph& TFont::Image(uint8_t code) {
  TGlyph& glyph = Cached(code);
  if (glyph.imaged) return glyph;
  if (!LoadTurned(glyph)) {
    glyph.imaged = true;
    return glyph;
  }
  const TPixelBox box = PixelBoxOf(FFace->glyph->outline);
  // An image beyond what the font may still keep is rendered at each call,
  // for the part that lands: a 16384-pixel glyph alone would take 256 MiB.
  if ((box.right - box.left) * (box.top - box.bottom) > kKeptImageBytes - FKeptBytes) {
    glyph.image = {int32_t(box.left), int32_t(box.top), int32_t(box.right - box.left), int32_t(box.top - box.bottom),
                   {}};
    glyph.imaged = true;
    return glyph;
  }
  // The image is rendered whole before the glyph takes it, so that a
  // refused allocation leaves no glyph whose size promises more than its
  // coverage.
  std::optional<TGlyphImage> image = RenderBox(FFace->glyph->outline, box);
  glyph.imaged = true;
  if (!image) return glyph;
  FKeptBytes += int64_t(image->coverage.size());
  glyph.image = std::move(*image);
  glyph.kept = true;
  return glyph;
}

TGlyphImage TFont::Part(const TGlyph& glyph, int64_t x, int64_t y, const TPixels& pixels) {
  // The image's pixel (column, row counted up from the baseline) lands on
  // the bitmap's pixel (x + column, y - row - 1).
  const TGlyphImage& whole = glyph.image;
  const TPixelBox box{std::max<int64_t>(whole.left, -x),
                      std::max<int64_t>(int64_t(whole.top) - whole.rows, y - pixels.Height()),
                      std::min<int64_t>(int64_t(whole.left) + whole.width, pixels.Width() - x),
                      std::min<int64_t>(whole.top, y)};
  if (box.left >= box.right || box.bottom >= box.top || !LoadTurned(glyph)) return {};
  return RenderBox(FFace->glyph->outline, box).value_or(TGlyphImage());
}

int64_t TFont::Extent(const char* text, int32_t length) {
  int64_t extent = 0;
  for (int32_t i = 0; i < length; ++i) extent += Glyph(uint8_t(text[i])).advance;
  return extent;
}

void TFont::FillTurned(TPixels& pixels, const TTextStart& start, double u0, double u1, double v0, double v1,
                       TPixel colour) const {
  // A point (u, v) of the text's frame lies at start + u (cos, -sin) + v (sin, cos).
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (double u : {u0, u1}) {
    for (double v : {v0, v1}) {
      const double x = start.offsetX + u * FCos + v * FSin, y = start.offsetY - u * FSin + v * FCos;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  const int64_t firstX = std::max<int64_t>(0, start.x + int64_t(std::floor(left)));
  const int64_t endX = std::min<int64_t>(pixels.Width(), start.x + int64_t(std::ceil(right)) + 1);
  const int64_t firstY = std::max<int64_t>(0, start.y + int64_t(std::floor(top)));
  const int64_t endY = std::min<int64_t>(pixels.Height(), start.y + int64_t(std::ceil(bottom)) + 1);
  for (int64_t y = firstY; y < endY; ++y) {
    for (int64_t x = firstX; x < endX; ++x) {
      const double dx = double(x - start.x) + 0.5 - start.offsetX, dy = double(y - start.y) + 0.5 - start.offsetY;
      const double u = dx * FCos - dy * FSin, v = dx * FSin + dy * FCos;
      if (u >= u0 && u < u1 && v >= v0 && v < v1) pixels.FillSpan(y, x, x + 1, colour);
    }
  }
}

namespace {

// Blends one glyph image over the pixels, its top-left pixel at (x, y).
void BlendGlyph(TPixels& pixels, const TGlyphImage& glyph, int64_t x, int64_t y, TPixel colour) {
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
      // The blend rounded to the nearest level, which full coverage makes
      // the ink itself whether it is darker or lighter than the paper.
      for (int channel = 0; channel < 3; ++channel) {
        pixel[channel] = uint8_t((pixel[channel] * (255 - alpha) + ink[channel] * alpha + 127) / 255);
      }
    }
  }
}

}  // namespace

void TFont::Draw(TPixels& pixels, const char* text, int32_t length, const TTextPlacement& placement) {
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
  // The start of the baseline. Pen positions are rounded as offsets from
  // the reference point and then moved by it, so that the same text drawn
  // at another point, or into another tile of a larger picture, is the same
  // pixels moved: rounding the sum would break ties (sin 30 degrees is just
  // below a half in doubles) by the reference point's size and sign.
  const TTextStart start{placement.x, placement.y, u0 * FCos + baseline * FSin, -u0 * FSin + baseline * FCos};
  // Every image is had before the first pixel changes, so that a failure
  // leaves the pixels as they were: the kept ones, and of the others the
  // parts that land.
  struct TPlaced {
    const TGlyph* glyph;
    int64_t x, y;  // the pen position
    size_t part;   // in parts, for a glyph whose image is not kept
  };
  std::vector<TPlaced> placed(static_cast<size_t>(length));
  std::vector<TGlyphImage> parts;
  int64_t pen = 0;
  for (int32_t i = 0; i < length; ++i) {
    TPlaced& at = placed[size_t(i)];
    at.glyph = &Image(uint8_t(text[i]));
    at.x = start.x + std::llround(start.offsetX + double(pen) * FCos);
    at.y = start.y + std::llround(start.offsetY - double(pen) * FSin);
    if (!at.glyph->kept) {
      at.part = parts.size();
      parts.push_back(Part(*at.glyph, at.x, at.y, pixels));
    }
    pen += at.glyph->advance;
  }
  if (placement.opaque) {
    FillTurned(pixels, start, 0, extent, -FMetrics.tmAscent, FMetrics.tmDescent, placement.background);
  }
  for (const TPlaced& at : placed) {
    const TGlyphImage& image = at.glyph->kept ? at.glyph->image : parts[at.part];
    BlendGlyph(pixels, image, at.x + image.left, at.y - image.top, placement.colour);
  }
  if (FUnderline) {
    FillTurned(pixels, start, 0, extent, FUnderlineTop, FUnderlineTop + FLineThickness, placement.colour);
  }
  if (FStrikeOut) {
    FillTurned(pixels, start, 0, extent, FStrikeOutTop, FStrikeOutTop + FLineThickness, placement.colour);
  }
}
