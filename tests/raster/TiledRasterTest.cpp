/*
 * Tests TRaster over files that raster::CreateRaster makes in a per-test folder. Each test builds
 * a file with Create and opens one or more TRaster objects, giving a view size as the second
 * argument and a read-only flag as the third. It then checks return values, the text a constructor
 * throws (ThrownText gives "" when nothing is thrown), or the file's bytes read back with
 * ReadBytes. The tests cover the grid the object reports, where written cells land in the file,
 * refusals of coordinates, null buffers, bad opens and damaged heads, and clamping of blocks. They
 * also cover clones, head functions used on a file held open, and a child process's writes.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>

#include "tests/raster/RasterFixture.h"

namespace {

// A sequential raster file made by CreateRaster, opened through TRaster.
class TiledRasterTest : public ::testing::Test {
 protected:
  // The path is returned even when CreateRaster fails; the EXPECT only records the failure, so a
  // later open in the test fails on its own. dataOffset defaults to 0.
  std::string Create(int width, int height, int tileWidth, int tileHeight, int cellSize, int dataOffset = 0,
                     const char* name = "r.raster") {
    const std::string path = folder / name;
    EXPECT_TRUE(raster::CreateRaster(path.c_str(), width, height, tileWidth, tileHeight, cellSize, dataOffset));
    return path;
  }

  TTestFolder folder;
};

using TRasterRef = TAutoRelease<IRaster>;

TEST_F(TiledRasterTest, CreatedFileAnswersItsGridAndKeepsWrittenCells) {
  const std::string path = Create(1000, 600, 256, 256, 2);
  TRasterRef raster(new TRaster(path.c_str(), 10, false));
  EXPECT_EQ(raster->Width(), 1000);
  EXPECT_EQ(raster->Height(), 600);
  EXPECT_EQ(raster->TileWidth(), 256);
  EXPECT_EQ(raster->TileHeight(), 256);
  EXPECT_EQ(raster->CellSize(), 2);
  // 1000 x 600 cells in 256-tiles makes 4 x 3 = 12 tiles of 256 * 256 * 2 = 131072 bytes, which is
  // 1572864 bytes, plus the 264-byte head.
  EXPECT_EQ(raster->FileSize(), 1573128);

  uint16_t cell = 0x1234;
  EXPECT_TRUE(raster->SetPixel(999, 599, &cell));
  uint16_t back = 0;
  EXPECT_TRUE(raster->GetPixel(999, 599, &back));
  EXPECT_EQ(back, 0x1234);
  EXPECT_TRUE(raster->GetPixel(0, 0, &back));
  // A freshly created file holds zero in every cell.
  EXPECT_EQ(back, 0);
  // Cell (999, 599) is in the last tile (11), row 599 - 512 = 87, column 999 - 768 = 231.
  const std::string bytes = ReadBytes(path);
  // Tile 11 is row 2, column 3 of 4 columns; its cells are stored row by row, two bytes each,
  // little-endian.
  EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 264 + 11 * 131072 + (87 * 256 + 231) * 2), 0x1234);
}

TEST_F(TiledRasterTest, CellsOutsideTheRasterOrWithoutBufferAreRefused) {
  const std::string path = Create(10, 10, 4, 4, 1);
  TRasterRef raster(new TRaster(path.c_str(), 1, false));
  uint8_t cell = 0;
  // 10 is one past the last row and column, so both edges and both negative sides are refused.
  for (auto [x, y] : {std::pair{10, 0}, {0, 10}, {-1, 0}, {0, -1}}) {
    EXPECT_FALSE(raster->GetPixel(x, y, &cell)) << x << "," << y;
    EXPECT_FALSE(raster->SetPixel(x, y, &cell)) << x << "," << y;
  }
  EXPECT_FALSE(raster->GetPixel(0, 0, nullptr));
  EXPECT_FALSE(raster->SetPixel(0, 0, nullptr));
  // A 10-wide raster in 4-wide tiles has tile columns 0 to 2, so column 3 is out. Tile (2, 2) is
  // the last tile and is served even though part of it is padding.
  EXPECT_EQ(raster->GetTile(3, 0), nullptr);
  EXPECT_EQ(raster->GetTile(0, -1), nullptr);
  EXPECT_NE(raster->GetTile(2, 2), nullptr);
}

// Failures to open or map the file give "can not create file view for raster", while a file that
// opens but has no valid head gives "bad raster file format".
TEST_F(TiledRasterTest, OpenFailuresThrowTheirTexts) {
  const std::string good = Create(10, 10, 4, 4, 1);
  const std::string bytes = ReadBytes(good);
  const std::string shortFile = folder / "short";
  WriteBytes(shortFile, bytes.substr(0, 100));
  const std::string badMagic = folder / "magic";
  // Only the first eight bytes change, so the rest of the head stays valid and only the magic is
  // wrong.
  WriteBytes(badMagic, "_rastex_" + bytes.substr(8));
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string locked = folder / "locked";
  WriteBytes(locked, bytes);
  // The file stays readable, so only the writable open below is expected to fail.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);

  struct Case {
    std::string path;
    bool readOnly;
    const char* text;
  } cases[] = {
      {folder / "missing", false, "can not create file view for raster"},
      {folder / "missing", true, "can not create file view for raster"},
      {folder.Path(), false, "can not create file view for raster"},
      {fifo, false, "can not create file view for raster"},
      {locked, false, "can not create file view for raster"},
      {shortFile, false, "bad raster file format"},
      {badMagic, true, "bad raster file format"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThrownText([&] { TRaster raster(c.path.c_str(), 1, c.readOnly); }), c.text) << c.path;
  }
  // A read-only open of the same read-only file throws nothing.
  EXPECT_EQ(ThrownText([&] { TRaster raster(locked.c_str(), 1, true); }), "");
}

// Each head field that the object cannot serve, written over a good file.
TEST_F(TiledRasterTest, HeadsItCannotServeAreRefused) {
  const std::string good = Create(10, 10, 4, 4, 1);
  const std::string bytes = ReadBytes(good);
  struct Case {
    size_t offset;
    int64_t value;
  } cases[] = {
      {8, 263},                        // fileLength
      {16, 263},                       // headLength
      {72, 264},                       // tableOffset beside a dataOffset
      {80, 0},                         // neither offset
      {80, -8},                        // negative dataOffset
      {32, -1},                        // width
      {40, -1},                        // height
      {48, 0},                         // tileWidth
      {56, 0},                         // tileHeight
      {64, 0},                         // cellSize
      {32, int64_t(INT32_MAX) + 1},    // width past 32 bits
      {48, int64_t(INT32_MAX) + 1},    // tileWidth past 32 bits
      {64, int64_t(INT32_MAX) + 1},    // cellSize past 32 bits
      {64, 1 << 27},                   // tileBytes 16 x 2^27 past INT32_MAX
  };
  // Each damaged case overwrites an 8-byte little-endian field at the given byte offset of a copy
  // of the good file. All of them must give "can't open raster file", which is a different text
  // from a bad magic or a short file.
  const std::string path = folder / "damaged";
  for (const Case& c : cases) {
    std::string damaged = bytes;
    StoreLE(damaged.data() + c.offset, c.value);
    WriteBytes(path, damaged);
    EXPECT_EQ(ThrownText([&] { TRaster raster(path.c_str(), 1, true); }), "can't open raster file")
        << c.offset << " = " << c.value;
  }
  // A header of exactly 264 bytes in use is fine; more as well.
  for (int64_t headLength : {264, 300}) {
    // 264 is the smallest accepted headLength, since 263 is refused above.
    std::string longer = bytes;
    StoreLE(longer.data() + 16, headLength);
    WriteBytes(path, longer);
    EXPECT_EQ(ThrownText([&] { TRaster raster(path.c_str(), 1, true); }), "");
  }
}

TEST_F(TiledRasterTest, TileGridPastThirtyTwoBitsIsRefused) {
  // 65536 x 65536 tiles of one cell: 2^32 tiles.
  RASTERHEAD head = MakeHead(65536, 65536, 1, 1, 1);
  // fileLength and dataOffset are set to the head size so that only the tile count can cause the
  // refusal.
  head.fileLength = 264;
  head.dataOffset = 264;
  const std::string path = folder / "many";
  WriteBytes(path, HeadBytes(head));
  EXPECT_EQ(ThrownText([&] { TRaster raster(path.c_str(), 1, true); }), "can't open raster file");
}

TEST_F(TiledRasterTest, BlockBeforeTheFirstColumnFillsOnlyTheCellsInside) {
  const std::string path = Create(8, 4, 4, 4, 1);
  TRasterRef raster(new TRaster(path.c_str(), 1, false));
  const uint8_t row[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  ASSERT_TRUE(raster->SetPixelBlock(0, 0, 8, 1, row));
  uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // The buffer's first entry is column -2; the two entries left of the raster keep 0xEE and only
  // columns 0 and 1 are filled.
  EXPECT_TRUE(raster->GetPixelBlock(-2, 0, 4, 1, buffer));
  EXPECT_THAT(buffer, ::testing::ElementsAre(0xEE, 0xEE, 10, 11));
}

TEST_F(TiledRasterTest, EmptyAndNegativeBlocks) {
  const std::string path = Create(8, 4, 4, 4, 1);
  TRasterRef raster(new TRaster(path.c_str(), 1, false));
  uint8_t buffer[4] = {};
  // A zero width with a valid height succeeds with nothing copied, but a zero height is refused.
  EXPECT_TRUE(raster->GetPixelBlock(1, 1, 0, 1, buffer));
  EXPECT_FALSE(raster->GetPixelBlock(1, 1, 1, 0, buffer));
  EXPECT_FALSE(raster->GetPixelBlock(1, 1, -1, 1, buffer));
  EXPECT_FALSE(raster->GetPixelBlock(1, 1, 1, -1, buffer));
  // A block lying wholly to the right (x = 8 on an 8-wide raster) or wholly to the left (-3 to -2)
  // is refused.
  EXPECT_FALSE(raster->GetPixelBlock(8, 0, 1, 1, buffer));
  EXPECT_FALSE(raster->GetPixelBlock(-3, 0, 2, 1, buffer));
  EXPECT_FALSE(raster->GetPixelBlock(0, 0, 1, 1, nullptr));
  EXPECT_FALSE(raster->SetPixelBlock(1, 1, -1, 1, buffer));
  // A block running far past the grid on every side is clamped to it.
  std::vector<uint8_t> huge(100 * 100, 7);
  // Columns -50 to 49 and rows -50 to 49 are clamped to the 8 x 4 grid, so the corner cell (7, 3)
  // receives the 7 from inside the source buffer.
  EXPECT_TRUE(raster->SetPixelBlock(-50, -50, 100, 100, huge.data()));
  uint8_t cell = 0;
  EXPECT_TRUE(raster->GetPixel(7, 3, &cell));
  EXPECT_EQ(cell, 7);
}

TEST_F(TiledRasterTest, BlockPastTheWidthReceivesTheEdgeTilePadding) {
  // 6 x 2 cells in 4 x 4 tiles: columns 6 and 7 of the second tile are padding.
  const std::string path = Create(6, 2, 4, 4, 1);
  const std::string bytes = ReadBytes(path);
  std::string padded = bytes;
  // Each tile holds 4 * 4 one-byte cells, so tile 1 starts 16 bytes after the 264-byte head.
  padded[264 + 16 + 2] = 42;  // tile 1, row 0, column 2: raster column 6
  WriteBytes(path, padded);
  TRasterRef raster(new TRaster(path.c_str(), 1, true));
  uint8_t buffer[3] = {1, 1, 1};
  // Block reads stop at the tile grid rather than at the raster width. Columns 6 and 7 come from
  // the second tile's padding, 42 and 0, while column 5 is an ordinary zero cell.
  EXPECT_TRUE(raster->GetPixelBlock(5, 0, 3, 1, buffer));
  EXPECT_THAT(buffer, ::testing::ElementsAre(0, 42, 0));
  uint8_t cell;
  // A single cell is checked against the raster width, so column 6 is refused here even though the
  // block read above returned it.
  EXPECT_FALSE(raster->GetPixel(6, 0, &cell));
}

TEST_F(TiledRasterTest, ReadOnlyObjectRefusesWritesAndChangesNothing) {
  const std::string path = Create(8, 4, 4, 4, 1);
  const std::string before = ReadBytes(path);
  TRasterRef raster(new TRaster(path.c_str(), 1, true));
  const uint8_t cells[4] = {1, 2, 3, 4};
  EXPECT_FALSE(raster->SetPixel(0, 0, cells));
  EXPECT_FALSE(raster->SetPixelBlock(0, 0, 2, 2, cells));
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(TiledRasterTest, BlocksRoundTripAcrossTilesAndViews) {
  const std::string path = Create(100, 70, 16, 8, 3);
  // std::iota on uint8_t wraps at 256, so the pattern repeats every 256 bytes.
  std::vector<uint8_t> cells(100 * 70 * 3);
  std::iota(cells.begin(), cells.end(), uint8_t(0));
  {
    // The writer is released at the end of the block, before the reader opens the file.
    TRasterRef writer(new TRaster(path.c_str(), 0, false));
    ASSERT_TRUE(writer->SetPixelBlock(0, 0, 100, 70, cells.data()));
  }
  TRasterRef reader(new TRaster(path.c_str(), 0, true));
  std::vector<uint8_t> back(cells.size());
  ASSERT_TRUE(reader->GetPixelBlock(0, 0, 100, 70, back.data()));
  EXPECT_EQ(back, cells);
  std::vector<uint8_t> inner(5 * 9 * 3);
  // The block from (13, 6), 5 wide and 9 high, crosses the tile edges at x = 16 and y = 8. Each
  // row of 15 bytes must match the row-major source at ((6 + row) * 100 + 13) * 3.
  ASSERT_TRUE(reader->GetPixelBlock(13, 6, 5, 9, inner.data()));
  for (int row = 0; row < 9; ++row) {
    EXPECT_EQ(0, std::memcmp(&inner[size_t(row * 5 * 3)], &cells[size_t(((6 + row) * 100 + 13) * 3)], 15));
  }
}

TEST_F(TiledRasterTest, TileLargerThanTheViewIsServedWhole) {
  // One tile of 1024 x 1024 three-byte cells: 3 MiB against a 1 MiB view.
  const std::string path = Create(1024, 1024, 1024, 1024, 3);
  std::vector<uint8_t> cells(1024 * 1024 * 3);
  // i * 7 is truncated to a byte, which gives a pattern that is not uniform.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i * 7);
  TRasterRef raster(new TRaster(path.c_str(), 1, false));
  ASSERT_TRUE(raster->SetPixelBlock(0, 0, 1024, 1024, cells.data()));
  const auto* tile = static_cast<const uint8_t*>(raster->GetTile(0, 0));
  ASSERT_NE(tile, nullptr);
  // GetTile returns one contiguous pointer to all 3 MiB of the tile.
  EXPECT_EQ(0, std::memcmp(tile, cells.data(), cells.size()));
  // The window grew to 3 MiB and a granule, which a clone takes in whole MiB.
  TRasterRef clone(raster->Clone(true));
  ASSERT_TRUE(clone);
  EXPECT_NE(clone->GetTile(0, 0), nullptr);
}

TEST_F(TiledRasterTest, CloneOpensTheSameFileAndSeesWrites) {
  const std::string path = Create(8, 4, 4, 4, 2);
  TRasterRef raster(new TRaster(path.c_str(), 10, false));
  // The clone is read-only; it sees the original's writes and refuses its own.
  TRasterRef clone(raster->Clone(true));
  ASSERT_TRUE(clone);
  const uint16_t cell = 777;
  ASSERT_TRUE(raster->SetPixel(5, 3, &cell));
  uint16_t back = 0;
  EXPECT_TRUE(clone->GetPixel(5, 3, &back));
  EXPECT_EQ(back, 777);
  EXPECT_FALSE(clone->SetPixel(5, 3, &cell));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // With the file now read-only, a writable clone cannot open it and Clone answers nullptr rather
  // than throwing.
  EXPECT_EQ(raster->Clone(false), nullptr);
}

// The head functions reach a file an object holds open, and the object keeps
// serving its cells.
TEST_F(TiledRasterTest, HeadFunctionsWorkOnAFileHeldOpen) {
  // A dataOffset of 4096 keeps the tiles clear of the 300 bytes of 0x5A written over the head
  // below.
  const std::string path = Create(8, 4, 4, 4, 2, 4096);
  TRasterRef raster(new TRaster(path.c_str(), 1, false));
  const uint16_t cell = 99;
  ASSERT_TRUE(raster->SetPixel(1, 1, &cell));
  std::vector<uint8_t> head(300, 0x5A);
  EXPECT_EQ(raster::WriteRasterHead(path.c_str(), head.data(), 300), 300);
  // Asked for 264 bytes, ReadRasterHead answers 300 after the 300-byte write.
  EXPECT_EQ(raster::ReadRasterHead(path.c_str(), head.data(), 264), 300);
  uint16_t back = 0;
  EXPECT_TRUE(raster->GetPixel(1, 1, &back));
  EXPECT_EQ(back, 99);
  // The object keeps its width of 8 and its cell value, even though the head bytes on disk are now
  // all 0x5A.
  EXPECT_EQ(raster->Width(), 8);
}

TEST_F(TiledRasterTest, ChildProcessWritesAreSeenByTheParentsOpenObject) {
  const std::string path = Create(300, 300, 64, 64, 2);
  TRasterRef parent(new TRaster(path.c_str(), 10, true));
  uint16_t cell = 0;
  // The parent reads once before the fork, so its view already exists when the child writes.
  ASSERT_TRUE(parent->GetPixel(250, 250, &cell));
  ASSERT_EQ(cell, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TRaster writer(path.c_str(), 10, false);
    const uint16_t value = 4321;
    // _exit ends the child without running the parent's test teardown.
    _exit(writer.SetPixel(250, 250, &value) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent sees 4321 through its existing read-only object without reopening the file.
  EXPECT_TRUE(parent->GetPixel(250, 250, &cell));
  EXPECT_EQ(cell, 4321);
}

}  // namespace
