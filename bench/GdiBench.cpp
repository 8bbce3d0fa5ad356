// The drawing library on 1024 x 1024 bitmaps, each beside a plain baseline
// timed in the same run: BitBlt (SRCCOPY, SRCINVERT, 0xB8074A) beside memcpy
// of the rows; PolyPolygon of a 1000-vertex star with a hole beside a plain
// fill of its bounding box rows; TextOutA at 12 pixels, level and at 30
// degrees, beside FreeType's own load and render of the same glyphs.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr int64_t kStride = (3 * kSide + 3) & ~3;
const std::string kText = "The quick brown fox jumps over the lazy dog 0123456789";

// A memory context over a kSide x kSide section filled with a pattern.
class TBitmapDc {
 public:
  TBitmapDc() {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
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

// FreeType alone: every glyph of the text loaded and rendered each time.
void FreeTypeRender(benchmark::State& state) {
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
  for (auto _ : state) {
    for (char c : kText) {
      FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kText.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
}
BENCHMARK(FreeTypeRender);

}  // namespace

BENCHMARK_MAIN();
