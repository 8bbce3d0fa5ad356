// The drawing library on 1024 x 1024 bitmaps, each beside a plain baseline
// timed in the same run: BitBlt (SRCCOPY, SRCINVERT, 0xB8074A) beside memcpy
// of the rows; PolyPolygon of a 1000-vertex star with a hole beside a plain
// fill of its bounding box rows, and of zigzags of 12,500 and 100,000 random
// points, whose time a point should stay flat; TextOutA at 12 pixels, level and at 30
// degrees, beside the same glyphs rendered by FreeType once and blended into
// a bitmap of the same size at each call, as TextOutA does with its cache.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/TopDownBitmap.h"

namespace {

constexpr int32_t kSide = 1024;
const int64_t kStride = BitmapStride(kSide);
const std::string kText = "The quick brown fox jumps over the lazy dog 0123456789";

// A memory context over a kSide x kSide section filled with a pattern.
class TBitmapDc {
 public:
  TBitmapDc() {
    const BITMAPINFO info = TopDownBitmapInfo(kSide, kSide);
    FDc = CreateCompatibleDC(nullptr);
    FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), nullptr, 0);
    FOld = SelectObject(FDc, FBitmap);
    for (int64_t i = 0; i < kStride * kSide; ++i) FBits[i] = uint8_t(i * 7);
  }
  ~TBitmapDc() {
    SelectObject(FDc, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDc);
  }
  HDC Dc() const { return FDc; }
  uint8_t* Bits() const { return FBits; }

 private:
  HDC FDc;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
  uint8_t* FBits = nullptr;
};

