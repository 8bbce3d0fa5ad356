// Raster file access through TRaster beside plain file calls on the same
// bytes, all from the page cache (every benchmark is warmed first):
// - full-width strips of 256 rows of an 8192 x 8192 raster of 2-byte cells in
//   256 x 256 tiles, read with GetPixelBlock (view sizes of 300 and 10 MiB
//   named; the file is mapped whole either way) and written with
//   SetPixelBlock, beside pread and pwrite of the tile area in 1 MiB blocks;
// - random single cells (a fixed seed, 10^7 a run) with GetPixel and SetPixel
//   on a 2048 x 2048 raster, beside the same cells of an array in memory, and
//   GetPixel on the large raster opened with a view size of 10 MiB (10^5
//   cells a run, 10^4 through a window);
// - the strips and the random cells of the large raster through a window of
//   10 MiB ("Window" in the name): the object opened while a limit on the
//   address space left no room for the whole file, the limit lifted for the
//   run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "raster/files/RasterFile.h"
#include "raster/files/TiledRaster.h"
#include "tests/core/AddressSpace.h"

namespace {

constexpr int kBig = 8192;
constexpr int kSmall = 2048;
constexpr int kTile = 256;
constexpr int kCell = 2;
constexpr int64_t kStripBytes = int64_t(kBig) * kTile * kCell;
constexpr int64_t kBigBytes = int64_t(kBig) * kBig * kCell;
constexpr int64_t kBlock = 1 << 20;
constexpr int kRandomCells = 10000000;

const TBenchFolder& Folder() {
  static const TBenchFolder folder("velm-rasterbench");
  return folder;
}

// The raster file of that side, made and filled once.
std::string RasterFile(int side) {
  const std::string name = Folder() / (side == kBig ? "big.raster" : "small.raster");
  if (access(name.c_str(), F_OK) != 0) {
    if (!raster::CreateRaster(name.c_str(), side, side, kTile, kTile, kCell, 0)) std::abort();
    TRaster raster(name.c_str(), 300, false);
    std::vector<uint16_t> strip(size_t(side) * kTile);
    for (int y = 0; y < side; y += kTile) {
      for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint16_t(i + size_t(y));
      raster.SetPixelBlock(0, y, side, kTile, strip.data());
    }
  }
  return name;
}

// The large raster read-only with a view of viewMB, mapped whole, or
// (windowed) opened under a limit on the address space that leaves half the
// file's size, so that it maps a window.
std::unique_ptr<TRaster> OpenBig(int viewMB, bool windowed) {
  const std::string name = RasterFile(kBig);
  rlimit unlimited;
  if (getrlimit(RLIMIT_AS, &unlimited) != 0) std::abort();
  rlimit limit = unlimited;
  if (windowed) limit.rlim_cur = rlim_t(AddressSpace() + kBigBytes / 2);
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::abort();
  auto raster = std::make_unique<TRaster>(name.c_str(), viewMB, true);
  if (setrlimit(RLIMIT_AS, &unlimited) != 0) std::abort();
  return raster;
}

// The cell positions of the random benchmarks: a xorshift generator, fixed seed.
struct TRandomCells {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

void ReadStrips(TRaster& raster, std::vector<uint8_t>& strip) {
  for (int y = 0; y < kBig; y += kTile) {
    if (!raster.GetPixelBlock(0, y, kBig, kTile, strip.data())) std::abort();
  }
  benchmark::DoNotOptimize(strip.data());
}

void StripsGetPixelBlock(benchmark::State& state) {
  const std::unique_ptr<TRaster> raster = OpenBig(int(state.range(0)), state.range(1) != 0);
  std::vector<uint8_t> strip(static_cast<size_t>(kStripBytes));
  ReadStrips(*raster, strip);
  for (auto _ : state) ReadStrips(*raster, strip);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBigBytes);
}

void StripsSetPixelBlock(benchmark::State& state) {
  TRaster raster(RasterFile(kBig).c_str(), int(state.range(0)), false);
  std::vector<uint8_t> strip(size_t(kStripBytes), 3);
  for (auto _ : state) {
    for (int y = 0; y < kBig; y += kTile) {
      if (!raster.SetPixelBlock(0, y, kBig, kTile, strip.data())) std::abort();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBigBytes);
}

// The tile area of the large file in 1 MiB blocks, read or written.
template <bool Write>
void PlainBlocks(benchmark::State& state) {
  const int file = open(RasterFile(kBig).c_str(), Write ? O_RDWR : O_RDONLY);
  std::vector<uint8_t> block(size_t(kBlock), 3);
  auto pass = [&] {
    for (int64_t offset = 264; offset < 264 + kBigBytes; offset += kBlock) {
      const ssize_t done = Write ? pwrite(file, block.data(), size_t(kBlock), offset)
                                 : pread(file, block.data(), size_t(kBlock), offset);
      if (done != kBlock) std::abort();
    }
    benchmark::DoNotOptimize(block.data());
  };
  pass();
  for (auto _ : state) pass();
  close(file);
  state.SetBytesProcessed(int64_t(state.iterations()) * kBigBytes);
}

// The large raster's runs read 10^5 cells instead of 10^7, as they did when
// a 10 MiB view was moved by nearly every cell, so that the figures compare;
// through a window, which does move so, 10^4.
void RandomGetPixel(benchmark::State& state) {
  const int side = int(state.range(0));
  const bool windowed = state.range(1) != 0;
  const int count = side != kBig ? kRandomCells : windowed ? kRandomCells / 1000 : kRandomCells / 100;
  const std::unique_ptr<TRaster> raster =
      side == kBig ? OpenBig(10, windowed) : std::make_unique<TRaster>(RasterFile(side).c_str(), 10, true);
  uint16_t cell = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    TRandomCells random;
    for (int i = 0; i < count; ++i) {
      const uint64_t r = random.Next();
      raster->GetPixel(int(r % uint64_t(side)), int((r >> 32) % uint64_t(side)), &cell);
      sum += cell;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void RandomSetPixel(benchmark::State& state) {
  TRaster raster(RasterFile(kSmall).c_str(), 10, false);
  for (auto _ : state) {
    TRandomCells random;
    for (int i = 0; i < kRandomCells; ++i) {
      const uint64_t r = random.Next();
      const uint16_t cell = uint16_t(r);
      raster.SetPixel(int(r % kSmall), int((r >> 32) % kSmall), &cell);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRandomCells);
}

void RandomArrayCell(benchmark::State& state) {
  std::vector<uint16_t> cells(size_t(kSmall) * kSmall);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t(i);
  uint64_t sum = 0;
  for (auto _ : state) {
    TRandomCells random;
    for (int i = 0; i < kRandomCells; ++i) {
      const uint64_t r = random.Next();
      sum += cells[size_t((r >> 32) % kSmall) * kSmall + size_t(r % kSmall)];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRandomCells);
}

}  // namespace

BENCHMARK(StripsGetPixelBlock)->Args({300, 0})->Args({10, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(StripsGetPixelBlock)->Name("StripsGetPixelBlockWindow")->Args({10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBlocks<false>)->Name("StripsPread")->Unit(benchmark::kMillisecond);
BENCHMARK(StripsSetPixelBlock)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBlocks<true>)->Name("StripsPwrite")->Unit(benchmark::kMillisecond);
BENCHMARK(RandomGetPixel)->Args({kSmall, 0})->Args({kBig, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(RandomGetPixel)->Name("RandomGetPixelWindow")->Args({kBig, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(RandomSetPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(RandomArrayCell)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
