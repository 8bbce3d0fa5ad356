// Height lookups in a group of 2 x 2 elevation tiles of dimension 1201 beside
// the same 2400 x 2400 cells held in one in-memory grid, in the same run.
// Every lookup reads the 2 x 2 cells around a position (through
// GetPixelBlock for the group) and interpolates bilinearly:
//   Grid*/GroupInsideTile     positions inside one tile;
//   Grid*/GroupProfile        a closed profile that crosses every tile border;
//   Grid*/GroupAlongBorder    positions whose cells straddle two tiles.
// The group benchmarks count the tile loads a lookup causes ("loads");
// Writable* run the same lookups in a writable group, which reads the cells
// in the tile file's mapping instead of a copy.
// TileSwitch loads another tile (the group keeps one), against PlainTileRead:
// read(2) of a tile file and copying its s rows into a tile buffer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "raster/terrain/TileGroupRaster.h"
#include "tests/raster/TawsFiles.h"

namespace {

constexpr int32_t kDimension = 1201;
constexpr int32_t kTile = kDimension - 1;
constexpr int32_t kSide = 2 * kTile;

int16_t Height(int64_t gx, int64_t gy) { return int16_t((gx * 3 + gy * 5) % 4000); }

struct TPosition {
  double x, y;
};

// The tiles and the list, written once for the whole program.
class TGroupFiles {
 public:
  TGroupFiles() : FFolder("velm-tilegroup") {
    std::string lines;
    for (int ty = 0; ty < 2; ++ty) {
      for (int tx = 0; tx < 2; ++tx) {
        const std::string name = "T" + std::to_string(tx) + std::to_string(ty);
        WriteFileBytes(FFolder / (name + ".taws").c_str(), TawsBytes(kDimension, [&](int r, int c) {
                         return Height(int64_t(tx) * kTile + c, int64_t(ty) * kTile + r);
                       }));
        lines += "1, " + std::to_string(10 + tx) + ", " + std::to_string(51 - ty) + ", " + std::to_string(11 + tx) +
                 ", " + std::to_string(50 - ty) + ", " + name + "\r\n";
      }
    }
    WriteFileBytes(List(), lines);
    for (int64_t y = 0; y < kSide; ++y) {
      for (int64_t x = 0; x < kSide; ++x) FGrid[size_t(y * kSide + x)] = Height(x, y);
    }
  }
  std::string List() const { return FFolder / "group.txt"; }
  std::string Tile(const char* name) const { return FFolder / name; }
  const std::vector<int16_t>& Grid() const { return FGrid; }

