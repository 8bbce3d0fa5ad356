// Insert and find of 1,000,000 random keys in the string index and the 64-bit
// key index, beside std::map and std::unordered_map on the same keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "include/velmapi.h"

namespace {

// Every benchmark walks exactly this many keys per iteration, and the item counts below use it as
// well.
constexpr int KeyCount = 1'000'000;

// Built on the first call and kept, seeded with 42, so every benchmark and every run sees the same
// list: a random 64-bit number, a space and a number from 0 to 999.
const std::vector<std::string>& StringKeys() {
  static const std::vector<std::string> keys = [] {
    std::mt19937_64 random(42);
    std::vector<std::string> made;
    made.reserve(KeyCount);
    for (int i = 0; i < KeyCount; ++i) made.push_back(std::to_string(random()) + " " + std::to_string(random() % 1000));
    return made;
  }();
  return keys;
}

// Cached in the same way, with seed 7; each key is one raw 64-bit draw.
const std::vector<uint64_t>& IntegerKeys() {
  static const std::vector<uint64_t> keys = [] {
    std::mt19937_64 random(7);
    std::vector<uint64_t> made(KeyCount);
    for (auto& key : made) key = random();
    return made;
  }();
  return keys;
}

void StringIndexInsertFind(benchmark::State& state) {
  const auto& keys = StringKeys();
  for (auto _ : state) {
    HSTRINGINDEX index = CreateSI();
    // The value stored is the key's position, so key i maps to i.
    for (size_t i = 0; i < keys.size(); ++i) InsertSI(index, keys[i].c_str(), int(i));
    int value = 0;
    // DoNotOptimize keeps each find's result so the lookups are not dropped; value only receives
    // the found value.
    for (const auto& key : keys) benchmark::DoNotOptimize(FindSI(index, key.c_str(), &value));
    // Freed inside the loop so each iteration starts from an empty index, and the free is timed
    // too.
    FreeSI(index);
  }
  state.SetItemsProcessed(state.iterations() * KeyCount);
}

template <class Map>
void StringMapInsertFind(benchmark::State& state) {
  const auto& keys = StringKeys();
  for (auto _ : state) {
    Map map;
    // The map is built and destroyed within each iteration, matching the create and free timed for
    // the index; emplace keeps the first value for a repeated key.
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], int(i));
    for (const auto& key : keys) benchmark::DoNotOptimize(map.find(key));
  }
  // Items are keys: each iteration inserts and then finds all KeyCount of them.
  state.SetItemsProcessed(state.iterations() * KeyCount);
}

void Int64IndexInsertFind(benchmark::State& state) {
  const auto& keys = IntegerKeys();
  for (auto _ : state) {
    HINT64INDEX index = CreateII64();
    for (size_t i = 0; i < keys.size(); ++i) InsertII64(index, keys[i], int(i));
    int value = 0;
    for (uint64_t key : keys) benchmark::DoNotOptimize(FindII64(index, key, &value));
    FreeII64(index);
  }
  state.SetItemsProcessed(state.iterations() * KeyCount);
}

template <class Map>
void Int64MapInsertFind(benchmark::State& state) {
  const auto& keys = IntegerKeys();
  for (auto _ : state) {
    Map map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], int(i));
    for (uint64_t key : keys) benchmark::DoNotOptimize(map.find(key));
  }
  state.SetItemsProcessed(state.iterations() * KeyCount);
}

// Milliseconds, since one iteration handles a million keys.
BENCHMARK(StringIndexInsertFind)->Unit(benchmark::kMillisecond);
BENCHMARK(StringMapInsertFind<std::map<std::string, int>>)->Unit(benchmark::kMillisecond);
BENCHMARK(StringMapInsertFind<std::unordered_map<std::string, int>>)->Unit(benchmark::kMillisecond);
BENCHMARK(Int64IndexInsertFind)->Unit(benchmark::kMillisecond);
BENCHMARK(Int64MapInsertFind<std::map<uint64_t, int>>)->Unit(benchmark::kMillisecond);
BENCHMARK(Int64MapInsertFind<std::unordered_map<uint64_t, int>>)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
