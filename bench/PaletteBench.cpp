// Maps rows of 4096 16-bit cells through both height palettes beside a plain
// loop over a 65536 x 3-byte colour table, for smooth and for random heights;
// and counts 10^7 cells into a height histogram beside a plain count into
// 65536 counters. Items are cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/palettes/DemHistogramm.h"
#include "raster/palettes/DemPalette.h"
#include "raster/palettes/Palette.h"

namespace {

constexpr int RowCells = 4096;
constexpr int HistogramCells = 10'000'000;

// Heights of a gentle slope with hills, or of noise over every 16-bit value.
std::vector<uint16_t> Heights(bool smooth, int n) {
  std::vector<uint16_t> heights(size_t(n), 0);
  std::mt19937 random(11);
  for (int i = 0; i < n; ++i) {
    heights[size_t(i)] = smooth ? uint16_t(1200 + i / 8 + int(300 * std::sin(i / 97.0))) : uint16_t(random());
  }
  return heights;
}

void Report(benchmark::State& state, int cells) { state.SetItemsProcessed(int64_t(state.iterations()) * cells); }

void MapRows(benchmark::State& state, IPalette& palette) {
  const std::vector<uint16_t> cells = Heights(state.range(0) != 0, RowCells);
  std::vector<uint8_t> row(3 * RowCells);
  for (auto _ : state) {
    palette.Map(row.data(), cells.data(), 2, RowCells);
    benchmark::DoNotOptimize(row.data());
    benchmark::ClobberMemory();
  }
  Report(state, RowCells);
}

void PlainTableRow(benchmark::State& state) {
  const std::vector<uint16_t> cells = Heights(state.range(0) != 0, RowCells);
  std::vector<uint8_t> table(3 * 65536);
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 13);
  std::vector<uint8_t> row(3 * RowCells);
  for (auto _ : state) {
    uint8_t* pixel = row.data();
    for (uint16_t cell : cells) {
      const uint8_t* colour = &table[3 * size_t(cell)];
      pixel[0] = colour[0];
      pixel[1] = colour[1];
      pixel[2] = colour[2];
      pixel += 3;
    }
    benchmark::DoNotOptimize(row.data());
    benchmark::ClobberMemory();
  }
  Report(state, RowCells);
}

void HeightValuePaletteRow(benchmark::State& state) {
  const std::vector<uint16_t> heights = Heights(true, 100000);
  TPalette palette;
  palette.FromHeights(heights.data(), int32_t(heights.size()));
  MapRows(state, palette);
}

void DemPaletteRow(benchmark::State& state) {
  TDemPalette* palette = NewLimitedDemPalette(nullptr, 0, 3000, TDemColors{});
  TAutoRelease<IPalette> hold(palette);
  MapRows(state, *palette);
}

void PlainCount(benchmark::State& state) {
  const std::vector<uint16_t> cells = Heights(false, HistogramCells);
  for (auto _ : state) {
    std::vector<int64_t> counters(65536, 0);
    for (uint16_t cell : cells) ++counters[cell];
    benchmark::DoNotOptimize(counters.data());
  }
  Report(state, HistogramCells);
}

void HistogramFromValues(benchmark::State& state) {
  const std::vector<uint16_t> cells = Heights(false, HistogramCells);
  TDemHistogramm histogram;
  for (auto _ : state) benchmark::DoNotOptimize(histogram.FromValues(cells.data(), HistogramCells));
  Report(state, HistogramCells);
}

}  // namespace

// The argument: 1 smooth heights, 0 random ones.
BENCHMARK(PlainTableRow)->Arg(1)->Arg(0);
BENCHMARK(HeightValuePaletteRow)->Arg(1)->Arg(0);
BENCHMARK(DemPaletteRow)->Arg(1)->Arg(0);
BENCHMARK(PlainCount)->Unit(benchmark::kMillisecond);
BENCHMARK(HistogramFromValues)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
