// Draws a 1024 x 768 window of an 8192 x 8192 pyramid of 16-bit heights
// (levels of ratio 2, 4 and 8) through a raster view with a height palette
// and SRCCOPY, at scales 4, 1, -2, -3, -8 and -16 (where the window shows
// 512 x 512 pixels of the raster), with the files in the page cache; and the
// same windows of the base drawn by Raster2Dc (through a view of 10 MiB and
// of the whole file); beside a plain
// nearest-neighbour loop over the same base cells in memory through the same
// colour table into a row buffer. Items are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "raster/drawing/RasterView.h"
#include "raster/drawing/RasterWindow.h"
#include "raster/files/RasterFile.h"
#include "raster/files/TiledRaster.h"
#include "raster/palettes/DemPalette.h"
#include "tests/gdi/TestDc.h"

namespace {

constexpr int32_t kBase = 8192;
constexpr int32_t kTile = 256;
constexpr int32_t kWindowW = 1024;
constexpr int32_t kWindowH = 768;

// A height of a slope with ridges at cell (c, r).
uint16_t Height(int64_t c, int64_t r) { return uint16_t(200 + (c + 2 * r) / 16 + (c * r) % 97); }

// Writes a level of ratio k: the base's every k-th height, row strip by strip.
void WriteLevel(const std::string& path, int32_t k) {
  const int32_t size = kBase / k;
  if (!raster::CreateRaster(path.c_str(), size, size, kTile, kTile, 2, 264)) {
    std::perror("can't create the pyramid");
    std::exit(1);
  }
  TAutoRelease<IRaster> level(new TRaster(path.c_str(), 64, false));
  std::vector<uint16_t> strip(size_t(size) * kTile);
  for (int32_t top = 0; top < size; top += kTile) {
    for (int32_t r = 0; r < kTile; ++r) {
      for (int32_t c = 0; c < size; ++c) strip[size_t(r) * size + c] = Height(int64_t(c) * k, int64_t(top + r) * k);
    }
    level->SetPixelBlock(0, top, size, kTile, strip.data());
  }
}

struct TPyramid {
  TPyramid() {
    const char* extensions[] = {".r1", ".r2", ".r4", ".r8"};
    for (int32_t i = 0; i < 4; ++i) WriteLevel(folder / (std::string("dem") + extensions[i]).c_str(), 1 << i);
    base.resize(size_t(kBase) * kBase);
    for (int64_t r = 0; r < kBase; ++r) {
      for (int64_t c = 0; c < kBase; ++c) base[size_t(r * kBase + c)] = Height(c, r);
    }
    palette = NewLimitedDemPalette(nullptr, 0, 3000, TDemColors{});
    paletteRef = palette;
    table.resize(3 * 65536);
    for (int32_t i = 0; i < 65536; ++i) {
      uint8_t rgb[3];
      palette->GetColor(rgb, i);
      table[3 * size_t(i)] = rgb[2];
      table[3 * size_t(i) + 1] = rgb[1];
      table[3 * size_t(i) + 2] = rgb[0];
    }
  }

  TBenchFolder folder{"velm-rasterview"};
  std::vector<uint16_t> base;
  TDemPalette* palette;
  TAutoRelease<IPalette> paletteRef;
  std::vector<uint8_t> table;
};

TPyramid& Pyramid() {
  static TPyramid pyramid;
  return pyramid;
}

// The window's origin: the middle of the base for enlarging and one to one,
// the top-left corner when the window covers most of it.
int32_t Origin(int32_t scale) { return scale > 0 ? 3000 : 0; }

void ViewDraw(benchmark::State& state) {
  const int32_t scale = int32_t(state.range(0));
  TPyramid& pyramid = Pyramid();
  TAutoRelease<IRasterView> view(new TRasterView((pyramid.folder / "dem.r1").c_str()));
  TTestDc dc(kWindowW, kWindowH);
  for (auto _ : state) {
    if (!view->Draw(dc.Dc(), 0, 0, kWindowW, kWindowH, Origin(scale), Origin(scale), scale, pyramid.palette, SRCCOPY))
      state.SkipWithError("Draw failed");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWindowW * kWindowH);
}

// Raster2Dc on the base, whose view (in MiB) is the second argument: 10 as
// the library's own readers ask, or the whole file as the view maps it.
void Raster2Dc(benchmark::State& state) {
  const int32_t scale = int32_t(state.range(0));
  TPyramid& pyramid = Pyramid();
  TAutoRelease<IRaster> base(new TRaster((pyramid.folder / "dem.r1").c_str(), int32_t(state.range(1)), true));
  TTestDc dc(kWindowW, kWindowH);
  for (auto _ : state) {
    if (!raster::Raster2Dc(dc.Dc(), 0, 0, kWindowW, kWindowH, base.Get(), Origin(scale), Origin(scale), scale,
                           pyramid.palette, SRCCOPY))
      state.SkipWithError("Raster2Dc failed");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWindowW * kWindowH);
}

// The base cell that a window pixel shows.
int64_t Source(int32_t origin, int32_t pixel, int32_t scale) {
  if (scale < -1) return (origin / -scale + pixel) * int64_t(-scale);
  if (scale > 1) return origin + pixel / scale;
  return origin + pixel;
}

void PlainNearestNeighbour(benchmark::State& state) {
  const int32_t scale = int32_t(state.range(0));
  TPyramid& pyramid = Pyramid();
  std::vector<uint8_t> pixels(size_t(3) * kWindowW * kWindowH);
  std::vector<int64_t> columns(kWindowW);
  for (int32_t px = 0; px < kWindowW; ++px) columns[size_t(px)] = Source(Origin(scale), px, scale);
  for (auto _ : state) {
    uint8_t* pixel = pixels.data();
    for (int32_t py = 0; py < kWindowH; ++py) {
      const uint16_t* row = &pyramid.base[size_t(Source(Origin(scale), py, scale) * kBase)];
      for (int64_t column : columns) {
        const uint8_t* colour = &pyramid.table[3 * size_t(row[column])];
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
        pixel += 3;
      }
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWindowW * kWindowH);
}

}  // namespace

BENCHMARK(PlainNearestNeighbour)->Arg(4)->Arg(1)->Arg(-2)->Arg(-3)->Arg(-8)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewDraw)->Arg(4)->Arg(1)->Arg(-2)->Arg(-3)->Arg(-8)->Arg(-16)->Unit(benchmark::kMillisecond);
BENCHMARK(Raster2Dc)
    ->ArgsProduct({{4, 1, -2, -16}, {10, 129}})
    ->ArgNames({"scale", "viewMB"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
