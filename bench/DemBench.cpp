// Height lookups through the DemHeight export against a plain bilinear
// lookup over the same cells in memory. A 2000 x 1500 grid of 2-byte cells
// in 256-tiles (6.3 MB) with random heights and no special values, and its
// corner file; 10^6 random world points inside it (fixed seed), looked up
// once untimed before timing. The plain lookup does the same world-to-pixel
// arithmetic in double and interpolates with the height model's own
// InterpolateHeights. WrappedDemHeight and
// a 6000 x 6000 grid (72 MB, far past the 10 MiB view size the height model
// names, which bounds nothing: the file is mapped whole; 10^4 points there)
// are reported beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/BenchFolder.h"
#include "include/velmapi.h"
#include "raster/terrain/HeightModel.h"

namespace {

constexpr double kCell = 25, kMinX = 1000, kMaxY = 1000 + 1500 * kCell;
constexpr int kPoints = 1'000'000;
constexpr int kLargePoints = 10'000;

struct TGrid {
  int width, height;
  std::vector<int16_t> cells;
  std::vector<double> points;  // x, y pairs
  ITransformedRaster* dem = nullptr;
};

TGrid MakeGrid(int width, int height, const char* name, int points) {
  static const TBenchFolder folder("velm-dem-bench");
  TGrid grid{width, height, std::vector<int16_t>(size_t(width) * height), {}, nullptr};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> heights(-500, 9000);
  for (int16_t& cell : grid.cells) cell = int16_t(heights(random));
  const std::string raster = folder / name;
  const double maxY = kMinX + height * kCell;
  const double bound[4] = {kMinX, kMinX, kMinX + width * kCell, maxY};
  IRaster* writer = CreateRaster(raster.c_str(), width, height, 256, 256, 2, 0)
                        ? OpenRaster(raster.c_str(), 64, false)
                        : nullptr;
  if (writer) {
    writer->AddRef();
    writer->SetPixelBlock(0, 0, width, height, grid.cells.data());
    writer->Release();
    WriteRasterBound((raster.substr(0, raster.size() - 7) + ".corners").c_str(), width, height, bound);
    grid.dem = OpenDem(raster.c_str());
  }
  if (!grid.dem) {
    std::fprintf(stderr, "cannot make the height model %s\n", raster.c_str());
    std::exit(1);
  }
  std::uniform_real_distribution<double> x(kMinX + kCell, kMinX + (width - 1) * kCell);
  std::uniform_real_distribution<double> y(kMinX + kCell, maxY - kCell);
  for (int i = 0; i < points; ++i) grid.points.insert(grid.points.end(), {x(random), y(random)});
  return grid;
}

const TGrid& Small() {
  static const TGrid grid = MakeGrid(2000, 1500, "small.raster", kPoints);
  return grid;
}
const TGrid& Large() {
  static const TGrid grid = MakeGrid(6000, 6000, "large.raster", kLargePoints);
  return grid;
}

// The baseline: the grid in memory, pixel positions by the corner file's
// arithmetic, the same rule for cells without height.
double PlainHeight(const TGrid& grid, double x, double y) {
  const double px = (x - kMinX) / kCell - 0.5;
  const double py = (kMinX + grid.height * kCell - y) / kCell - 0.5;
  const int c = int(std::floor(px)), r = int(std::floor(py));
  const int16_t* row = &grid.cells[size_t(r) * grid.width + c];
  const double fx = px - c;
  const long double upper = raster::InterpolateHeights(row[0], row[1], fx);
  const long double lower = raster::InterpolateHeights(row[grid.width], row[grid.width + 1], fx);
  return double(raster::InterpolateHeights(upper, lower, py - r));
}

template <class Lookup>
void Run(benchmark::State& state, const TGrid& grid, Lookup lookup) {
  const size_t count = grid.points.size() / 2;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += lookup(grid, grid.points[2 * i], grid.points[2 * i + 1]);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) sum += lookup(grid, grid.points[2 * i], grid.points[2 * i + 1]);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations() * count));
}

double Export(const TGrid& grid, double x, double y) { return DemHeight(grid.dem, x, y); }
double Wrapped(const TGrid& grid, double x, double y) { return WrappedDemHeight(grid.dem, x, y); }

void BM_PlainBilinear(benchmark::State& state) { Run(state, Small(), PlainHeight); }
void BM_DemHeight(benchmark::State& state) { Run(state, Small(), Export); }
void BM_WrappedDemHeight(benchmark::State& state) { Run(state, Small(), Wrapped); }
void BM_PlainBilinearLarge(benchmark::State& state) { Run(state, Large(), PlainHeight); }
void BM_DemHeightLarge(benchmark::State& state) { Run(state, Large(), Export); }

BENCHMARK(BM_PlainBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedDemHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBilinearLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemHeightLarge)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
