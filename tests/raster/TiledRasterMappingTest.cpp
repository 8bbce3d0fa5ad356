// The raster file object over its one mapping of the whole file: cells of a
// file larger than the view size a caller names against the file's own
// bytes, writers on one file, and a writer on a full disk.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>

#include "platform/os/FileHandle.h"
#include "tests/raster/RasterFixture.h"

namespace {

using TRasterRef = TAutoRelease<IRaster>;

// 2600 x 2100 two-byte cells in 256-tiles, 11 x 9 tiles: 12.9 MB of tiles,
// every byte random, written past the library.
class LargeRaster : public ::testing::Test {
 protected:
  static constexpr int kWidth = 2600, kHeight = 2100, kTile = 256, kTilesX = 11;
  static constexpr int64_t kTileBytes = int64_t(kTile) * kTile * 2;

  void SetUp() override {
    ASSERT_TRUE(raster::CreateRaster(path.c_str(), kWidth, kHeight, kTile, kTile, 2, 0));
    bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), size_t(10) << 20);
    std::mt19937_64 random(11);
    for (size_t i = raster::kHeadBytes; i < bytes.size(); ++i) bytes[i] = char(random());
    WriteBytes(path, bytes);
  }

  // The two bytes of cell (x, y) where the file holds them.
  uint16_t FileCell(int x, int y) const {
    const int64_t tile = int64_t(y / kTile) * kTilesX + x / kTile;
    const int64_t offset = raster::kHeadBytes + tile * kTileBytes + (int64_t(y % kTile) * kTile + x % kTile) * 2;
    return LoadLE<uint16_t>(bytes.data() + offset);
  }

  TTestFolder folder;
  const std::string path = folder / "large.raster";
  std::string bytes;
};

TEST_F(LargeRaster, CellsAndStripsAreTheFilesBytesWhateverTheViewSize) {
  for (bool readOnly : {true, false}) {
    TRasterRef raster(new TRaster(path.c_str(), 10, readOnly));
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
      const int x = int(random() % kWidth), y = int(random() % kHeight);
      uint16_t cell = 0;
      ASSERT_TRUE(raster->GetPixel(x, y, &cell));
      ASSERT_EQ(cell, FileCell(x, y)) << x << ", " << y;
    }
    // Strips of 256 rows and of one row; rows past the raster's edge are the
    // last tile row's padding, and rows past the tile grid keep what the
    // buffer held.
    for (auto [top, rows] : {std::pair{0, 256}, {768, 256}, {2099, 256}, {1, 1}, {1023, 1}, {2099, 1}}) {
      std::vector<uint16_t> strip(size_t(kWidth) * rows, 0xABCD);
      ASSERT_TRUE(raster->GetPixelBlock(0, top, kWidth, rows, strip.data()));
      for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < kWidth; ++x) {
          const uint16_t expected = top + r < 9 * kTile ? FileCell(x, top + r) : 0xABCD;
          ASSERT_EQ(strip[size_t(r) * kWidth + x], expected) << x << ", " << top + r;
        }
      }
    }
  }
}

TEST_F(LargeRaster, TilesLieInPlaceInTheOneMapping) {
  TRasterRef raster(new TRaster(path.c_str(), 1, true));
  const auto* first = static_cast<const uint8_t*>(raster->GetTile(0, 0));
  const auto* last = static_cast<const uint8_t*>(raster->GetTile(10, 8));
  ASSERT_TRUE(first && last);
  EXPECT_EQ(last - first, (8 * kTilesX + 10) * kTileBytes);
  EXPECT_EQ(0,
            std::memcmp(last, bytes.data() + raster::kHeadBytes + (8 * kTilesX + 10) * kTileBytes, size_t(kTileBytes)));
  EXPECT_EQ(raster->GetTile(0, 0), first) << "the first tile did not move";
}

