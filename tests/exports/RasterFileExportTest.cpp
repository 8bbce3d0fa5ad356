// The raster file functions as a client sees them: only the client header.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/core/FolderState.h"
#include "tests/core/SmallDisk.h"
#include "tests/raster/TawsFiles.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Copies eight bytes out of the string rather than casting, so an offset that is not a multiple of
// eight is read without an aligned access; the value is in the host's byte order, and the caller
// must keep offset + 8 within the string.
int64_t HeadField(const std::string& bytes, size_t offset) {
  int64_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Each case expects n / tileSize rounded up, for example 1025 / 256 = 4.004, so 5 tiles. A zero or
// negative tile size or a negative n gives 0. The case 256 with INT32_MAX expects exactly 2^31 /
// 256 = 8388608, so the rounding must not overflow a 32-bit int.
TEST(RasterFileExport, TileCountRoundsUp) {
  struct Case {
    int tileSize, n, tiles;
  } cases[] = {{256, 1000, 4}, {256, 1024, 4}, {256, 1025, 5}, {256, 0, 0},
               {1, INT32_MAX, INT32_MAX}, {256, INT32_MAX, 8388608}, {0, 10, 0}, {-1, 10, 0}, {256, -5, 0}};
  for (const Case& c : cases) EXPECT_EQ(TileCount(c.tileSize, c.n), c.tiles) << c.tileSize << " " << c.n;
}

// The runs read as a two-byte little-endian count followed by one cell. Here seven cells of 7,0
// and one of 9,0 become count 7 with cell 7,0, then count 1 with cell 9,0: 8 bytes for 16.
TEST(RasterFileExport, RleCompressWritesRunsOnlyWhenTheyPay) {
  const uint8_t sevens[16] = {7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 9, 0};
  uint8_t runs[16] = {};
  ASSERT_EQ(RleCompress(runs, sevens, 16, 2), 8);
  EXPECT_THAT(std::vector<uint8_t>(runs, runs + 8), ElementsAre(7, 0, 7, 0, 1, 0, 9, 0));

  uint8_t distinct[16];
  for (int i = 0; i < 16; ++i) distinct[i] = uint8_t(i);
  // Sixteen distinct one-byte cells would need 16 runs of 3 bytes, 48 in all, which is longer than
  // the 16 given, so the call answers 0.
  EXPECT_EQ(RleCompress(runs, distinct, 16, 1), 0);

  const std::vector<uint8_t> equal(70000, 'c');
  std::vector<uint8_t> coded(70000, 0xEE);
  // A count tops out at 0xFFFF, so the 70000 equal bytes split into 65535 + 4465, and 4465 is
  // 0x1171. That gives two runs of 3 bytes. The 0xEE in the seventh byte checks that nothing is
  // written past the sixth.
  ASSERT_EQ(RleCompress(coded.data(), equal.data(), 70000, 1), 6);
  EXPECT_THAT(std::vector<uint8_t>(coded.begin(), coded.begin() + 7), ElementsAre(0xFF, 0xFF, 'c', 0x71, 0x11, 'c', 0xEE));

  EXPECT_EQ(RleCompress(runs, sevens, 15, 2), 0);  // not a whole number of cells
  // A length of zero or below, a zero cell size, or either buffer null all answer 0.
  EXPECT_EQ(RleCompress(runs, sevens, 0, 2), 0);
  EXPECT_EQ(RleCompress(runs, sevens, -16, 2), 0);
  EXPECT_EQ(RleCompress(runs, sevens, 16, 0), 0);
  EXPECT_EQ(RleCompress(nullptr, sevens, 16, 2), 0);
  EXPECT_EQ(RleCompress(runs, nullptr, 16, 2), 0);
}

// The runs unpack to 16 bytes. The call answers true when the runs fill exactly dstLen, and runs
// left over after that are not read. A run that would cross dstLen is refused before any of its
// bytes are written: for 12, the first run's 14 bytes leave the buffer untouched. Running out of
// runs early answers false but keeps what was written: for 18, 16 bytes are written.
TEST(RasterFileExport, RleDecompressFillsExactlyTheLengthAsked) {
  const uint8_t runs[8] = {7, 0, 7, 0, 1, 0, 9, 0};
  struct Case {
    int dstLen;
    bool filled;
    std::vector<uint8_t> out;
  } cases[] = {
      {16, true, {7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 9, 0, 0xEE}},
      {14, true, {7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 0xEE, 0xEE, 0xEE}},
      {12, false, std::vector<uint8_t>(17, 0xEE)},
      {18, false, {7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 9, 0, 0xEE}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(17, 0xEE);
    EXPECT_EQ(RleDecompress(out.data(), c.dstLen, runs, 8, 2), c.filled) << c.dstLen;
    EXPECT_THAT(out, ElementsAreArray(c.out)) << c.dstLen;
  }
  uint8_t out[16];
  EXPECT_FALSE(RleDecompress(out, 16, runs, 7, 2));  // the last cell cut off
  EXPECT_FALSE(RleDecompress(out, 16, runs, 5, 2));  // the last count cut off
  // A zero cell size, a negative length or a null buffer each answer false.
  EXPECT_FALSE(RleDecompress(out, 16, runs, 8, 0));
  EXPECT_FALSE(RleDecompress(out, -1, runs, 8, 2));
  EXPECT_FALSE(RleDecompress(nullptr, 16, runs, 8, 2));
  EXPECT_FALSE(RleDecompress(out, 16, nullptr, 8, 2));
  // A run with count 0 writes nothing and is accepted; the 7-run and the 1-run after it still fill
  // 16 bytes.
  const uint8_t withEmptyRun[12] = {0, 0, 5, 0, 7, 0, 7, 0, 1, 0, 9, 0};
  EXPECT_TRUE(RleDecompress(out, 16, withEmptyRun, 12, 2));
}

// A 1000 by 600 grid of 256 by 256 tiles needs 4 × 3 = 12 tiles of 256 × 256 × 2 = 131072 bytes,
// so 1572864 data bytes. With a data offset of 0 the data follows the 264-byte head: 1573128.
// Offset 4096 gives 1576960, and -100 is handled like 0.
TEST(RasterFileExport, CreateRasterSizesTheFileFromItsGrid) {
  TTestFolder folder;
  struct Case {
    int dataOffset;
    int64_t length, dataAt;
  } cases[] = {{0, 1573128, 264}, {4096, 1576960, 4096}, {-100, 1573128, 264}};
  for (const Case& c : cases) {
    const std::string path = folder / ("r" + std::to_string(c.dataOffset));
    ASSERT_TRUE(CreateRaster(path.c_str(), 1000, 600, 256, 256, 2, c.dataOffset));
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(int64_t(bytes.size()), c.length);
    EXPECT_EQ(bytes.substr(0, 8), "_raster_");
    // These are ten eight-byte fields at bytes 8 to 88 after the 8-byte magic: the file length,
    // the head length 264, the width, height, tile width, tile height and cell bytes, and the data
    // offset. Every byte from 88 on must be zero.
    const int64_t fields[] = {c.length, 264, 0, 1000, 600, 256, 256, 2, 0, c.dataAt};
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(HeadField(bytes, 8 + 8 * i), fields[i]) << i;
    EXPECT_EQ(bytes.find_first_not_of('\0', 88), std::string::npos);
  }
}

TEST(RasterFileExport, CreateRasterRefusesWhatItMustNotMake) {
  TTestFolder folder;
  const std::string existing = folder / "existing";
  WriteBytes(existing, "keep");
  // An existing file is refused and keeps its bytes, so the call never overwrites.
  EXPECT_FALSE(CreateRaster(existing.c_str(), 10, 10, 4, 4, 1, 0));
  EXPECT_EQ(ReadBytes(existing), "keep");
  EXPECT_FALSE(CreateRaster((folder / "no/such/folder").c_str(), 10, 10, 4, 4, 1, 0));
  EXPECT_FALSE(CreateRaster(nullptr, 10, 10, 4, 4, 1, 0));
  // The negative, zero or oversized grids, the last a single tile of 65536 × 65536 = 2^32 bytes,
  // are refused and leave no file behind.
  const int grids[][5] = {{-1, 10, 4, 4, 1}, {10, -1, 4, 4, 1}, {10, 10, 0, 4, 1}, {10, 10, 4, -4, 1},
                          {10, 10, 4, 4, 0}, {10, 10, 65536, 65536, 1}};
  for (const auto& g : grids) {
    const std::string path = folder / "grid";
    EXPECT_FALSE(CreateRaster(path.c_str(), g[0], g[1], g[2], g[3], g[4], 0));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // A grid with no cells has no tiles, so only the 264-byte head is written.
  EXPECT_TRUE(CreateRaster((folder / "empty").c_str(), 0, 0, 4, 4, 1, 0));
  EXPECT_EQ(FileLength(folder / "empty"), 264u);
}

// Under a file-size limit the space cannot be reserved: no file is left, and
// with SIGXFSZ at its default the caller still gets its answer.
TEST(RasterFileExport, CreateRasterUnderAFileSizeLimitLeavesNoFile) {
  TTestFolder folder;
  const std::string path = folder / "big";
  // The grid is 16 × 16 tiles of 65536 one-byte cells, about 16 MiB, well past the 1 MiB limit.
  const auto create = [&] { return CreateRaster(path.c_str(), 4096, 4096, 256, 256, 1, 0); };
  EXPECT_FALSE(AnswerUnderSizeLimit(1 << 20, create));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(AnswerInChild({.sizeLimit = 1 << 20, .limitSignals = true}, create), TChildAnswer::False);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A umask that takes every write bit makes the half-made file read-only; it
// is removed all the same.
TEST(RasterFileExport, CreateRasterOnAFullDiskUnderUmask0222LeavesNoFile) {
  // The same 1 MiB room is ended either by a full disk or by a file-size limit, and each is tried
  // in turn.
  for (const TRoomEnd end : {TRoomEnd::FullDisk, TRoomEnd::SizeLimit}) {
    const TSmallDisk disk(end, 1 << 20);
    const TUmask umask(0222);
    EXPECT_FALSE(CreateRaster((disk / "big").c_str(), 4096, 4096, 256, 256, 1, 0)) << RoomEndName(end);
    EXPECT_TRUE(FolderNames(disk.Path()).empty()) << RoomEndName(end);
    // A 16 × 16 raster is 264 + 256 = 520 bytes and fits. It must come out with mode 0666 masked
    // by 0222, which is 0444.
    EXPECT_TRUE(CreateRaster((disk / "small").c_str(), 16, 16, 16, 16, 1, 0)) << RoomEndName(end);
    EXPECT_EQ(PermissionBits(disk / "small"), 0444u) << RoomEndName(end);
  }
}

TEST(RasterFileExport, ReadRasterHeadAnswersTheHeadLength) {
  TTestFolder folder;
  const std::string path = folder / "r";
  ASSERT_TRUE(CreateRaster(path.c_str(), 1000, 600, 256, 256, 2, 0));
  std::vector<char> head(300, 'x');
  // A buffer shorter than the 264-byte head answers 0 and is left untouched.
  EXPECT_EQ(ReadRasterHead(path.c_str(), head.data(), 263), 0);
  EXPECT_EQ(head[0], 'x');
  EXPECT_EQ(ReadRasterHead(path.c_str(), head.data(), 264), 264);
  EXPECT_EQ(std::string(head.data(), 8), "_raster_");
  // A missing file, a null argument, a file cut to 200 bytes, or a magic in other letter case each
  // answer 0.
  EXPECT_EQ(ReadRasterHead((folder / "missing").c_str(), head.data(), 264), 0);
  EXPECT_EQ(ReadRasterHead(path.c_str(), nullptr, 264), 0);
  EXPECT_EQ(ReadRasterHead(nullptr, head.data(), 264), 0);
  WriteBytes(folder / "short", ReadBytes(path).substr(0, 200));
  EXPECT_EQ(ReadRasterHead((folder / "short").c_str(), head.data(), 264), 0);
  WriteBytes(folder / "magic", "_RASTER_" + ReadBytes(path).substr(8, 400));
  EXPECT_EQ(ReadRasterHead((folder / "magic").c_str(), head.data(), 264), 0);
}

TEST(RasterFileExport, WriteRasterHeadChangesOnlyTheUserPart) {
  TTestFolder folder;
  const std::string narrow = folder / "narrow";
  const std::string wide = folder / "wide";
  ASSERT_TRUE(CreateRaster(narrow.c_str(), 1000, 600, 256, 256, 2, 0));
  ASSERT_TRUE(CreateRaster(wide.c_str(), 1000, 600, 256, 256, 2, 4096));
  std::vector<uint8_t> mine(300);
  for (size_t i = 0; i < mine.size(); ++i) mine[i] = uint8_t(i * 3 + 1);

  // The narrow raster's data starts right after its 264-byte head, so there is no room for a
  // 300-byte head. A head shorter than 264 bytes is refused on any raster.
  EXPECT_EQ(WriteRasterHead(narrow.c_str(), mine.data(), 300), 0);
  EXPECT_EQ(WriteRasterHead(wide.c_str(), mine.data(), 263), 0);
  const std::string before = ReadBytes(wide);
  EXPECT_EQ(WriteRasterHead(wide.c_str(), mine.data(), 300), 300);
  const std::string after = ReadBytes(wide);
  // The caller's first 88 bytes are ignored: the magic and the grid fields stay as they were, only
  // the head length at offset 16 becomes 300, and the caller's bytes land from 88 to 300.
  EXPECT_EQ(after.substr(0, 16), before.substr(0, 16));
  EXPECT_EQ(HeadField(after, 16), 300);
  EXPECT_EQ(after.substr(24, 64), before.substr(24, 64));
  EXPECT_EQ(after.substr(88, 212), std::string(mine.begin() + 88, mine.end()));
  EXPECT_EQ(after.substr(300), before.substr(300));

  std::vector<uint8_t> back(300);
  // A 264-byte buffer still gets the answer 300, the stored head length, and not 264.
  EXPECT_EQ(ReadRasterHead(wide.c_str(), back.data(), 264), 300);
  EXPECT_EQ(ReadRasterHead(wide.c_str(), back.data(), 300), 300);
  EXPECT_TRUE(std::equal(back.begin() + 88, back.end(), mine.begin() + 88));

  // A null name or buffer, a missing file, or a file opened read-only each answer 0.
  EXPECT_EQ(WriteRasterHead(nullptr, mine.data(), 300), 0);
  EXPECT_EQ(WriteRasterHead(wide.c_str(), nullptr, 300), 0);
  EXPECT_EQ(WriteRasterHead((folder / "missing").c_str(), mine.data(), 300), 0);
  ASSERT_EQ(chmod(wide.c_str(), 0444), 0);
  EXPECT_EQ(WriteRasterHead(wide.c_str(), mine.data(), 264), 0);
}

// A head that claims room up to dataOffset in a file cut shorter.
TEST(RasterFileExport, WriteRasterHeadStaysInsideTheRealFile) {
  TTestFolder folder;
  const std::string path = folder / "cut";
  // The head leaves room up to 4096, but the file is cut to 280 bytes. A 400-byte head is refused
  // and does not lengthen the file, while one ending at exactly 280 is written.
  ASSERT_TRUE(CreateRaster(path.c_str(), 10, 10, 4, 4, 1, 4096));
  WriteBytes(path, ReadBytes(path).substr(0, 280));
  const std::vector<uint8_t> mine(400, 5);
  EXPECT_EQ(WriteRasterHead(path.c_str(), mine.data(), 400), 0);
  EXPECT_EQ(FileLength(path), 280u);
  EXPECT_EQ(WriteRasterHead(path.c_str(), mine.data(), 280), 280);
}

// A head write that would pass a file-size limit of 4,096 bytes is refused
// before its first byte: the file, the old head with it, is as it was, and
// every reader still sees the old head.
TEST(RasterFileExport, WriteRasterHeadCutShortKeepsTheOldHead) {
  TTestFolder folder;
  const std::string path = folder / "r";
  ASSERT_TRUE(CreateRaster(path.c_str(), 100, 60, 16, 16, 2, 8192));
  const std::vector<uint8_t> first(1000, 0x11);
  ASSERT_EQ(WriteRasterHead(path.c_str(), first.data(), 1000), 1000);
  const std::string before = ReadBytes(path);

  const std::vector<uint8_t> second(6000, 0x22);
  // The 6000-byte head would end past the 4096-byte limit. The comparisons that follow check the
  // fixed fields, the old length 1000 and the bytes past the limit one by one before the whole
  // file, so a failure shows where the file changed.
  EXPECT_FALSE(AnswerUnderSizeLimit(4096, [&] { return WriteRasterHead(path.c_str(), second.data(), 6000) != 0; }));
  const std::string after = ReadBytes(path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 88), before.substr(0, 88));
  EXPECT_EQ(HeadField(after, 16), 1000);
  EXPECT_EQ(after.substr(4096), before.substr(4096));
  EXPECT_TRUE(after == before);

  std::vector<uint8_t> head(264);
  EXPECT_EQ(ReadRasterHead(path.c_str(), head.data(), 264), 1000);
  EXPECT_EQ(ReadRasterHeadEx(path.c_str(), head.data(), 264), 1000);
  // The raster still opens with its grid, so the refused write did not touch the fields OpenRaster
  // reads.
  IRaster* raster = OpenRaster(path.c_str(), 1, false);
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->Width(), 100);
  EXPECT_EQ(raster->Height(), 60);
  raster->Release();
}

// The limit bounds the bytes the call writes, not the file: a head ending
// inside the limit is written into a file longer than the limit, and one
// passing it is refused with the file byte for byte as it was.
TEST(RasterFileExport, WriteRasterHeadUnderAFileSizeLimitWritesAllOrNothing) {
  struct Case {
    uint64_t limit;
    int size;
    bool written;
  };
  // Room runs to 4096, and the file is 4096 bytes plus one tile of 64 × 64 × 2 = 8192 bytes, 12288
  // in all, longer than every limit here. A head ending at or before the limit is written: 1024
  // under 1024, and 264 under 300. One passing it by a single byte, 1025, is refused.
  const std::vector<Case> cases = {
      {1024, 4096, false}, {1024, 1025, false}, {1024, 1024, true}, {4096, 4096, true}, {300, 264, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + ", head " + std::to_string(c.size));
    TTestFolder folder;
    const std::string path = folder / "r";
    ASSERT_TRUE(CreateRaster(path.c_str(), 64, 64, 64, 64, 2, 4096));
    ASSERT_EQ(FileLength(path), 12288u);
    const std::vector<uint8_t> old(4096, 0x11);
    ASSERT_EQ(WriteRasterHead(path.c_str(), old.data(), 4096), 4096);
    const std::string before = ReadBytes(path);

    std::vector<uint8_t> mine(size_t(c.size));
    for (size_t i = 0; i < mine.size(); ++i) mine[i] = uint8_t(i * 7 + 3);
    EXPECT_EQ(AnswerUnderSizeLimit(c.limit, [&] { return WriteRasterHead(path.c_str(), mine.data(), c.size) == c.size; }),
              c.written);
    const std::string after = ReadBytes(path);
    if (!c.written) {
      EXPECT_TRUE(after == before);
      continue;
    }
    EXPECT_EQ(HeadField(after, 16), c.size);
    EXPECT_EQ(after.substr(88, size_t(c.size) - 88), std::string(mine.begin() + 88, mine.end()));
    // Bytes past a shorter new head keep the old head's 0x11 bytes; the write does not clear them.
    EXPECT_TRUE(after.substr(size_t(c.size)) == before.substr(size_t(c.size)));
  }
}

// A raster copied sparse, its 65,536-byte head a hole, onto a disk then
// filled: the head's blocks cannot be had, so the call answers 0 before its
// first byte and the file reads as before; with room again the same call
// writes the head.
TEST(RasterFileExport, WriteRasterHeadOnAFullDiskLeavesASparseHeadAsItWas) {
  TSmallDisk disk(TRoomEnd::FullDisk, 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk can be mounted here";
  TTestFolder folder;
  const std::string made = folder / "made";
  // A single 256 × 256 tile of one-byte cells follows a 65536-byte head room, so the file is
  // 131072 bytes.
  ASSERT_TRUE(CreateRaster(made.c_str(), 256, 256, 256, 256, 1, 65536));
  const std::string path = disk / "sparse";
  WriteBytes(path, ReadBytes(made).substr(0, 264));
  // Only the 264-byte head is written, and truncate then lengthens the file without writing, so
  // the head room stays a hole, as the block count below confirms.
  ASSERT_EQ(truncate(path.c_str(), off_t(FileLength(made))), 0);
  struct stat sparse;
  ASSERT_EQ(stat(path.c_str(), &sparse), 0);
  ASSERT_LT(sparse.st_blocks * 512, 65536);
  const std::string before = ReadBytes(path);
  disk.FillUp("filler");

  std::vector<uint8_t> mine(65536);
  // The values run from 1 to 251 and are never zero, so the written head cannot match the zeros
  // the hole reads as.
  for (size_t i = 0; i < mine.size(); ++i) mine[i] = uint8_t(i % 251 + 1);
  EXPECT_EQ(WriteRasterHead(path.c_str(), mine.data(), 65536), 0);
  EXPECT_TRUE(ReadBytes(path) == before);
  std::vector<uint8_t> head(264);
  // After the refused write the stored head still reads as 264 bytes long.
  EXPECT_EQ(ReadRasterHead(path.c_str(), head.data(), 264), 264);

  std::filesystem::remove(disk / "filler");
  EXPECT_EQ(WriteRasterHead(path.c_str(), mine.data(), 65536), 65536);
  const std::string after = ReadBytes(path);
  EXPECT_EQ(HeadField(after, 16), 65536);
  EXPECT_TRUE(after.substr(88, 65536 - 88) == std::string(mine.begin() + 88, mine.end()));
}

// A backslash is a character of a raster name, as the system takes it: the
// raster calls make and open the file named a\b.raster in the folder they
// were given, never b.raster in a folder a beside it, which exists here and
// must stay empty; a tile list's folder is the one its name gives.
TEST(RasterFileExport, ABackslashIsPartOfARasterName) {
  TTestFolder folder;
  std::filesystem::create_directory(folder / "a");
  const std::string base = folder / "a\\b.raster", reduced = folder / "a\\b.half";
  ASSERT_TRUE(CreateRaster(base.c_str(), 40, 40, 8, 8, 2, 0));
  ASSERT_TRUE(CreateRaster(reduced.c_str(), 20, 20, 8, 8, 2, 0));
  // 40 by 40 cells in 8 by 8 tiles make 5 × 5 = 25 tiles of 8 × 8 × 2 = 128 bytes each, after the
  // 264-byte head.
  EXPECT_EQ(FileLength(base), 264u + 25 * 128);
  EXPECT_TRUE(FolderNames(folder / "a").empty());
  const double bound[4] = {100, 200, 140, 240};
  ASSERT_TRUE(WriteRasterBound((folder / "a\\b.corners").c_str(), 40, 40, bound));
  WriteFileBytes(folder / "E010N50.taws", TawsBytes(11, [](int r, int c) { return r + c; }));
  WriteTileList(folder / "a\\l.lst", {"1, 10, 50, 11, 51, E010N50"});

  EXPECT_TRUE(IsRaster(base.c_str()));
  std::vector<char> head(264);
  EXPECT_EQ(ReadRasterHead(base.c_str(), head.data(), 264), 264);
  EXPECT_EQ(ReadRasterHeadEx(base.c_str(), head.data(), 264), 264);
  EXPECT_EQ(WriteRasterHead(base.c_str(), head.data(), 264), 264);
  for (const bool readOnly : {true, false}) {
    IRaster* raster = OpenRaster(base.c_str(), 1, readOnly);
    ASSERT_NE(raster, nullptr) << readOnly;
    EXPECT_EQ(raster->Width(), 40);
    raster->Release();
  }
  ITransformedRaster* transformed = OpenTransformedRaster(base.c_str(), true, false);
  ASSERT_NE(transformed, nullptr);
  transformed->Release();
  ITransformedRaster* dem = OpenDem(base.c_str());
  ASSERT_NE(dem, nullptr);
  CloseDem(dem);
  IRasterView* view = OpenRasterView(base.c_str());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Width(), 40);
  view->Release();
  EXPECT_TRUE(IsRasterPreviewPresent(base.c_str()));
  const std::string list = folder / "a\\l.lst";
  EXPECT_EQ(ReadRasterHeadEx(list.c_str(), head.data(), 264), 264);
  IRaster* group = OpenRaster(list.c_str(), 1, true);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Width(), 10);
  group->Release();

  IDemHistogramm* histogram = CreateDemHistogramm();
  ASSERT_NE(histogram, nullptr);
  const uint16_t heights[] = {5, 7, 7};
  ASSERT_TRUE(histogram->FromValues(heights, 3));
  EXPECT_TRUE(histogram->Save((folder / "a\\g.hst").c_str()));
  EXPECT_TRUE(histogram->Load((folder / "a\\g.hst").c_str()));
  histogram->Release();

  EXPECT_TRUE(FolderNames(folder / "a").empty());
  // Every name with a backslash lands in the test folder itself, and folder a stays empty.
  EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"a", "a\\b.raster", "a\\b.half", "a\\b.corners",
                                                                 "a\\l.lst", "E010N50.taws", "a\\g.hst"}));
}

TEST(RasterFileExport, BothSpellingsAreTheSameFunctions) {
  // RTLD_NOLOAD answers only a library already loaded into the test, so no second copy is loaded;
  // the dlclose at the end balances this dlopen.
  void* library = dlopen(VELMAPI_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  for (const char* name : {"CreateRaster", "ReadRasterHead", "WriteRasterHead", "TileCount", "RleCompress",
                           "RleDecompress"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Each name and its underscore-prefixed spelling must resolve to the same address, not merely
    // both exist.
    EXPECT_EQ(dlsym(library, name), dlsym(library, (std::string("_") + name).c_str())) << name;
  }
  dlclose(library);
}

}  // namespace