 private:
  TBenchFolder FFolder;
  std::vector<int16_t> FGrid = std::vector<int16_t>(size_t(kSide) * kSide);
};

const TGroupFiles& Files() {
  static const TGroupFiles files;
  return files;
}

double Bilinear(const int16_t cells[4], double fx, double fy) {
  const double top = cells[0] + (cells[1] - cells[0]) * fx;
  const double bottom = cells[2] + (cells[3] - cells[2]) * fx;
  return top + (bottom - top) * fy;
}

std::vector<TPosition> InsideTile() {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> along(0, kTile - 2);
  std::vector<TPosition> positions(100000);
  for (TPosition& p : positions) p = {along(random), along(random)};
  return positions;
}

// A square loop through the four tiles, crossing each of the four inner
// borders once, in quarter-cell steps.
std::vector<TPosition> Profile() {
  std::vector<TPosition> positions;
  const double low = 600, high = 1800, last = kSide - 2;
  for (double t = 0; t < last; t += 0.25) positions.push_back({t, low});
  for (double t = 0; t < last; t += 0.25) positions.push_back({high, t});
  for (double t = last; t > 0; t -= 0.25) positions.push_back({t, high});
  for (double t = last; t > 0; t -= 0.25) positions.push_back({low, t});
  return positions;
}

std::vector<TPosition> AlongBorder() {
  std::vector<TPosition> positions;
  for (double t = 0; t < kTile - 2; t += 0.25) positions.push_back({kTile - 1 + 0.5, t});
  return positions;
}

// The tiles a 2 x 2 block at (c, r) loads with a cache of one tile, visiting
// tile columns outside and rows inside, as the group does.
int64_t CountLoads(const std::vector<TPosition>& positions) {
  int64_t loads = 0, cached = -1;
  for (const TPosition& p : positions) {
    const int32_t c = int32_t(p.x), r = int32_t(p.y);
    for (int32_t tx = c / kTile; tx <= (c + 1) / kTile; ++tx) {
      for (int32_t ty = r / kTile; ty <= (r + 1) / kTile; ++ty) {
        if (ty * 2 + tx != cached) ++loads;
        cached = ty * 2 + tx;
      }
    }
  }
  return loads;
}

void RunGrid(benchmark::State& state, const std::vector<TPosition>& positions) {
  const std::vector<int16_t>& grid = Files().Grid();
  double sum = 0;
  for (auto _ : state) {
    for (const TPosition& p : positions) {
      const int32_t c = int32_t(p.x), r = int32_t(p.y);
      const size_t at = size_t(r) * kSide + size_t(c);
      const int16_t cells[4] = {grid[at], grid[at + 1], grid[at + kSide], grid[at + kSide + 1]};
      sum += Bilinear(cells, p.x - c, p.y - r);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations() * positions.size()));
}

void RunGroup(benchmark::State& state, const std::vector<TPosition>& positions, bool readOnly = true) {
  TTaRaster group(Files().List().c_str(), readOnly);
  double sum = 0;
  for (auto _ : state) {
    for (const TPosition& p : positions) {
      const int32_t c = int32_t(p.x), r = int32_t(p.y);
      int16_t cells[4];
      if (!group.GetPixelBlock(c, r, 2, 2, cells)) state.SkipWithError("no cells");
      sum += Bilinear(cells, p.x - c, p.y - r);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations() * positions.size()));
  state.counters["loads"] = double(CountLoads(positions));
  state.counters["lookups"] = double(positions.size());
}

void GridInsideTile(benchmark::State& state) { RunGrid(state, InsideTile()); }
void GroupInsideTile(benchmark::State& state) { RunGroup(state, InsideTile()); }
void GridProfile(benchmark::State& state) { RunGrid(state, Profile()); }
void GroupProfile(benchmark::State& state) { RunGroup(state, Profile()); }
void GridAlongBorder(benchmark::State& state) { RunGrid(state, AlongBorder()); }
void GroupAlongBorder(benchmark::State& state) { RunGroup(state, AlongBorder()); }
void WritableGroupInsideTile(benchmark::State& state) { RunGroup(state, InsideTile(), false); }
void WritableGroupProfile(benchmark::State& state) { RunGroup(state, Profile(), false); }

void TileSwitch(benchmark::State& state) {
  TTaRaster group(Files().List().c_str(), true);
  int tx = 0;
  for (auto _ : state) {
    tx = 1 - tx;
    benchmark::DoNotOptimize(group.GetTile(tx, 0));
  }
}

void PlainTileRead(benchmark::State& state) {
  const std::string name = Files().Tile("T00.taws");
  std::vector<char> file(sizeof(TAWSHEADER) + 2 * size_t(kDimension) * kDimension);
  std::vector<char> tile(2 * size_t(kTile) * kTile);
  for (auto _ : state) {
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::read(descriptor, file.data(), file.size()) != ssize_t(file.size())) {
      state.SkipWithError("read failed");
    }
    ::close(descriptor);
    for (int32_t r = 0; r < kTile; ++r) {
      std::memcpy(tile.data() + 2 * size_t(r) * kTile, file.data() + sizeof(TAWSHEADER) + 2 * size_t(r) * kDimension,
                  2 * size_t(kTile));
    }
    benchmark::DoNotOptimize(tile.data());
  }
}

}  // namespace

BENCHMARK(GridInsideTile);
BENCHMARK(GroupInsideTile);
BENCHMARK(GridProfile);
BENCHMARK(GroupProfile);
BENCHMARK(GridAlongBorder);
BENCHMARK(GroupAlongBorder);
BENCHMARK(WritableGroupInsideTile);
BENCHMARK(WritableGroupProfile);
BENCHMARK(TileSwitch);
BENCHMARK(PlainTileRead);

BENCHMARK_MAIN();