TEST(RtrMapping, TwoWritersOnOneFileSeeEachOthersWrites) {
  TTestFolder folder;
  const std::string path = folder / "shared.raster";
  ASSERT_TRUE(raster::CreateRaster(path.c_str(), 600, 500, 128, 128, 2, 0));
  TRasterRef first(new TRaster(path.c_str(), 10, false));
  TRasterRef second(new TRaster(path.c_str(), 1, false));
  const uint16_t cell = 4242;
  ASSERT_TRUE(first->SetPixel(599, 499, &cell));
  uint16_t back = 0;
  EXPECT_TRUE(second->GetPixel(599, 499, &back));
  EXPECT_EQ(back, 4242);
  const std::vector<uint16_t> block = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(second->SetPixelBlock(126, 127, 3, 2, block.data()));
  std::vector<uint16_t> seen(6);
  EXPECT_TRUE(first->GetPixelBlock(126, 127, 3, 2, seen.data()));
  EXPECT_EQ(seen, block);
  const std::string bytes = ReadBytes(path);
  // Cell (128, 128) is in tile 6 (row 1, column 1 of 5 columns), at its start.
  EXPECT_EQ(LoadLE<uint16_t>(bytes.data() + 264 + 6 * 32768), 6);
}

// A folder on a tmpfs of 4 MiB, for as long as the test lives; empty when
// the test cannot mount one (not root, or no mount allowed here).
class TSmallDisk {
 public:
  TSmallDisk() {
    std::string pattern = ::testing::TempDir() + "velm-small-disk-XXXXXX";
    if (geteuid() != 0 || !mkdtemp(pattern.data())) return;
    FPath = pattern;
    FMounted = mount("tmpfs", FPath.c_str(), "tmpfs", 0, "size=4m") == 0;
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  ~TSmallDisk() {
    if (FMounted) umount2(FPath.c_str(), MNT_DETACH);
    if (!FPath.empty()) rmdir(FPath.c_str());
  }

  bool Mounted() const { return FMounted; }
  std::string operator/(const char* name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
  bool FMounted = false;
};

// How a child that runs body ends: its exit code, or minus its signal.
int ChildEnd(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1000;
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// A raster of 1024 x 1024 two-byte cells (2 MiB of tiles) whose tiles are a
// hole, on a disk of 4 MiB that another file has filled.
TEST(RtrMapping, AWriterOfASparseFileOnAFullDiskFailsToOpenInsteadOfDying) {
  TSmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "needs root and a tmpfs mount";
  const std::string path = disk / "sparse.raster";
  RASTERHEAD head = MakeHead(1024, 1024, 256, 256, 2);
  head.dataOffset = raster::kHeadBytes;
  head.fileLength = raster::kHeadBytes + 16 * 131072;
  WriteBytes(path, HeadBytes(head));
  ASSERT_EQ(truncate(path.c_str(), head.fileLength), 0);
  const std::string filler = disk / "filler";
  {
    const os::FileHandle file = os::FileHandle::CreateNew(filler.c_str());
    const std::string block(4096, 'x');
    for (uint64_t offset = 0; file.WriteAt(offset, block.data(), block.size()); offset += block.size()) {
    }
  }

  EXPECT_EQ(ChildEnd([&] {
              const std::string text = ThrownText([&] { TRaster raster(path.c_str(), 10, false); });
              return text == "can not create file view for raster" ? 0 : 1;
            }),
            0);
  // The same write into the hole through a mapping without reserved blocks
  // (with the default action for the signal, which a sanitizer may catch).
  EXPECT_EQ(ChildEnd([&] {
              std::signal(SIGBUS, SIG_DFL);
              const int file = open(path.c_str(), O_RDWR);
              void* view = mmap(nullptr, size_t(head.fileLength), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
              if (view == MAP_FAILED) return 1;
              static_cast<char*>(view)[head.fileLength - 1] = 1;
              return 0;
            }),
            -SIGBUS);
  // With room again, the open reserves the blocks and writes reach the file.
  ASSERT_EQ(unlink(filler.c_str()), 0);
  TRaster raster(path.c_str(), 10, false);
  const uint16_t cell = 77;
  ASSERT_TRUE(raster.SetPixel(1023, 1023, &cell));
  EXPECT_EQ(LoadLE<uint16_t>(ReadBytes(path).data() + head.fileLength - 2), 77);
}

}  // namespace
