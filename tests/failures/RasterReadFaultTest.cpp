// Opening rasters, reading their heads and reading tile groups with one file
// call failed (EIO), each call of the workflow in turn, in a child each: a
// read error is a failure, never another answer. Every call answers its own
// value or its failure value, and no file but the one the caller named
// changes: a raster file that could not be read is never taken for a tile
// list (its user area may name tiles), a pyramid whose base could not be read
// is never drawn from another level, and a tile group never takes an unread
// tile for an absent one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/core/IoFaults.h"
#include "tests/raster/TawsFiles.h"

namespace {

using io_faults::TFaultAction;

constexpr unsigned kReadCalls = io_faults::kOpen | io_faults::kRead | io_faults::kStat | io_faults::kMap;

// The bytes of every file of the folder but one, by name.
std::map<std::string, std::string> FilesBesides(const std::string& folder, const std::string& named) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path() != named) files[entry.path().filename()] = ReadBytes(entry.path());
  }
  return files;
}

// Runs check in a child with call nth of the read calls under the folder
// failed (once, or from then on), for the first and last calls and a spread
// between (every call with VELM_FULL_SWEEP=1); each run must answer true and
// leave every file but named as it was.
template <class Check>
void SweepReadFaults(const std::string& folder, const std::string& named, Check check) {
  const std::map<std::string, std::string> before = FilesBesides(folder, named);
  for (const TFaultAction action : {TFaultAction::Fail, TFaultAction::FailFromThenOn}) {
    const io_faults::TFaultRun clean = io_faults::RunUnderFault({folder, kReadCalls, UINT64_MAX, action}, check);
    ASSERT_EQ(clean.answer, TChildAnswer::True) << "the workflow without a fault";
    ASSERT_GT(clean.calls, 0u);
    for (const uint64_t nth : io_faults::SweepPoints(clean.calls)) {
      const io_faults::TFaultRun run = io_faults::RunUnderFault({folder, kReadCalls, nth, action}, check);
      EXPECT_EQ(run.answer, TChildAnswer::True) << "call " << nth << " of " << clean.calls << " failed"
                                                << (action == TFaultAction::Fail ? " once" : " from then on");
      EXPECT_EQ(FilesBesides(folder, named), before) << "call " << nth << " failed";
    }
  }
}

// A sound tile of dimension 3 whose cells are all 7, its range stored.
std::string SmallTile() { return TawsBytes(3, [](int, int) { return 7; }, 7, 7); }

constexpr int kWidth = 64, kHeight = 48, kTile = 16;

// A raster file of 1-byte cells whose user area holds a tile list's line
// naming victim.taws beside it: read as a tile list, the file would be a
// group over that tile.
void WriteRasterNamingATile(const std::string& folder, const std::string& name) {
  ASSERT_TRUE(CreateRaster(name.c_str(), kWidth, kHeight, kTile, kTile, 1, 264));
  char head[264];
  ASSERT_EQ(ReadRasterHead(name.c_str(), head, int(sizeof head)), 264);
  const char line[] = "\n1, 10, 50, 11, 51, victim\n";
  std::memcpy(head + 88, line, sizeof line - 1);
  ASSERT_EQ(WriteRasterHead(name.c_str(), head, int(sizeof head)), 264);
  WriteFileBytes(folder + "/victim.taws", SmallTile());
  IRaster* group = OpenRaster(name.c_str(), 0, true);
  ASSERT_TRUE(group != nullptr);
  EXPECT_EQ(group->Width(), kWidth) << "the fixture opens as the raster file";
  group->Release();
}

// Whether the raster is the file's: its grid, a write answered and read
// back through a clone.
bool IsTheRasterFile(IRaster* raster, bool readOnly) {
  raster->AddRef();
  bool right = raster->Width() == kWidth && raster->Height() == kHeight && raster->CellSize() == 1;
  const uint8_t written = 0x5a;
  if (right && !readOnly) right = raster->SetPixel(3, 3, &written);
  if (IRaster* clone = raster->Clone(true)) {
    clone->AddRef();
    uint8_t cell = 0;
    if (clone->GetPixel(3, 3, &cell)) right = right && (readOnly || cell == written);
    clone->Release();
  }
  raster->Release();
  return right;
}

TEST(RasterReadFault, ARasterFileThatCannotBeReadIsNeverOpenedAsATileList) {
  const struct {
    const char* name;
    bool fileWritable;
    bool readOnly;
  } cases[] = {
      {"a read-only file opened for writing", false, false},
      {"a writable file opened for writing", true, false},
      {"a file opened read-only", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestFolder folder;
    const std::string name = folder / "terrain.raster";
    WriteRasterNamingATile(folder.Path(), name);
    if (!c.fileWritable) {
      ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    }
    SweepReadFaults(folder.Path(), name, [&] {
      RASTERHEAD head{};
      const int headLength = ReadRasterHeadEx(name.c_str(), &head, int(sizeof head));
      const bool ownHead = headLength == 0 || (headLength == 264 && head.width == kWidth);
      IRaster* raster = OpenRaster(name.c_str(), 0, c.readOnly);
      if (!raster) return ownHead;
      // A read-only file has no writable open: any raster answered is wrong.
      return ownHead && c.fileWritable && IsTheRasterFile(raster, c.readOnly);
    });
  }
}

// Base map.raster of 100 x 80 cells, its reduced level map.small of 50 x 40,
// each cell of its own value so that a level read for another shows.
constexpr int kBaseWidth = 100, kBaseHeight = 80;

uint8_t BaseCell(int c, int r) { return uint8_t(c + 3 * r); }
uint8_t SmallCell(int c, int r) { return uint8_t(200 - 7 * c - r); }

template <class Cell>
void WriteLevel(const std::string& name, int width, int height, Cell cell) {
  ASSERT_TRUE(CreateRaster(name.c_str(), width, height, kTile, kTile, 1, 264));
  std::vector<uint8_t> cells;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) cells.push_back(cell(c, r));
  }
  IRaster* raster = OpenRaster(name.c_str(), 0, false);
  ASSERT_TRUE(raster != nullptr);
  raster->AddRef();
  EXPECT_TRUE(raster->SetPixelBlock(0, 0, width, height, cells.data()));
  raster->Release();
}

