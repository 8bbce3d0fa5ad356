// Heights read in place from a raster file's mapped tiles against the same
// heights read through GetPixelBlock, bit for bit: the library's transformed
// raster is wrapped in client objects that only forward, which the height
// functions cannot look into, so they read their blocks. One client is a C++
// class, the other is made as a C client makes it, with no type information
// a cast could use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ObjectModel.h"
#include "raster/files/CornerFile.h"
#include "raster/files/RunLength.h"
#include "raster/files/TilePresence.h"
#include "raster/files/TransformedRaster.h"
#include "raster/terrain/HeightModel.h"
#include "tests/raster/RasterFixture.h"

namespace {

// A client raster: every operation passed to the library's object.
class TForwardingDem : public ITransformedRaster {
 public:
  explicit TForwardingDem(ITransformedRaster* inner) : FInner(inner) {}
  virtual ~TForwardingDem() = default;

  int AddRef() override { return 1; }
  int Release() override { return 1; }
  int Width() override { return FInner->Width(); }
  int Height() override { return FInner->Height(); }
  int TileWidth() override { return FInner->TileWidth(); }
  int TileHeight() override { return FInner->TileHeight(); }
  int CellSize() override { return FInner->CellSize(); }
  int64_t FileSize() override { return FInner->FileSize(); }
  bool GetPixel(int x, int y, void* out) override { return FInner->GetPixel(x, y, out); }
  bool SetPixel(int x, int y, const void* in) override { return FInner->SetPixel(x, y, in); }
  bool GetPixelBlock(int x, int y, int w, int h, void* dst) override { return FInner->GetPixelBlock(x, y, w, h, dst); }
  bool SetPixelBlock(int x, int y, int w, int h, const void* src) override {
    return FInner->SetPixelBlock(x, y, w, h, src);
  }
  const void* GetTile(int tx, int ty) override { return FInner->GetTile(tx, ty); }
  IRaster* Clone(bool readOnly) override { return FInner->Clone(readOnly); }
  bool PixelToWorld(double* out, const double* in, int n) override { return FInner->PixelToWorld(out, in, n); }
  bool WorldToPixel(double* out, const double* in, int n) override { return FInner->WorldToPixel(out, in, n); }
  bool HasTransform() override { return FInner->HasTransform(); }
  bool LoadTransform() override { return FInner->LoadTransform(); }

 private:
  ITransformedRaster* FInner;
};

// The same forwarding as a C client builds it: a struct whose first member is
// its table of operations, in slot order, each taking the object first.
struct TCForwardingDem;
struct TCDemOperations {
  int (*AddRef)(TCForwardingDem*);
  int (*Release)(TCForwardingDem*);
  int (*Width)(TCForwardingDem*);
  int (*Height)(TCForwardingDem*);
  int (*TileWidth)(TCForwardingDem*);
  int (*TileHeight)(TCForwardingDem*);
  int (*CellSize)(TCForwardingDem*);
  int64_t (*FileSize)(TCForwardingDem*);
  bool (*GetPixel)(TCForwardingDem*, int, int, void*);
  bool (*SetPixel)(TCForwardingDem*, int, int, const void*);
  bool (*GetPixelBlock)(TCForwardingDem*, int, int, int, int, void*);
  bool (*SetPixelBlock)(TCForwardingDem*, int, int, int, int, const void*);
  const void* (*GetTile)(TCForwardingDem*, int, int);
  IRaster* (*Clone)(TCForwardingDem*, bool);
  bool (*PixelToWorld)(TCForwardingDem*, double*, const double*, int);
  bool (*WorldToPixel)(TCForwardingDem*, double*, const double*, int);
  bool (*HasTransform)(TCForwardingDem*);
  bool (*LoadTransform)(TCForwardingDem*);
};

struct TCForwardingDem {
  const TCDemOperations* operations;
  ITransformedRaster* inner;

