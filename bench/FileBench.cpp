// Sequential writing and reading of 1 GiB in 100-byte records through the
// window classes (TFileWriter64, TFileReader64), beside plain write(2) and
// read(2) of the same bytes, once in blocks of 1 MiB (the argument 1048500, a
// whole number of records) and once a call per record (the argument 100). The read benchmarks read
// one file from the page cache; every file is removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/FileReader64.h"
#include "core/FileWriter64.h"

namespace {

constexpr uint64_t FileBytes = uint64_t{1} << 30;
constexpr uint32_t RecordBytes = 100;
constexpr uint64_t RecordCount = FileBytes / RecordBytes;

const TBenchFolder& Folder() {
  static const TBenchFolder folder("velm-filebench");
  return folder;
}

// The record numbered i: its number followed by a filler that changes with it.
void MakeRecord(uint64_t i, char* record) {
  std::memcpy(record, &i, sizeof i);
  std::memset(record + sizeof i, static_cast<int>('a' + i % 26), RecordBytes - sizeof i);
}

// What a reader does with a record: enough to touch its bytes.
uint64_t Digest(const char* record) {
  uint64_t number;
  std::memcpy(&number, record, sizeof number);
  return number + static_cast<unsigned char>(record[RecordBytes - 1]);
}

void WriteWindow(benchmark::State& state) {
  const std::string name = Folder() / "window.bin";
  char record[RecordBytes];
  for (auto _ : state) {
    TFileWriter64 writer(name.c_str(), 1000000);
    for (uint64_t i = 0; i < RecordCount; ++i) {
      MakeRecord(i, record);
      if (!writer.Write(record, RecordBytes)) state.SkipWithError("write failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RecordCount * RecordBytes));
}

void WritePlain(benchmark::State& state) {
  const std::string name = Folder() / "plain.bin";
  std::vector<char> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t filled = 0;
    auto flush = [&] {
      if (::write(file, block.data(), filled) != static_cast<ssize_t>(filled)) state.SkipWithError("write failed");
      filled = 0;
    };
    for (uint64_t i = 0; i < RecordCount; ++i) {
      if (filled + RecordBytes > block.size()) flush();
      MakeRecord(i, block.data() + filled);
      filled += RecordBytes;
    }
    flush();
    ::close(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RecordCount * RecordBytes));
}

void ReadWindow(benchmark::State& state) {
  const std::string name = Folder() / "plain.bin";
  for (auto _ : state) {
    TFileReader64 reader(name.c_str(), 1000000);
    uint64_t sum = 0;
    for (uint64_t pos = 0; pos < RecordCount * RecordBytes; pos += RecordBytes) {
      const char* record = reader.Get(pos, RecordBytes);
      if (!record) {
        state.SkipWithError("read failed");
        break;
      }
      sum += Digest(record);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RecordCount * RecordBytes));
}

void ReadPlain(benchmark::State& state) {
  const std::string name = Folder() / "plain.bin";
  std::vector<char> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const int file = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t sum = 0;
    ssize_t got;
    while ((got = ::read(file, block.data(), block.size())) > 0) {
      const size_t end = static_cast<size_t>(got);
      for (size_t at = 0; at + RecordBytes <= end; at += RecordBytes) sum += Digest(block.data() + at);
    }
    ::close(file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RecordCount * RecordBytes));
}

constexpr int64_t Block = 1048500;
BENCHMARK(WriteWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(WritePlain)->Arg(Block)->Arg(RecordBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ReadWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ReadPlain)->Arg(Block)->Arg(RecordBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
