// Two processes writing one tile through tile groups of their own and letting
// it go at the same moment, round after round: the height range stored
// after both let go covers both writes. Each release scans the cells and
// stores the range under a lock of the file; unordered, a release that
// scanned before the other's write could store its stale range last.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "platform/os/FileHandle.h"
#include "raster/terrain/TileGroupRaster.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/TawsFiles.h"

namespace {

constexpr int kProcesses = 2;
constexpr int kRounds = 3000;
// A tile large enough that a release's scan takes a while (about 90,000
// cells), so that the other process's write can fall inside it.
constexpr int32_t kDimension = 301;

// Lives in memory shared by the processes.
struct TShared {
  std::atomic<int> arrived{0};
  std::atomic<int> generation{0};
  std::atomic<int> staleRounds{0};
  std::atomic<int> firstStale{-1};
  // Set by a process that could not go on, so that the other stops waiting.
  std::atomic<bool> abandoned{false};

  // Waits until every process has arrived.
  void Barrier() {
    const int generationNow = generation.load();
    if (arrived.fetch_add(1) + 1 == kProcesses) {
      arrived.store(0);
      generation.fetch_add(1);
      return;
    }
    while (generation.load() == generationNow && !abandoned.load()) sched_yield();
  }
};

// The stored range of the tile file, read through the file.
bool StoredRange(const std::string& tile, int32_t& low, int32_t& high) {
  const os::FileHandle file = os::FileHandle::OpenRead(tile.c_str());
  return file && file.ReadAt(offsetof(TAWSHEADER, minHeight), &low, sizeof low) &&
         file.ReadAt(offsetof(TAWSHEADER, maxHeight), &high, sizeof high);
}

// Process 0 raises cell (0, 0) to 1000 + round and process 1 lowers cell
// (1, 0) to -(1000 + round), every other cell holding 0: after a round the
// range is exactly [-(1000 + round), 1000 + round], and a release that missed
// the other's write of that round would store last round's end instead.
void WriteAndRelease(TShared& shared, int process, const std::string& list, const std::string& tile) {
  TTaRaster group(list.c_str(), false);
  for (int round = 0; round < kRounds; ++round) {
    shared.Barrier();
    const int16_t value = int16_t(process == 0 ? 1000 + round : -(1000 + round));
    if (!group.SetPixel(process, 0, &value)) shared.staleRounds.fetch_add(1);
    group.Flush();
    shared.Barrier();
    if (process != 0) continue;
    int32_t low = 0, high = 0;
    if (!StoredRange(tile, low, high) || low != -(1000 + round) || high != 1000 + round) {
      shared.staleRounds.fetch_add(1);
      int none = -1;
      shared.firstStale.compare_exchange_strong(none, round);
    }
  }
}

TEST(SharedTileRelease, TheLastOfTwoProcessesLettingATileGoStoresARangeCoveringBoth) {
  TTestFolder folder;
  const std::string list = folder / "group.txt";
  const std::string tile = folder / "E010N50.taws";
  WriteFileBytes(tile, TawsBytes(kDimension, [](int, int) { return 0; }));
  WriteTileList(list, {"1, 10, 50, 11, 51, E010N50"});
  void* memory = ::mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  TShared* shared = new (memory) TShared;
  pid_t children[kProcesses];
  for (int process = 0; process < kProcesses; ++process) {
    children[process] = ::fork();
    ASSERT_GE(children[process], 0);
    if (children[process] == 0) {
      try {
        WriteAndRelease(*shared, process, list, tile);
      } catch (...) {
        shared->abandoned.store(true);
        ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(shared->staleRounds.load(), 0) << "first in round " << shared->firstStale.load() << " of " << kRounds;
  ::munmap(memory, sizeof(TShared));
}

}  // namespace
