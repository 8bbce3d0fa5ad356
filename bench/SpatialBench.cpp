// Writes and reads back 1,000,000 line records of 10 vertices in the text and
// the binary spatial format, beside a plain write(2) of as many bytes as each
// format's file holds. Items are records; bytes are the bytes of the file.
// The files live in a temporary folder that is removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "vector/BinarySpatial.h"
#include "vector/TextSpatial.h"

namespace {

constexpr int RecordCount = 1'000'000;
constexpr int VertexCount = 10;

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

void Report(benchmark::State& state, const std::string& path) {
  state.SetItemsProcessed(int64_t(state.iterations()) * RecordCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

template <class Writer>
void WriteRecords(benchmark::State& state, const char* name) {
  const std::string path = Folder() / name;
  const int counts[] = {VertexCount};
  double xy[2 * VertexCount];
  for (auto _ : state) {
    Writer writer(path.c_str());
    for (int i = 0; i < RecordCount; ++i) {
      FillRecord(i, xy);
      writer.AddRecord(i + 1, 2, counts, xy, 1, nullptr);
    }
  }
  Report(state, path);
}

template <class Reader>
void ReadRecords(benchmark::State& state, const char* name) {
  const std::string path = Folder() / name;
  for (auto _ : state) {
    Reader reader(path.c_str());
    int records = 0;
    double sum = 0;
    while (reader.Next()) {
      sum += reader.GetMetric()[2 * VertexCount - 1];
      ++records;
    }
    benchmark::DoNotOptimize(sum);
    if (records != RecordCount) state.SkipWithError("records lost");
  }
  Report(state, path);
}

// As many bytes as the named file holds, written with write(2) in 1 MiB pieces.
void PlainWrite(benchmark::State& state, const char* like) {
  const std::string source = Folder() / like;
  const std::string path = Folder() / "plain.bytes";
  const uint64_t total = std::filesystem::file_size(source);
  const std::vector<char> piece(1 << 20, 'x');
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    for (uint64_t done = 0; done < total;) {
      const ssize_t n = write(fd, piece.data(), size_t(std::min<uint64_t>(piece.size(), total - done)));
      if (n <= 0) {
        state.SkipWithError("write failed");
        break;
      }
      done += uint64_t(n);
    }
    close(fd);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * RecordCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}

void TextWrite(benchmark::State& state) { WriteRecords<velm::TSpatialWriter>(state, "lines.spatial"); }
void TextRead(benchmark::State& state) { ReadRecords<velm::TSpatialReader>(state, "lines.spatial"); }
void TextPlainWrite(benchmark::State& state) { PlainWrite(state, "lines.spatial"); }
void BinaryWrite(benchmark::State& state) { WriteRecords<velm::TBinarySpatialWriter>(state, "lines.bspatial"); }
void BinaryRead(benchmark::State& state) { ReadRecords<velm::TBinarySpatialReader64>(state, "lines.bspatial"); }
void BinaryPlainWrite(benchmark::State& state) { PlainWrite(state, "lines.bspatial"); }

// In this order: each read and plain write needs the file its writer made.
BENCHMARK(TextWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TextRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TextPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BinaryWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BinaryRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BinaryPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
