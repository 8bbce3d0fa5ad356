// LoadMP of passports of 25,000 to 200,000 keys, beside the key/value reader
// alone reading the same file (the floor a passport load stands on). The time
// a key of LoadMP should stay flat as the file grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/BenchFolder.h"
#include "core/Ini.h"
#include "include/velmapi.h"

namespace {

const TBenchFolder& Folder() {
  static const TBenchFolder folder("velm-passport-bench");
  return folder;
}

// The dataset path whose passport holds count keys, written in reverse order
// of their names, so the reader has to sort them.
std::string PassportOf(int64_t count) {
  const std::string dataset = Folder() / ("keys" + std::to_string(count)).c_str();
  const std::string file = dataset + ".passport";
  if (FILE* out = std::fopen(file.c_str(), "wx")) {
    std::fputs("[COMMON]\r\nALIAS=bench\r\nBOUND=0,0,1,1\r\n", out);
    for (int64_t i = count - 1; i >= 0; --i) std::fprintf(out, "KEY%07lld=value %lld\r\n", (long long)i, (long long)i);
    std::fclose(out);
  }
  return dataset + ".spatial";
}

void LoadPassport(benchmark::State& state) {
  const std::string path = PassportOf(state.range(0));
  for (auto _ : state) {
    HMAPPASSPORT mp = CreateMP();
    if (!LoadMP(mp, path.c_str()) || GetAttributeCountMP(mp) != state.range(0)) state.SkipWithError("load failed");
    FreeMP(mp);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void ReadKeysOnly(benchmark::State& state) {
  const std::string path = PassportOf(state.range(0));
  const std::string file = path.substr(0, path.size() - std::string(".spatial").size()) + ".passport";
  for (auto _ : state) {
    TIni ini;
    if (!ini.LoadFile(file.c_str()) || !ini.ReadSection("COMMON")) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(ini.GetKeyCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void KeyCounts(benchmark::internal::Benchmark* benchmark) {
  for (const int64_t count : {25'000, 50'000, 100'000, 200'000}) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(LoadPassport)->Apply(KeyCounts);
BENCHMARK(ReadKeysOnly)->Apply(KeyCounts);

}  // namespace

BENCHMARK_MAIN();