void MemcpyRows(benchmark::State& state) {
  TBitmapDc source, destination;
  for (auto _ : state) {
    for (int32_t y = 0; y < kSide; ++y) {
      std::memcpy(destination.Bits() + y * kStride, source.Bits() + y * kStride, 3 * kSide);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * kSide * kSide);
}
BENCHMARK(MemcpyRows);

void Blit(benchmark::State& state) {
  TBitmapDc source, destination;
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  HGDIOBJ old = SelectObject(destination.Dc(), brush);
  const DWORD rop = DWORD(state.range(0));
  for (auto _ : state) {
    BitBlt(destination.Dc(), 0, 0, kSide, kSide, source.Dc(), 0, 0, rop);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * kSide * kSide);
  SelectObject(destination.Dc(), old);
  DeleteObject(brush);
}
BENCHMARK(Blit)->ArgName("rop")->Arg(SRCCOPY)->Arg(SRCINVERT)->Arg(0xB8074A);

// A star of 1000 vertices between the radii 500 and 300 round the centre,
// with a square hole of side 200.
struct TStar {
  std::vector<POINT> points;
  std::vector<INT> counts = {1000, 4};
  TStar() {
    for (int i = 0; i < 1000; ++i) {
      const double angle = 2 * std::numbers::pi * i / 1000, radius = i % 2 ? 300 : 500;
      points.push_back({LONG(std::lround(512 + radius * std::cos(angle))), LONG(std::lround(512 + radius * std::sin(angle)))});
    }
    points.insert(points.end(), {{412, 412}, {612, 412}, {612, 612}, {412, 612}});
  }
};

void FillBoundingRows(benchmark::State& state) {
  TBitmapDc dc;
  const uint8_t colour[3] = {30, 200, 10};
  for (auto _ : state) {
    for (int32_t y = 12; y < 1012; ++y) {
      uint8_t* pixel = dc.Bits() + y * kStride + 3 * 12;
      for (int32_t x = 12; x < 1012; ++x, pixel += 3) std::memcpy(pixel, colour, 3);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FillBoundingRows);

void StarPolyPolygon(benchmark::State& state) {
  TBitmapDc dc;
  const TStar star;
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  HGDIOBJ old = SelectObject(dc.Dc(), brush);
  for (auto _ : state) {
    PolyPolygon(dc.Dc(), star.points.data(), star.counts.data(), 2);
    benchmark::ClobberMemory();
  }
  SelectObject(dc.Dc(), old);
  DeleteObject(brush);
}
BENCHMARK(StarPolyPolygon);

// A closed zigzag of n points at random over the bitmap: about n / 3
// crossings a row, each costing the same however many there are.
void ZigzagPolyPolygon(benchmark::State& state) {
  TBitmapDc dc;
  std::mt19937 random(7);
  std::uniform_int_distribution<LONG> coordinate(0, 1023);
  std::vector<POINT> points(size_t(state.range(0)));
  for (POINT& point : points) point = {coordinate(random), coordinate(random)};
  const INT count = INT(points.size());
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  HGDIOBJ old = SelectObject(dc.Dc(), brush);
  for (auto _ : state) {
    PolyPolygon(dc.Dc(), points.data(), &count, 1);
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(state.range(0));
  SelectObject(dc.Dc(), old);
  DeleteObject(brush);
}
BENCHMARK(ZigzagPolyPolygon)->Arg(12500)->Arg(100000)->Complexity(benchmark::oN);

void TextOut(benchmark::State& state) {
  TBitmapDc dc;
  LOGFONTA logfont = {};
  logfont.lfHeight = -12;
  logfont.lfEscapement = int32_t(state.range(0));
  std::strcpy(logfont.lfFaceName, "DejaVu Sans");
  HFONT font = CreateFontIndirectA(&logfont);
  HGDIOBJ old = SelectObject(dc.Dc(), font);
  SetBkMode(dc.Dc(), TRANSPARENT);
  int32_t line = 0;
  for (auto _ : state) {
    TextOutA(dc.Dc(), 100, 200 + line, kText.data(), int32_t(kText.size()));
    line = (line + 13) % 600;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kText.size()));
  SelectObject(dc.Dc(), old);
  DeleteObject(font);
}
BENCHMARK(TextOut)->ArgName("escapement")->Arg(0)->Arg(300);

// A glyph image as FreeType renders it: coverage rows, its top-left pixel
// from the pen, and the pen's advance, all turned by the text's angle.
struct TGlyphImage {
  std::vector<uint8_t> coverage;
  int32_t width = 0, rows = 0, left = 0, top = 0;
  double advanceX = 0, advanceY = 0;
};

// The glyphs of the text in DejaVu Sans at 12 pixels, turned by escapement
// tenths of a degree, loaded and rendered once.
std::vector<TGlyphImage> RenderText(int32_t escapement) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
  FT_Set_Pixel_Sizes(face, 0, 12);
  const double angle = escapement / 10.0 * std::numbers::pi / 180;
  FT_Matrix turn = {FT_Fixed(std::lround(std::cos(angle) * 65536)), FT_Fixed(std::lround(-std::sin(angle) * 65536)),
                    FT_Fixed(std::lround(std::sin(angle) * 65536)), FT_Fixed(std::lround(std::cos(angle) * 65536))};
  FT_Set_Transform(face, &turn, nullptr);
  std::vector<TGlyphImage> glyphs;
  for (char c : kText) {
    FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
    const FT_GlyphSlot slot = face->glyph;
    TGlyphImage glyph;
    glyph.width = int32_t(slot->bitmap.width);
    glyph.rows = int32_t(slot->bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advanceX = slot->advance.x / 64.0;
    glyph.advanceY = slot->advance.y / 64.0;
    for (int32_t row = 0; row < glyph.rows; ++row) {
      const uint8_t* from = slot->bitmap.buffer + int64_t(row) * slot->bitmap.pitch;
      glyph.coverage.insert(glyph.coverage.end(), from, from + glyph.width);
    }
    glyphs.push_back(std::move(glyph));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return glyphs;
}

// Blends black ink by each glyph's coverage over the bitmap, the pen
// starting at (x, y), as TextOutA blends its glyphs.
void BlendText(uint8_t* bits, const std::vector<TGlyphImage>& glyphs, double x, double y) {
  for (const TGlyphImage& glyph : glyphs) {
    const int64_t left = std::llround(x) + glyph.left, top = std::llround(y) - glyph.top;
    for (int64_t row = std::max<int64_t>(0, -top); row < std::min<int64_t>(glyph.rows, kSide - top); ++row) {
      const uint8_t* coverage = glyph.coverage.data() + row * glyph.width;
      uint8_t* pixel = bits + (top + row) * kStride + 3 * left;
      for (int64_t column = std::max<int64_t>(0, -left); column < std::min<int64_t>(glyph.width, kSide - left);
           ++column) {
        const int32_t alpha = coverage[column];
        if (alpha == 0) continue;
        for (int channel = 0; channel < 3; ++channel) {
          uint8_t& byte = pixel[3 * column + channel];
          byte = uint8_t(byte + ((0 - byte) * alpha + 127) / 255);
        }
      }
    }
    x += glyph.advanceX;
    y -= glyph.advanceY;
  }
}

void FreeTypeBlend(benchmark::State& state) {
  TBitmapDc dc;
  const std::vector<TGlyphImage> glyphs = RenderText(int32_t(state.range(0)));
  int32_t line = 0;
  for (auto _ : state) {
    // TextOutA's top-left alignment puts the baseline an ascent below y.
    BlendText(dc.Bits(), glyphs, 100, 200 + line + 12);
    line = (line + 13) % 600;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kText.size()));
}
BENCHMARK(FreeTypeBlend)->ArgName("escapement")->Arg(0)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
