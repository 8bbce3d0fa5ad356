// Walks over the tiles a raster file holds: exact lists on small files of
// both layouts, every tile GetTile delivers among them, a transformed raster
// walking as its raster file does, and heads claiming huge grids over small
// files walked at once. The library's classes are known by their table of
// operations, also when first made by many threads at once; a client's raster
// made as a C client makes it is walked tile by tile; running out of room for
// classes is an error, not a wrong answer; an exit handler registered before
// the first raster still opens, walks and reads rasters.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "raster/files/CornerFile.h"
#include "raster/files/TilePresence.h"
#include "raster/files/TransformedRaster.h"
#include "raster/terrain/HeightModel.h"
#include "tests/core/CpuCost.h"
#include "tests/raster/RasterFixture.h"
#include "tests/raster/WindowFixture.h"

namespace {

using TTiles = std::vector<std::pair<int64_t, int64_t>>;

TTiles Walk(IRaster* raster, raster::TTileSpan columns, raster::TTileSpan rows) {
  TTiles tiles;
  raster::ForEachTile(raster, columns, rows, [&](int64_t tx, int64_t ty) { tiles.push_back({tx, ty}); });
  return tiles;
}

// Every tile GetTile delivers in the range is among the visited ones.
void ExpectDeliveredAreVisited(IRaster* raster, const TTiles& visited, raster::TTileSpan columns,
                               raster::TTileSpan rows) {
  const int64_t tilesX = (raster->Width() + raster->TileWidth() - 1) / raster->TileWidth();
  const int64_t tilesY = (raster->Height() + raster->TileHeight() - 1) / raster->TileHeight();
  for (int64_t ty = std::max<int64_t>(rows.first, 0); ty <= std::min(rows.last, tilesY - 1); ++ty) {
    for (int64_t tx = std::max<int64_t>(columns.first, 0); tx <= std::min(columns.last, tilesX - 1); ++tx) {
      if (raster->GetTile(int(tx), int(ty))) {
        EXPECT_NE(std::find(visited.begin(), visited.end(), std::pair{tx, ty}), visited.end()) << tx << ", " << ty;
      }
    }
  }
}

struct TWalkCase {
  raster::TTileSpan columns, rows;
  TTiles expected;
};

// 10 x 10 one-byte cells in 4 x 4 tiles, 3 x 3 tiles of 16 bytes, cut after
// four tiles and half the fifth: tiles 0 to 3 lie inside the file.
TEST(TilePresence, ASequentialFileHoldsItsLeadingTiles) {
  TTestFolder folder;
  const std::string path = folder / "cut.raster";
  ASSERT_TRUE(raster::CreateRaster(path.c_str(), 10, 10, 4, 4, 1, 0));
  WriteBytes(path, ReadBytes(path).substr(0, 264 + 4 * 16 + 8));
  TAutoRelease<IRaster> file(new TRaster(path.c_str(), 10, true));
  TAutoRelease<ITransformedRaster> transformed(new TTransformedRaster(path.c_str(), true, false));
  const TWalkCase cases[] = {
      {{0, 2}, {0, 2}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {{-5, 99}, {-5, 99}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {{1, 2}, {0, 2}, {{1, 0}, {2, 0}}},
      {{0, 0}, {1, 1}, {{0, 1}}},
      {{1, 2}, {1, 2}, {}},
      {{2, 1}, {0, 2}, {}},
      {{0, 2}, {2, 0}, {}},
  };
  for (const TWalkCase& c : cases) {
    const TTiles visited = Walk(file.Get(), c.columns, c.rows);
    EXPECT_EQ(visited, c.expected) << c.columns.first << ".." << c.columns.last;
    EXPECT_EQ(Walk(transformed.Get(), c.columns, c.rows), c.expected) << "the transformed raster walks its file";
    ExpectDeliveredAreVisited(file.Get(), visited, c.columns, c.rows);
  }
}

// 24 x 20 cells in 8 x 8 tiles (3 x 3 tiles): a record counts when its
// stored bytes lie inside the file, whatever they hold.
TEST(TilePresence, ATableFileHoldsTheTilesItsRecordsPointInto) {
  TTestFolder folder;
  const std::string path = folder / "table.raster";
  TTableRaster table(24, 20, 8, 8, 1);
  const std::string raw(64, '\x05');
  table.SetStored(0, raw);
  table.SetRecord(1, 0, 0);                                    // absent
  table.SetStored(2, std::string("\x01\x00\x40\x00\x07", 5));  // coded: 64 cells of 7
  table.SetStored(3, std::string("\x02\x00\x40\x00\x07", 5));  // coded with an unknown method
  table.SetRecord(4, -264, 64);                                // a negative offset
  table.SetStored(5, raw);
  table.SetRecord(6, 264, 0);       // no bytes
  table.SetRecord(7, 1 << 20, 64);  // past the file
  table.SetStored(8, raw);
  table.Write(path);
  TAutoRelease<IRaster> file(new TRaster(path.c_str(), 10, true));
  const TWalkCase cases[] = {
      {{0, 2}, {0, 2}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {2, 2}}},
      {{INT64_MIN, INT64_MAX}, {INT64_MIN, INT64_MAX}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {2, 2}}},
      {{1, 2}, {1, 2}, {{2, 1}, {2, 2}}},
      {{1, 1}, {0, 2}, {}},
  };
  for (const TWalkCase& c : cases) {
    const TTiles visited = Walk(file.Get(), c.columns, c.rows);
    EXPECT_EQ(visited, c.expected) << c.columns.first << ".." << c.columns.last;
    ExpectDeliveredAreVisited(file.Get(), visited, c.columns, c.rows);
  }
  EXPECT_EQ(file->GetTile(0, 1), nullptr) << "visited, but its method is unknown";
}

// Heads claiming grids of 2^31 - 1 tiles and of nearly 10^9 tiles over files
// of a few kilobytes: a walk over the whole claim costs the tiles there, as
// much as over the same file whose head claims only those (within a few
// times), not the thousands of times as much of a walk over the claim.
TEST(TilePresence, HugeClaimsOverSmallFilesAreWalkedAtOnce) {
  TTestFolder folder;
  const struct {
    int64_t width, height, tile, cellSize, fileBytes;
    int64_t stored;
  } cases[] = {
      {INT32_MAX, 1, 1, 2, 24840, (24840 - 264) / 2},
      {1000000, 1000000, 32, 2, 264 + 5 * 2048 + 100, 5},
  };
  // The present tiles of the whole claim and of its fourth column.
  const auto walk = [](IRaster* raster) {
    int64_t count = 0;
    raster::ForEachTile(raster, {0, INT32_MAX}, {0, INT32_MAX}, [&](int64_t, int64_t) { ++count; });
    raster::ForEachTile(raster, {3, 3}, {0, INT32_MAX}, [&](int64_t, int64_t) { ++count; });
    return count;
  };
  for (const auto& c : cases) {
    const std::string path = folder / "claim.raster", honestPath = folder / "honest.raster";
    const std::string cells(size_t(c.fileBytes) - 264, '\0');
    RASTERHEAD head = MakeHead(c.width, c.height, c.tile, c.tile, c.cellSize);
    head.dataOffset = raster::kHeadBytes;
    head.fileLength = INT64_MAX;
    WriteBytes(path, HeadBytes(head) + cells);
    head.width = c.stored * c.tile;
    head.height = c.tile;
    WriteBytes(honestPath, HeadBytes(head) + cells);
    TAutoRelease<IRaster> file(new TRaster(path.c_str(), 10, true)), honest(new TRaster(honestPath.c_str(), 10, true));
    int64_t lastColumn = -1;
    raster::ForEachTile(file.Get(), {0, INT32_MAX}, {0, INT32_MAX}, [&](int64_t tx, int64_t ty) {
      lastColumn = tx;
      EXPECT_EQ(ty, 0);
    });
    EXPECT_EQ(walk(file.Get()), c.stored + 1) << c.width;
    EXPECT_EQ(walk(honest.Get()), c.stored + 1) << c.width;
    EXPECT_EQ(lastColumn, c.stored - 1);
    EXPECT_NE(file->GetTile(int(c.stored - 1), 0), nullptr);
    EXPECT_EQ(file->GetTile(int(c.stored), 0), nullptr);
    const double cost = CostRatio([&] { walk(file.Get()); }, [&] { walk(honest.Get()); });
    EXPECT_LT(cost, 10) << "a walk bounded by the file";
  }
}

// A class of the library's kind, one for every N, whose only tile is (N, N).
template <int N>
class TOneTileRaster : public TProbeRaster, public raster::TTilePresence {
 public:
  TOneTileRaster() : TProbeRaster(1, 1, 1, 1, false) { raster::TRasterClass<TOneTileRaster>::Record(this); }

