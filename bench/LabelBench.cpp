// Map labels and large polygons at their natural cost, each beside the
// baseline it is measured against in the same run:
// - 2,000 labels drawn with DrawTextFromPoint, which makes and deletes a
//   font for every label, beside 2,000 TextOutA calls with a font made once
//   (the goal: within 3x);
// - a fitted 2,000-character label on a line of 10^5 points (the goal:
//   under 50 ms), each character turned to its own segment: a wavy line of
//   a few directions, and a spiral where nearly every character has an
//   angle, and so a font, of its own;
// - PolyPolygon of a zigzag of 10^5 and 10^6 random points in a 100 x 100
//   bitmap, beside a fill of the bitmap's rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/drawing/TextAlongLines.h"
#include "tests/gdi/TestDc.h"

namespace {

constexpr int32_t kLabels = 2000;

LOGFONTA LabelFont() {
  LOGFONTA logfont = {};
  logfont.lfHeight = -12;
  std::strncpy(logfont.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
  return logfont;
}

// Where label i goes: spread over a 1024 x 1024 bitmap.
POINT LabelPoint(int32_t i) { return {LONG(i * 37 % 1000), LONG(i * 91 % 1000)}; }

const char kLabel[] = "Hill 241";

void TextOutWithOneFont(benchmark::State& state) {
  TTestDc dc(1024, 1024);
  const LOGFONTA logfont = LabelFont();
  const HFONT font = CreateFontIndirectA(&logfont);
  const HGDIOBJ old = SelectObject(dc.Dc(), font);
  for (auto _ : state) {
    for (int32_t i = 0; i < kLabels; ++i) {
      const POINT at = LabelPoint(i);
      TextOutA(dc.Dc(), at.x, at.y, kLabel, int32_t(sizeof kLabel - 1));
    }
    benchmark::ClobberMemory();
  }
  SelectObject(dc.Dc(), old);
  DeleteObject(font);
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(TextOutWithOneFont)->Unit(benchmark::kMillisecond);

// Every label at angle 0, or each at its own angle (state.range(0) = 1).
void DrawTextFromPointLabels(benchmark::State& state) {
  TTestDc dc(1024, 1024);
  LOGFONTA logfont = LabelFont();
  const bool turned = state.range(0) != 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kLabels; ++i) {
      const POINT at = LabelPoint(i);
      raster::DrawTextFromPoint(dc.Dc(), &logfont, kLabel, int32_t(sizeof kLabel - 1), &at, turned ? i % 360 : 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(DrawTextFromPointLabels)->ArgName("turned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A wavy line of n points, back and forth in rows over a 1024 x 1024
// bitmap, a few pixels from point to point.
std::vector<POINT> WavyLine(int32_t n) {
  std::vector<POINT> line;
  line.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t along = i * 3 % 1960, row = i * 3 / 1960;
    const int32_t x = along < 980 ? 20 + along : 20 + 1959 - along;
    line.push_back({LONG(x), LONG(20 + row * 6 % 980 + std::lround(3 * std::sin(i / 5.0)))});
  }
  return line;
}

// A spiral of n points from the bitmap's edge towards its centre: every
// segment turns a little, so nearly every character has an angle of its own.
std::vector<POINT> Spiral(int32_t n) {
  std::vector<POINT> line;
  line.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const double t = double(i) / n, angle = 40 * t * 2 * 3.14159265358979, radius = 500 * (1 - 0.9 * t);
    line.push_back({LONG(512 + std::lround(radius * std::cos(angle))), LONG(512 + std::lround(radius * std::sin(angle)))});
  }
  return line;
}

// The label along the wavy line (state.range(1) = 0), whose segments take
// a few directions, or along the spiral (1).
void FittedLabel(benchmark::State& state) {
  TTestDc dc(1024, 1024);
  const int32_t n = int32_t(state.range(0));
  const std::vector<POINT> line = state.range(1) ? Spiral(n) : WavyLine(n);
  std::string text;
  for (int32_t i = 0; i < kLabels; ++i) text += char('a' + i % 26);
  const LOGFONTA logfont = LabelFont();
  const HFONT font = CreateFontIndirectA(&logfont);
  for (auto _ : state) {
    raster::DrawTextPolyline(dc.Dc(), text.data(), int32_t(text.size()), line.data(), int32_t(line.size()), true,
                             font, RGB(0, 0, 128));
    benchmark::ClobberMemory();
  }
  DeleteObject(font);
}
BENCHMARK(FittedLabel)->ArgNames({"points", "spiral"})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// Random points in a 100 x 100 bitmap: nearly every edge crosses many rows,
// and neighbouring crossings of a row come from far apart in the ring.
void ZigzagPolyPolygon(benchmark::State& state) {
  TTestDc dc(100, 100);
  std::mt19937 random(44);
  std::uniform_int_distribution<int32_t> coordinate(0, 99);
  std::vector<POINT> ring(size_t(state.range(0)));
  for (POINT& point : ring) point = {coordinate(random), coordinate(random)};
  const INT count = INT(ring.size());
  const HBRUSH brush = CreateSolidBrush(RGB(40, 80, 120));
  const HGDIOBJ oldBrush = SelectObject(dc.Dc(), brush);
  const HGDIOBJ oldPen = SelectObject(dc.Dc(), GetStockObject(NULL_PEN));
  for (auto _ : state) {
    PolyPolygon(dc.Dc(), ring.data(), &count, 1);
    benchmark::ClobberMemory();
  }
  SelectObject(dc.Dc(), oldPen);
  SelectObject(dc.Dc(), oldBrush);
  DeleteObject(brush);
}
BENCHMARK(ZigzagPolyPolygon)->ArgName("points")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void FillRows(benchmark::State& state) {
  TTestDc dc(100, 100);
  for (auto _ : state) {
    for (int32_t y = 0; y < dc.Height(); ++y) std::memset(dc.Row(y), 0x40, size_t(3 * dc.Width()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FillRows);

}  // namespace

BENCHMARK_MAIN();