  ITransformedRaster* Interface() { return reinterpret_cast<ITransformedRaster*>(this); }
};

const TCDemOperations kForwarding = {
    .AddRef = [](TCForwardingDem*) { return 1; },
    .Release = [](TCForwardingDem*) { return 1; },
    .Width = [](TCForwardingDem* d) { return d->inner->Width(); },
    .Height = [](TCForwardingDem* d) { return d->inner->Height(); },
    .TileWidth = [](TCForwardingDem* d) { return d->inner->TileWidth(); },
    .TileHeight = [](TCForwardingDem* d) { return d->inner->TileHeight(); },
    .CellSize = [](TCForwardingDem* d) { return d->inner->CellSize(); },
    .FileSize = [](TCForwardingDem* d) { return d->inner->FileSize(); },
    .GetPixel = [](TCForwardingDem* d, int x, int y, void* out) { return d->inner->GetPixel(x, y, out); },
    .SetPixel = [](TCForwardingDem* d, int x, int y, const void* in) { return d->inner->SetPixel(x, y, in); },
    .GetPixelBlock = [](TCForwardingDem* d, int x, int y, int w, int h, void* dst) {
      return d->inner->GetPixelBlock(x, y, w, h, dst);
    },
    .SetPixelBlock = [](TCForwardingDem* d, int x, int y, int w, int h, const void* src) {
      return d->inner->SetPixelBlock(x, y, w, h, src);
    },
    .GetTile = [](TCForwardingDem* d, int tx, int ty) { return d->inner->GetTile(tx, ty); },
    .Clone = [](TCForwardingDem* d, bool readOnly) { return d->inner->Clone(readOnly); },
    .PixelToWorld = [](TCForwardingDem* d, double* out, const double* in, int n) {
      return d->inner->PixelToWorld(out, in, n);
    },
    .WorldToPixel = [](TCForwardingDem* d, double* out, const double* in, int n) {
      return d->inner->WorldToPixel(out, in, n);
    },
    .HasTransform = [](TCForwardingDem* d) { return d->inner->HasTransform(); },
    .LoadTransform = [](TCForwardingDem* d) { return d->inner->LoadTransform(); },
};

// The sanitizers' check of dynamic types rejects every call on an object
// without C++ type information, as a C client's is; such a client is tested
// in the plain build only.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kCallsWithoutTypeInformation = false;
#else
constexpr bool kCallsWithoutTypeInformation = true;
#endif

// Heights as cells: mostly ordinary ones, and the mark, no height and
// special values often enough to meet every rule of the interpolation.
int16_t RandomCell(std::mt19937& random) {
  static const int16_t kSpecial[] = {HEIGHT_ZERO_MARK, HEIGHT_NODATA, 10000, 32767, -32768, 0};
  const uint32_t pick = random() % 8;
  return pick < 6 ? kSpecial[pick] : int16_t(int(random() % 20001) - 10000);
}

std::vector<int16_t> RandomCells(size_t count, std::mt19937& random) {
  std::vector<int16_t> cells(count);
  for (int16_t& cell : cells) cell = RandomCell(random);
  return cells;
}

// A sequential raster whose whole tile grid, padding included, holds random
// cells; with a claimed length, the file is cut there so that the last
// tiles lie outside it.
void WriteSequential(const std::string& path, int width, int height, int tileWidth, int tileHeight,
                     std::mt19937& random, int64_t cutAt = 0) {
  ASSERT_TRUE(raster::CreateRaster(path.c_str(), width, height, tileWidth, tileHeight, 2, 0));
  const int gridWidth = (width + tileWidth - 1) / tileWidth * tileWidth;
  const int gridHeight = (height + tileHeight - 1) / tileHeight * tileHeight;
  {
    TRaster writer(path.c_str(), 10, false);
    const std::vector<int16_t> cells = RandomCells(size_t(gridWidth) * gridHeight, random);
    ASSERT_TRUE(writer.SetPixelBlock(0, 0, gridWidth, gridHeight, cells.data()));
  }
  if (cutAt) WriteBytes(path, ReadBytes(path).substr(0, size_t(cutAt)));
}

std::string RawTile(int cells, std::mt19937& random) {
  std::string bytes;
  for (int16_t cell : RandomCells(size_t(cells), random)) bytes += Cells16({uint16_t(cell)});
  return bytes;
}

// A coded tile of runs of one cell value each, method word first.
std::string CodedTile(int cells, std::mt19937& random, uint16_t method = raster::kRunLengthMethod) {
  std::string bytes = Cells16({method});
  for (int done = 0; done < cells;) {
    const int run = std::min(cells - done, 1 + int(random() % 7));
    bytes += Cells16({uint16_t(run), uint16_t(RandomCell(random))});
    done += run;
  }
  return bytes;
}

// 24 x 20 cells in 8 x 8 tiles (3 x 3 tiles): raw, coded, absent, coded with
// a wrong method, coded beside coded, and a record pointing past the file.
void WriteTable(const std::string& path, std::mt19937& random) {
  TTableRaster table(24, 20, 8, 8, 2);
  table.SetStored(0, RawTile(64, random));
  table.SetStored(1, CodedTile(64, random));
  table.SetStored(2, CodedTile(64, random));
  table.SetRecord(3, 0, 0);
  table.SetStored(4, CodedTile(64, random));
  table.SetStored(5, RawTile(64, random));
  table.SetStored(6, CodedTile(64, random, 2));
  table.SetStored(7, RawTile(64, random));
  table.SetRecord(8, 1 << 20, 128);
  table.Write(path);
}

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Compares both height functions at count random pixel positions around and
// well past the raster (so that wrapping meets every column), and at every
// cell corner and quarter of the two outermost rings of cells; answers the
// number of positions compared.
int CompareHeights(const std::string& path, int width, int height, std::mt19937& random, int count) {
  const double bound[4] = {0, 0, double(width), double(height)};
  EXPECT_TRUE(WriteCornerFile((path.substr(0, path.size() - 7) + ".corners").c_str(), width, height, bound));
  TAutoRelease<ITransformedRaster> dem(raster::OpenDem(path.c_str()));
  if (!dem) {
    ADD_FAILURE() << "no height model " << path;
    return 0;
  }
  const TTransformedRaster* own = raster::TRasterClass<TTransformedRaster>::Find(dem.Get());
  EXPECT_TRUE(own && own->RasterFile()) << "the library's height model reads a raster file";
  TForwardingDem cppClient(dem.Get());
  TCForwardingDem cClient{&kForwarding, dem.Get()};
  std::vector<ITransformedRaster*> clients = {&cppClient};
  if (kCallsWithoutTypeInformation) clients.push_back(cClient.Interface());
  for (ITransformedRaster* client : clients) {
    EXPECT_EQ(raster::FindTilePresence(client), nullptr);
    EXPECT_EQ(raster::TRasterClass<TTransformedRaster>::Find(client), nullptr);
  }

  std::vector<std::pair<double, double>> pixels;
  std::uniform_real_distribution<double> column(-width - 3.0, 2.0 * width + 3), row(-3.0, height + 3.0);
  for (int i = 0; i < count; ++i) pixels.push_back({column(random), row(random)});
  for (double c = -2; c <= width + 1; c += 0.25) {
    for (double r : {-2.0, -1.0, -0.75, -0.5, 0.0, 0.25, height - 2.0, height - 1.25, height - 1.0, height - 0.5,
                     double(height), height + 0.5}) {
      pixels.push_back({c, r});
    }
  }
  for (const auto& [c, r] : pixels) {
    const double x = c + 0.5, y = height - r - 0.5;
    for (ITransformedRaster* client : clients) {
      EXPECT_EQ(Bits(raster::DemHeight(dem.Get(), x, y)), Bits(raster::DemHeight(client, x, y)))
          << path << " at pixel " << c << ", " << r;
      EXPECT_EQ(Bits(raster::WrappedDemHeight(dem.Get(), x, y)), Bits(raster::WrappedDemHeight(client, x, y)))
          << path << " wrapped at pixel " << c << ", " << r;
    }
  }
  return int(pixels.size());
}

TEST(HeightInPlace, AnswersAsBlockReadsDoBitForBit) {
  TTestFolder folder;
  std::mt19937 random(20261214);
  int compared = 0;
  const struct {
    const char* name;
    int width, height, tileWidth, tileHeight;
    int64_t cutAt;
  } sequential[] = {
      {"padded.raster", 37, 29, 8, 8, 0},                 // edge tiles with padding columns and rows
      {"square.raster", 32, 16, 8, 8, 0},                 // no padding: the last column is the grid's
      {"narrow.raster", 13, 7, 1, 1, 0},                  // one-cell tiles: every block crosses tiles
      {"oblong.raster", 23, 17, 5, 3, 0},                 // tiles wider than high
      {"cut.raster", 40, 30, 8, 8, 264 + 13 * 128 + 50},  // tiles past the 13th lie outside the file
  };
  for (const auto& s : sequential) {
    const std::string path = folder / s.name;
    WriteSequential(path, s.width, s.height, s.tileWidth, s.tileHeight, random, s.cutAt);
    compared += CompareHeights(path, s.width, s.height, random, 3000);
  }
  const std::string table = folder / "table.raster";
  WriteTable(table, random);
  compared += CompareHeights(table, 24, 20, random, 3000);
  EXPECT_GT(compared, 20000);
}

}  // namespace