  void ForEachPresentTile(raster::TTileSpan, raster::TTileSpan, const raster::TTileVisit& visit) override {
    visit(N, N);
  }
};

// A raster as a C client makes one: a struct whose first member is its own
// table of operations, with no type information. Lookups and walks only
// compare the table's address, so its operations are never called.
struct TClientTable {
  void (*operations[14])();
};
struct TClientRaster {
  const TClientTable* table;
};

TEST(TilePresence, OnlyTheLibrarysOwnClassesAreKnown) {
  TTestFolder folder;
  const std::string path = folder / "small.raster";
  ASSERT_TRUE(raster::CreateRaster(path.c_str(), 10, 10, 4, 4, 1, 0));
  auto* file = new TRaster(path.c_str(), 10, true);
  TAutoRelease<IRaster> heldFile(file);
  auto* transformed = new TTransformedRaster(path.c_str(), true, false);
  TAutoRelease<IRaster> heldTransformed(transformed);

  EXPECT_EQ(raster::FindTilePresence(file), static_cast<raster::TTilePresence*>(file));
  EXPECT_EQ(raster::FindTilePresence(transformed), static_cast<raster::TTilePresence*>(transformed));
  EXPECT_EQ(raster::TRasterClass<TRaster>::Find(file), file);
  EXPECT_EQ(raster::TRasterClass<TTransformedRaster>::Find(transformed), transformed);
  EXPECT_EQ(raster::TRasterClass<TRaster>::Find(transformed), nullptr);
  EXPECT_EQ(raster::TRasterClass<TTransformedRaster>::Find(file), nullptr);

  static const TClientTable kTable{};
  TClientRaster client{&kTable};
  IRaster* clientRaster = reinterpret_cast<IRaster*>(&client);
  EXPECT_EQ(raster::FindTilePresence(clientRaster), nullptr);
  EXPECT_EQ(raster::TRasterClass<TRaster>::Find(clientRaster), nullptr);
  EXPECT_EQ(Walk(clientRaster, {0, 2}, {0, 1}), (TTiles{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));

  EXPECT_EQ(raster::FindTilePresence(nullptr), nullptr);
  EXPECT_EQ(raster::TRasterClass<TRaster>::Find(nullptr), nullptr);
}

// Eight threads make their first objects of two new classes at the same
// moment; every object is found as what it is.
TEST(TilePresence, ClassesFirstMadeByManyThreadsAtOnceAreKnown) {
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < 50; ++round) {
        TOneTileRaster<1> first;
        TOneTileRaster<2> second;
        if (raster::FindTilePresence(&first) != static_cast<raster::TTilePresence*>(&first)) ++wrong;
        if (Walk(&second, {0, 9}, {0, 9}) != TTiles{{2, 2}}) ++wrong;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Ten new classes in a process whose room holds eight in all: the classes
// past the room refuse their objects with an error, and a class recorded
// before keeps being found.
template <int... N>
bool RefusesClassesPastTheRoom(std::integer_sequence<int, N...>) {
  const auto known = [] {
    TOneTileRaster<1> object;
    return raster::FindTilePresence(&object) == static_cast<raster::TTilePresence*>(&object);
  };
  if (!known()) return false;
  int refused = 0;
  bool found = true;
  const auto make = [&](auto* tag) {
    using TClass = std::remove_pointer_t<decltype(tag)>;
    try {
      TClass object;
      found = found && raster::FindTilePresence(&object) == static_cast<raster::TTilePresence*>(&object);
    } catch (const char* text) {
      refused += std::strcmp(text, "too many raster classes") == 0;
    }
  };
  (make(static_cast<TOneTileRaster<100 + N>*>(nullptr)), ...);
  return refused >= 2 && found && known();
}

TEST(TilePresence, RoomForClassesRunsOutWithAnError) {
  EXPECT_EXIT(std::exit(RefusesClassesPastTheRoom(std::make_integer_sequence<int, 10>()) ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

// The folder of the exit handler's files: plain bytes, which exit leaves
// alone.
char gExitFolder[] = "/tmp/velm-exit-XXXXXX";

std::string InExitFolder(const char* name) { return std::string(gExitFolder) + "/" + name; }

// Opens the height model of 10 x 10 cells of 0 in 3 x 3 tiles, walks its
// tiles and reads a height, then ends the process: 0 when all answered.
void OpenWalkAndReadAtExit() {
  bool answered = false;
  {
    TAutoRelease<ITransformedRaster> dem(raster::OpenDem(InExitFolder("dem.raster").c_str()));
    int tiles = 0;
    if (dem) raster::ForEachTile(dem.Get(), {0, 9}, {0, 9}, [&](int64_t, int64_t) { ++tiles; });
    answered = dem && tiles == 9 && raster::DemHeight(dem.Get(), 5, 5) == 0;
  }
  std::filesystem::remove_all(gExitFolder);
  std::_Exit(answered ? 0 : 1);
}

// A client that registers its exit handler first thing, before its first
// raster, so that everything the library makes on the way comes after it:
// what is destroyed at exit is destroyed before the handler runs.
void ExitThroughHandlerRegisteredFirst() {
  if (!mkdtemp(gExitFolder)) std::_Exit(2);
  const std::string name = InExitFolder("dem.raster");
  const double bound[4] = {0, 0, 10, 10};
  if (!raster::CreateRaster(name.c_str(), 10, 10, 4, 4, 2, 0) ||
      !WriteCornerFile(InExitFolder("dem.corners").c_str(), 10, 10, bound)) {
    std::_Exit(3);
  }
  std::atexit(OpenWalkAndReadAtExit);
  {
    TAutoRelease<ITransformedRaster> first(raster::OpenDem(name.c_str()));
    if (first) raster::ForEachTile(first.Get(), {0, 9}, {0, 9}, [](int64_t, int64_t) {});
  }
  std::exit(4);
}

// The child is a fresh run of this program, so no raster was made in it
// before the handler was registered.
TEST(TilePresence, RastersServeAnExitHandlerRegisteredFirst) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitThroughHandlerRegisteredFirst(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
