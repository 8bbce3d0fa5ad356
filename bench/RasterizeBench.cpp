// Rasterising a mesh of 200,000 triangles (400 x 250 squares, each cut in
// two, valued by one plane) over a 4096 x 4096 raster file of 2-byte cells
// in 256 x 256 tiles with its corner file, through RasterizeTriangleBounded;
// beside it, a plain scan-line fill of the same pixel triangles, same cell
// centres and rounding, into a std::vector<int16_t>. Both report cells/s;
// the raster is rasterised once untimed, so that its pages are mapped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/ObjectModel.h"
#include "raster/files/CornerFile.h"
#include "raster/files/RasterFile.h"
#include "raster/files/Rasterize.h"
#include "raster/files/TransformedRaster.h"

namespace {

constexpr int kSide = 4096;
constexpr int kTile = 256;
constexpr int kSquaresX = 400;
constexpr int kSquaresY = 250;

double Plane(double x, double y) { return 0.37 * x + 0.11 * y - 300; }

// The mesh in pixel positions, 6 doubles a triangle.
std::vector<std::array<double, 6>> PixelMesh() {
  std::vector<std::array<double, 6>> mesh;
  const double w = double(kSide) / kSquaresX, h = double(kSide) / kSquaresY;
  for (int j = 0; j < kSquaresY; ++j) {
    for (int i = 0; i < kSquaresX; ++i) {
      const double x0 = i * w, x1 = (i + 1) * w, y0 = j * h, y1 = (j + 1) * h;
      mesh.push_back({x0, y0, x1, y0, x1, y1});
      mesh.push_back({x0, y0, x1, y1, x0, y1});
    }
  }
  return mesh;
}

const TBenchFolder& Folder() {
  static const TBenchFolder folder("velm-rasterizebench");
  return folder;
}

// The raster file with the corner file that puts cell (c, r) at world
// (c + 0.5, 4096 - r - 0.5).
std::string RasterFile() {
  const std::string name = Folder() / "mesh.raster";
  if (access(name.c_str(), F_OK) != 0) {
    if (!raster::CreateRaster(name.c_str(), kSide, kSide, kTile, kTile, 2, 0)) std::abort();
    const double bound[4] = {0, 0, kSide, kSide};
    if (!WriteCornerFile((Folder() / "mesh.corners").c_str(), kSide, kSide, bound)) std::abort();
  }
  return name;
}

// The plain fill: per row of cell centres the span across the triangle,
// cells from the first centre past its left end to the last at or before
// its right end, valued by the plane rounded half up.
int64_t ScanLineFill(std::vector<int16_t>& cells, const std::array<double, 6>& t) {
  int64_t filled = 0;
  const double top = std::min({t[1], t[3], t[5]}), bottom = std::max({t[1], t[3], t[5]});
  for (double y = std::max(std::floor(top + 0.5) + 0.5, 0.5); y <= std::floor(bottom + 0.5) - 0.5 && y < kSide;
       y += 1) {
    double left = 1e300, right = -1e300;
    for (int e = 0; e < 3; ++e) {
      const double ax = t[2 * e], ay = t[2 * e + 1], bx = t[(2 * e + 2) % 6], by = t[(2 * e + 3) % 6];
      if (ay == by || (by - y) * (y - ay) < 0) continue;
      const double x = ax + (bx - ax) * (y - ay) / (by - ay);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    const int first = int(std::max(std::floor(left + 0.5), 0.0));
    const int last = int(std::min(std::floor(right + 0.5) - 1, double(kSide - 1)));
    int16_t* row = cells.data() + int64_t(y) * kSide;
    for (int c = first; c <= last; ++c) row[c] = int16_t(std::floor(Plane(c + 0.5, y) + 0.5));
    filled += std::max(0, last - first + 1);
  }
  return filled;
}

void BM_ScanLineFillVector(benchmark::State& state) {
  const auto mesh = PixelMesh();
  std::vector<int16_t> cells(size_t(kSide) * kSide);
  int64_t filled = 0;
  for (auto _ : state) {
    for (const auto& t : mesh) filled += ScanLineFill(cells, t);
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["cells/s"] = benchmark::Counter(double(filled), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanLineFillVector)->Unit(benchmark::kMillisecond);

void BM_RasterizeTriangleBounded(benchmark::State& state) {
  const auto mesh = PixelMesh();
  std::vector<std::array<double, 6>> world;
  std::vector<std::array<double, 3>> values;
  for (const auto& t : mesh) {
    world.push_back({t[0] + 0.5, kSide - t[1] - 0.5, t[2] + 0.5, kSide - t[3] - 0.5, t[4] + 0.5, kSide - t[5] - 0.5});
    values.push_back({Plane(t[0], t[1]), Plane(t[2], t[3]), Plane(t[4], t[5])});
  }
  TAutoRelease<ITransformedRaster> raster(new TTransformedRaster(RasterFile().c_str(), false, false));
  if (!raster->HasTransform()) std::abort();
  std::vector<int16_t> scratch(size_t(kSide) * kSide);
  int64_t cells = 0;
  for (const auto& t : mesh) cells += ScanLineFill(scratch, t);
  const auto rasterize = [&] {
    for (size_t i = 0; i < mesh.size(); ++i) {
      raster::RasterizeTriangleBounded(raster.Get(), nullptr, world[i].data(), values[i].data());
    }
  };
  rasterize();
  int64_t filled = 0;
  for (auto _ : state) {
    rasterize();
    filled += cells;
  }
  state.counters["cells/s"] = benchmark::Counter(double(filled), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasterizeTriangleBounded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