// Whether the view's buffer holds the w x h cells from (x, y) on.
template <class Cell>
bool BufferHolds(IRasterView* view, int w, int h, int x, int y, Cell cell) {
  if (view->GetBufferSize() != w * h) return false;
  const uint8_t* buffer = view->GetBuffer();
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      if (buffer[r * w + c] != cell(x + c, y + r)) return false;
    }
  }
  return true;
}

TEST(RasterReadFault, ARasterViewWhoseBaseCannotBeReadFailsInsteadOfTakingAnotherLevel) {
  TTestFolder folder;
  WriteLevel(folder / "map.raster", kBaseWidth, kBaseHeight, BaseCell);
  WriteLevel(folder / "map.small", kBaseWidth / 2, kBaseHeight / 2, SmallCell);
  const std::string path = folder / "map";
  SweepReadFaults(folder.Path(), "", [&] {
    IRasterView* view = OpenRasterView(path.c_str());
    if (!view) return true;
    view->AddRef();
    const bool sized = (view->Width() == kBaseWidth && view->Height() == kBaseHeight) ||
                       (view->Width() == 0 && view->Height() == 0);
    const HDC dc = CreateCompatibleDC(nullptr);
    const bool whole = !view->Prepare(dc, 10, 8, 4, 4, 1) || BufferHolds(view, 10, 8, 4, 4, BaseCell);
    const bool reduced = !view->Prepare(dc, 10, 8, 0, 0, -2) || BufferHolds(view, 10, 8, 0, 0, SmallCell);
    DeleteDC(dc);
    view->Release();
    return sized && whole && reduced;
  });
}

// Two tiles of dimension 5 side by side, cell (r, c) = 10 r + c and
// 100 + 10 r + c, their ranges stored, and a third listed east of them whose
// file is absent.
constexpr int kTawsDimension = 5, kSide = kTawsDimension - 1;

int16_t GroupCell(int x, int y) { return int16_t((x / kSide) * 100 + 10 * y + x % kSide); }

void WriteGroupWithAnAbsentTile(const std::string& folder, const std::string& list) {
  for (int t = 0; t < 2; ++t) {
    const auto cell = [t](int r, int c) { return t * 100 + 10 * r + c; };
    WriteFileBytes(folder + "/T" + std::to_string(t) + ".taws",
                   TawsBytes(kTawsDimension, cell, cell(0, 0), cell(kSide, kSide)));
  }
  WriteTileList(list, {"1, 10, 50, 11, 51, T0", "2, 11, 50, 12, 51, T1", "3, 12, 50, 13, 51, T2"});
}

// Each read of a present tile answers its cells or false; the absent tile's
// part of a block stays as the caller had it, and a cell there is false.
bool ReadsTheGroup(IRaster* group) {
  bool right = true;
  for (const int x : {1, kSide + 2, 3}) {
    int16_t cell = -1;
    if (group->GetPixel(x, 2, &cell)) right = right && cell == GroupCell(x, 2);
  }
  int16_t absent = -1;
  right = right && !group->GetPixel(2 * kSide + 1, 1, &absent);
  const int w = 3 * kSide, h = 2;
  std::vector<int16_t> block(size_t(w * h), -1);
  if (group->GetPixelBlock(0, 1, w, h, block.data())) {
    for (int r = 0; r < h; ++r) {
      for (int x = 0; x < w; ++x) {
        const int16_t expected = x < 2 * kSide ? GroupCell(x, 1 + r) : int16_t(-1);
        right = right && block[size_t(r * w + x)] == expected;
      }
    }
  }
  return right;
}

TEST(RasterReadFault, ATileGroupFailsOverATileItCannotReadAndSkipsAnAbsentOne) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only group" : "writable group");
    TTestFolder folder;
    const std::string list = folder / "group.txt";
    WriteGroupWithAnAbsentTile(folder.Path(), list);
    SweepReadFaults(folder.Path(), "", [&] {
      IRaster* group = OpenTawsesRaster(list.c_str(), readOnly);
      if (!group) return true;
      group->AddRef();
      bool right = ReadsTheGroup(group);
      if (IRaster* clone = group->Clone(true)) {
        clone->AddRef();
        right = ReadsTheGroup(clone) && right;
        clone->Release();
      }
      group->Release();
      return right;
    });
  }
}

}  // namespace
