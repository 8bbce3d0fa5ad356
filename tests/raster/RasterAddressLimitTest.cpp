// A raster file larger than the address space a process has left (RLIMIT_AS,
// set in a child): every raster object, read-only, writable, transformed or
// a view's level, maps a window instead of the whole file and answers every
// call as the whole-file mapping answers it in the test process. The file
// is sparse but for the tile rows the calls read, so it costs little disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/os/FileHandle.h"
#include "raster/drawing/RasterView.h"
#include "raster/files/CornerFile.h"
#include "raster/files/OpenRaster.h"
#include "raster/files/TransformedRaster.h"
#include "raster/terrain/HeightModel.h"
#include "tests/core/AddressSpace.h"
#include "tests/core/ChildProcess.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/RasterFixture.h"

namespace {

using TLines = std::vector<std::string>;

// 16384 x 16384 two-byte cells in tiles of 256: 64 x 64 tiles of 128 KiB,
// a tile row of 8 MiB, 512 MiB in all. Tile rows 0, 31, 32 and 63 hold
// random cells; the others are a hole.
constexpr int kSide = 16384;
constexpr int kTile = 256;
constexpr int kTiles = kSide / kTile;
constexpr int64_t kTileBytes = int64_t(kTile) * kTile * 2;
constexpr int64_t kFileBytes = raster::kHeadBytes + int64_t(kTiles) * kTiles * kTileBytes;
constexpr int kFilledRows[] = {0, 31, 32, kTiles - 1};
constexpr int64_t kMiB = 1 << 20;
// The address space a child has left: a few windows, far from the file.
constexpr int64_t kRoom = 96 * kMiB;
// Under a 10 x 10 km bound, a cell is 10000 / 16384 m wide.
constexpr double kBound[4] = {0, 0, 10000, 10000};

std::string Digest(const void* data, size_t size) {
  uint64_t hash = 14695981039346656037u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211u;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string Line(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) line += part + " ";
  return line;
}

std::string Text(int64_t value) { return std::to_string(value); }

// A cell position in a tile row that holds cells; i-th of a fixed sequence.
struct TCellPick {
  std::mt19937 random{7};
  std::pair<int, int> Next(int i) {
    const int x = int(random() % kSide);
    return {x, kFilledRows[i % 4] * kTile + int(random() % kTile)};
  }
};

// What a raster answers to a fixed round of calls: its grid, 1000 cells of
// the filled tile rows and the four corner cells, cells off the grid, blocks
// across tile rows and columns, reaching off the grid and past its bottom
// edge, and tiles, among them the last and one past the grid. A block or a
// tile is answered by a digest of its cells.
TLines RasterAnswers(IRaster* raster) {
  TLines lines = {Line({"grid", Text(raster->Width()), Text(raster->Height()), Text(raster->TileWidth()),
                        Text(raster->TileHeight()), Text(raster->CellSize()), Text(raster->FileSize())})};
  TCellPick pick;
  std::vector<std::pair<int, int>> cells = {{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1},
                                            {kSide, 0}, {0, -1}};
  for (int i = 0; i < 1000; ++i) cells.push_back(pick.Next(i));
  for (const auto& [x, y] : cells) {
    uint16_t cell = 0xABCD;
    const bool answer = raster->GetPixel(x, y, &cell);
    lines.push_back(Line({"cell", Text(x), Text(y), Text(answer), Text(cell)}));
  }
  const struct {
    int x, y, w, h;
  } blocks[] = {
      {0, 0, kSide, 40},                   // a whole tile row's width
      {-3, 31 * kTile + 200, 700, 100},    // across tile rows 31 and 32, from left of the grid
      {kSide - 300, 32 * kTile - 1, 600, 2},  // past the right edge
      {100, kSide - 10, 5000, 20},         // past the bottom edge
      {9000, 5 * kTile, 300, 3},           // in the hole
  };
  for (const auto& b : blocks) {
    std::vector<uint16_t> buffer(size_t(b.w) * b.h, 0x5A5A);
    const bool answer = raster->GetPixelBlock(b.x, b.y, b.w, b.h, buffer.data());
    lines.push_back(Line({"block", Text(b.x), Text(b.y), Text(b.w), Text(b.h), Text(answer),
                          Digest(buffer.data(), buffer.size() * 2)}));
  }
  for (const auto& [tx, ty] : {std::pair{0, 0}, {kTiles - 1, 31}, {5, 32}, {kTiles - 1, kTiles - 1}, {kTiles, 0}}) {
    const void* tile = raster->GetTile(tx, ty);
    lines.push_back(Line({"tile", Text(tx), Text(ty), tile ? Digest(tile, size_t(kTileBytes)) : "null"}));
  }
  return lines;
}

// A writable raster's writes, each read back through the object itself once
// its window has been elsewhere, and through a clone: the last cell, and a
// block across tile rows 31 and 32 and two tile columns. The old cells are
// written back at the end, so that the file is as it was.
void AddWrites(IRaster* raster, TLines& lines) {
  const int last = kSide - 1;
  const int x = 250, y = 32 * kTile - 2, w = 12, h = 4;
  uint16_t oldLast = 0;
  std::vector<uint16_t> oldBlock(size_t(w) * h), block(size_t(w) * h), back(size_t(w) * h, 0);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint16_t(40000 + i);
  const uint16_t cell = 0x1234;
  lines.push_back(Line({"read old", Text(raster->GetPixel(last, last, &oldLast)),
                        Text(raster->GetPixelBlock(x, y, w, h, oldBlock.data()))}));
  lines.push_back(Line({"write", Text(raster->SetPixel(last, last, &cell)),
                        Text(raster->SetPixelBlock(x, y, w, h, block.data()))}));
  uint16_t far = 0;
  raster->GetPixel(0, 0, &far);
  TAutoRelease<IRaster> clone(raster->Clone(true));
  for (IRaster* reader : {raster, clone.Get()}) {
    uint16_t lastBack = 0;
    const bool cellRead = reader && reader->GetPixel(last, last, &lastBack);
    const bool blockRead = reader && reader->GetPixelBlock(x, y, w, h, back.data());
    lines.push_back(Line({"read back", Text(cellRead), Text(lastBack), Text(blockRead), Text(back == block)}));
  }
  lines.push_back(Line({"restore", Text(raster->SetPixel(last, last, &oldLast)),
                        Text(raster->SetPixelBlock(x, y, w, h, oldBlock.data()))}));
}

TLines OpenedAnswers(const std::string& path, bool readOnly) {
  TAutoRelease<IRaster> raster(raster::OpenRaster(path.c_str(), 16, readOnly));
  if (!raster) return {"no raster"};
  TLines lines = RasterAnswers(raster.Get());
  if (!readOnly) AddWrites(raster.Get(), lines);
  return lines;
}

// The raster answers, and the heights of the points picked in the filled
// tile rows, each a cell centre moved by a fraction of a cell.
TLines TransformedAnswers(const std::string& path) {
  TAutoRelease<ITransformedRaster> dem(new TTransformedRaster(path.c_str(), true, false));
  TLines lines = RasterAnswers(dem.Get());
  lines.push_back(Line({"transform", Text(dem->HasTransform())}));
  TCellPick pick;
  for (int i = 0; i < 500; ++i) {
    const auto [x, y] = pick.Next(i);
    const double pixel[2] = {x + 0.3, y + 0.6};
    double world[2] = {0, 0};
    dem->PixelToWorld(world, pixel, 1);
    char height[32];
    std::snprintf(height, sizeof height, "%.17g", raster::DemHeight(dem.Get(), world[0], world[1]));
    lines.push_back(Line({"height", Text(x), Text(y), height}));
  }
  return lines;
}

// Windows of the view of a pyramid of one file, at 1:1, reduced and
// enlarged, across the filled tile rows and at the bottom-right corner.
TLines ViewAnswers(const std::string& path) {
  TAutoRelease<IRasterView> view(new TRasterView(path.c_str()));
  TLines lines = {Line({"view", Text(view->Width()), Text(view->Height())})};
  TTestDc dc(8, 4);
  const struct {
    int x, y, scale;
  } windows[] = {
      {0, 0, 1}, {1000, 31 * kTile + 230, 1}, {kSide - 100, kSide - 30, 1}, {0, 31 * kTile, -4},
      {8000, 32 * kTile - 20, 3}, {kSide - 700, kSide - 200, -7},
  };
  for (const auto& window : windows) {
    const bool prepared = view->Prepare(dc.Dc(), 256, 64, window.x, window.y, window.scale);
    lines.push_back(Line({"window", Text(window.x), Text(window.y), Text(window.scale), Text(prepared),
                          Digest(view->GetBuffer(), size_t(view->GetBufferSize()))}));
  }
  return lines;
}

TLines ReadLines(const std::string& path) {
  std::ifstream in(path);
  TLines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WriteLines(const std::string& path, const TLines& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
  return bool(out.flush());
}

// Leaves the process room more bytes of address space than it holds now.
bool LimitAddressSpace(int64_t room) {
  const rlim_t bytes = rlim_t(AddressSpace() + room);
  const rlimit limit = {bytes, bytes};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

class RasterAddressLimit : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef VELM_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's shadow memory needs terabytes of address space, far beyond any limit "
                    "that leaves a raster file larger than it";
#endif
    RASTERHEAD head = MakeHead(kSide, kSide, kTile, kTile, 2);
    head.dataOffset = raster::kHeadBytes;
    head.fileLength = kFileBytes;
    WriteBytes(path, HeadBytes(head));
    const os::FileHandle file = os::FileHandle::OpenReadWrite(path.c_str());
    ASSERT_TRUE(file.SetEnd(uint64_t(kFileBytes)));
    std::mt19937_64 random(11);
    std::vector<uint64_t> row(size_t(kTiles * kTileBytes / 8));
    for (int tileRow : kFilledRows) {
      for (uint64_t& word : row) word = random();
      const uint64_t offset = uint64_t(raster::kHeadBytes + int64_t(tileRow) * kTiles * kTileBytes);
      ASSERT_TRUE(file.WriteAt(offset, row.data(), row.size() * 8));
    }
    ASSERT_TRUE(WriteCornerFile((folder / "big.corners").c_str(), kSide, kSide, kBound));
  }

  // The answers of the call in a child with room bytes of address space
  // left; a line saying so when the child did not answer.
  TLines AnswersUnderALimit(int64_t room, const std::function<TLines()>& answers) {
    const std::string out = folder / "answers.txt";
    // An exception must not leave the child, which would go on with the
    // tests that follow.
    const TChildAnswer answer = AnswerInChild({}, [&] {
      try {
        return LimitAddressSpace(room) && WriteLines(out, answers());
      } catch (...) {
        return false;
      }
    });
    if (answer != TChildAnswer::True) return {"the child answered " + ::testing::PrintToString(answer)};
    return ReadLines(out);
  }

  static void ExpectSameLines(const TLines& whole, const TLines& windowed) {
    ASSERT_GT(whole.size(), 1u);
    ASSERT_EQ(windowed.size(), whole.size()) << "first line under the limit: " << windowed.front();
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(windowed[i], whole[i]) << "line " << i;
  }

  TTestFolder folder;
  const std::string path = folder / "big.raster";
};

TEST_F(RasterAddressLimit, EveryRasterObjectAnswersAsTheWholeFileMappingDoes) {
  const struct {
    const char* name;
    std::function<TLines(const std::string&)> answers;
  } cases[] = {
      {"read-only", [](const std::string& p) { return OpenedAnswers(p, true); }},
      {"writable", [](const std::string& p) { return OpenedAnswers(p, false); }},
      {"transformed", TransformedAnswers},
      {"view", ViewAnswers},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TLines whole = c.answers(path);
    ExpectSameLines(whole, AnswersUnderALimit(kRoom, [&] { return c.answers(path); }));
  }
}

// The first object maps the whole file, which leaves no room for a second
// mapping of it: the second and third map windows.
TEST_F(RasterAddressLimit, ObjectsPastTheRoomForTheWholeFileMapWindows) {
  const auto answers = [&] {
    TAutoRelease<IRaster> first(raster::OpenRaster(path.c_str(), 16, true));
    TAutoRelease<IRaster> second(raster::OpenRaster(path.c_str(), 16, false));
    TAutoRelease<IRaster> third(raster::OpenRaster(path.c_str(), 16, true));
    if (!first || !second || !third) return TLines{"not opened"};
    TLines lines = RasterAnswers(first.Get());
    for (IRaster* other : {second.Get(), third.Get()}) {
      if (RasterAnswers(other) != lines) return TLines{"another answer"};
    }
    return lines;
  };
  ExpectSameLines(answers(), AnswersUnderALimit(kFileBytes + kFileBytes / 2, answers));
}

TEST_F(RasterAddressLimit, TheLastCellWrittenThroughAWindowIsInTheFile) {
  const TChildAnswer answer = AnswerInChild({}, [&] {
    if (!LimitAddressSpace(kRoom)) return false;
    TAutoRelease<IRaster> raster(raster::OpenRaster(path.c_str(), 16, false));
    const uint16_t cell = 0xBEEF;
    return raster && raster->SetPixel(kSide - 1, kSide - 1, &cell);
  });
  ASSERT_EQ(answer, TChildAnswer::True);
  const os::FileHandle file = os::FileHandle::OpenRead(path.c_str());
  uint8_t stored[2] = {};
  ASSERT_TRUE(file.ReadAt(uint64_t(kFileBytes - 2), stored, 2));
  EXPECT_EQ(LoadLE<uint16_t>(stored), 0xBEEF);
  TAutoRelease<IRaster> raster(raster::OpenRaster(path.c_str(), 16, true));
  uint16_t back = 0;
  EXPECT_TRUE(raster->GetPixel(kSide - 1, kSide - 1, &back));
  EXPECT_EQ(back, 0xBEEF);
}

// The widest file of a pyramid names the view's base: when it cannot be
// opened (a tile width of 0), there is no view, not one of 0 x 0 cells.
TEST(RasterViewBase, AViewWhoseBaseCannotBeOpenedIsNone) {
  TTestFolder folder;
  RASTERHEAD head = MakeHead(64, 64, 0, 16, 2);
  head.dataOffset = raster::kHeadBytes;
  head.fileLength = raster::kHeadBytes;
  WriteBytes(folder / "dem.r1", HeadBytes(head));
  ASSERT_TRUE(raster::CreateRaster((folder / "dem.r2").c_str(), 32, 32, 16, 16, 2, 0));
  EXPECT_EQ(ThrownText([&] { TRasterView view((folder / "dem.r1").c_str()); }), "can't open file");
}

}  // namespace
