// Writes 400,000 line records of 10 vertices through the spatial writer
// exports (AddRecordSW) and walks them back with NextSR and GetMetricSR, in
// the binary and the text format, beside plain write(2) and read(2) of the
// same bytes in 1 MiB blocks. Bytes are the bytes of each file. The text
// figures also give coordinate conversions a second, beside the conversions
// alone (DoubleToText and TextToDouble of the same coordinates), the bound
// that text formats cannot pass. The files live in a temporary folder that is
// removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/TextConvert.h"
#include "include/velmapi.h"

namespace {

constexpr int RecordCount = 400'000;
constexpr int VertexCount = 10;
constexpr int64_t Conversions = int64_t(RecordCount) * 2 * VertexCount;
constexpr size_t Block = 1 << 20;

const TBenchFolder& Folder() {
  static const TBenchFolder folder("velm-spatial-bench");
  return folder;
}

// A line of 10 vertices in projected metres, different for every record.
void FillRecord(int record, double* xy) {
  for (int k = 0; k < VertexCount; ++k) {
    xy[2 * k] = 412000.25 + (record % 1000) * 12.5 + k * 3.75;
    xy[2 * k + 1] = 6120000.5 + (record / 1000) * 8.125 - k * 1.5;
  }
}

void CountConversions(benchmark::State& state) {
  state.counters["conversions"] =
      benchmark::Counter(double(Conversions), benchmark::Counter::kIsIterationInvariantRate);
}

void Report(benchmark::State& state, const std::string& path, bool text) {
  state.SetItemsProcessed(int64_t(state.iterations()) * RecordCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
  if (text) CountConversions(state);
}

void WriteRecords(benchmark::State& state, const char* name, bool binary) {
  const std::string path = Folder() / name;
  const int counts[] = {VertexCount};
  double xy[2 * VertexCount];
  for (auto _ : state) {
    HSPATIALWRITER writer = CreateExSW(path.c_str(), binary);
    if (!writer) state.SkipWithError("no writer");
    for (int i = 0; writer && i < RecordCount; ++i) {
      FillRecord(i, xy);
      if (AddRecordSW(writer, i + 1, 2, counts, xy, 1) < 0) state.SkipWithError("write failed");
    }
    FreeSW(writer);
  }
  Report(state, path, !binary);
}

void ReadRecords(benchmark::State& state, const char* name, bool binary) {
  const std::string path = Folder() / name;
  for (auto _ : state) {
    HSPATIALREADER reader = CreateExSR(path.c_str(), binary);
    int records = 0;
    double sum = 0;
    while (reader && NextSR(reader)) {
      sum += GetMetricSR(reader)[2 * VertexCount - 1];
      ++records;
    }
    FreeSR(reader);
    benchmark::DoNotOptimize(sum);
    if (records != RecordCount) state.SkipWithError("records lost");
  }
  Report(state, path, !binary);
}

// As many bytes as the named file holds, written with write(2) in 1 MiB blocks.
void PlainWrite(benchmark::State& state, const char* like) {
  const uint64_t total = std::filesystem::file_size(Folder() / like);
  const std::string path = Folder() / "plain.bytes";
  const std::vector<char> block(Block, 'x');
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    for (uint64_t done = 0; done < total;) {
      const ssize_t n = write(fd, block.data(), size_t(std::min<uint64_t>(block.size(), total - done)));
      if (n <= 0) {
        state.SkipWithError("write failed");
        break;
      }
      done += uint64_t(n);
    }
    close(fd);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * total));
}

// The named file read with read(2) in 1 MiB blocks, every 8th byte touched.
void PlainRead(benchmark::State& state, const char* name) {
  const std::string path = Folder() / name;
  std::vector<char> block(Block);
  uint64_t total = 0;
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t sum = 0;
    ssize_t n;
    total = 0;
    while ((n = read(fd, block.data(), block.size())) > 0) {
      for (ssize_t at = 0; at < n; at += 8) sum += uint8_t(block[size_t(at)]);
      total += uint64_t(n);
    }
    close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * total));
}

// The coordinates of every record turned into text, and nothing else.
void ConvertToText(benchmark::State& state) {
  double xy[2 * VertexCount];
  for (auto _ : state) {
    size_t length = 0;
    for (int i = 0; i < RecordCount; ++i) {
      FillRecord(i, xy);
      for (const double value : xy) length += DoubleToText(value).size();
    }
    benchmark::DoNotOptimize(length);
  }
  CountConversions(state);
}

// The texts of every record's coordinates read back, and nothing else.
void ConvertFromText(benchmark::State& state) {
  std::vector<std::string> texts;
  double xy[2 * VertexCount];
  for (int i = 0; i < 1000; ++i) {
    FillRecord(i, xy);
    for (const double value : xy) texts.push_back(DoubleToText(value));
  }
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < RecordCount / 1000; ++i) {
      for (const std::string& text : texts) sum += TextToDouble(text.c_str());
    }
    benchmark::DoNotOptimize(sum);
  }
  CountConversions(state);
}

void BinaryWrite(benchmark::State& state) { WriteRecords(state, "lines.bspatial", true); }
void BinaryPlainWrite(benchmark::State& state) { PlainWrite(state, "lines.bspatial"); }
void BinaryRead(benchmark::State& state) { ReadRecords(state, "lines.bspatial", true); }
void BinaryPlainRead(benchmark::State& state) { PlainRead(state, "lines.bspatial"); }
void TextWrite(benchmark::State& state) { WriteRecords(state, "lines.spatial", false); }
void TextPlainWrite(benchmark::State& state) { PlainWrite(state, "lines.spatial"); }
void TextRead(benchmark::State& state) { ReadRecords(state, "lines.spatial", false); }
void TextPlainRead(benchmark::State& state) { PlainRead(state, "lines.spatial"); }

// In this order: each read and plain call needs the file its writer made.
BENCHMARK(BinaryWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BinaryPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BinaryRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BinaryPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(TextWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(TextPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(TextRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(TextPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ConvertToText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ConvertFromText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
