// Raster window operations: mapping window pixels to the world and back,
// reducing and enlarging into cell buffers, and drawing into a device
// context. The pixels of many windows are cross-checked against numpy by
// raster_windows.py; these tests hold the exact cases and the failures.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "raster/files/AffineTransform.h"
#include "raster/palettes/Palette.h"
#include "raster/drawing/RasterWindow.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/WindowFixture.h"

namespace {


// A transform that answers its input and keeps the last point it was given.
class TRecordingTransform : public TApiObject<ITransform> {
 public:
  bool Forward(double* out, const double* in, int n) override {
    seen = {in[0], in[1]};
    ++calls;
    return itrans::MapPoints(out, in, n, [](double x, double y, double* point) {
      point[0] = x;
      point[1] = y;
    });
  }
  bool Inverse(double*, const double*, int) override { return false; }
  bool Compute(const double*, const double*, int) override { return false; }
  int Reserved1(int32_t) override { return 0; }
  int Reserved2(int32_t) override { return 0; }
  bool IsValid() override { return true; }
  ITransform* Clone() override { return nullptr; }

  std::vector<double> seen;
  int calls = 0;
};

TEST(RasterWindow2Map, TheCellOfAWindowPixelGoesThroughTheTransform) {
  TRecordingTransform transform;
  double out[2] = {-1, -1};
  EXPECT_FALSE(raster::RasterWindow2Map(out, 5, 5, 0, 0, 0, &transform));
  EXPECT_FALSE(raster::RasterWindow2Map(nullptr, 5, 5, 0, 0, 1, &transform));
  EXPECT_FALSE(raster::RasterWindow2Map(out, 5, 5, 0, 0, 1, nullptr));
  EXPECT_EQ(transform.calls, 0);

  ASSERT_TRUE(raster::RasterWindow2Map(out, 5, 5, 0, 0, 2, &transform));
  EXPECT_EQ(transform.seen, (std::vector<double>{2, 2}));
  // Reducing, a pixel maps to the cell the window draws there: from x = 1
  // at -3 pixel 5 shows column (1 / 3 + 5) 3 = 15, not 1 + 15.
  ASSERT_TRUE(raster::RasterWindow2Map(out, 5, 5, 1, 0, -3, &transform));
  EXPECT_EQ(transform.seen, (std::vector<double>{15, 15}));
  EXPECT_EQ(out[0], 15);
  ASSERT_TRUE(raster::RasterWindow2Map(out, 0, 1, 31, -31, -16, &transform));
  EXPECT_EQ(transform.seen, (std::vector<double>{16, 0}));
  ASSERT_TRUE(raster::RasterWindow2Map(out, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, &transform));
  EXPECT_EQ(transform.seen, (std::vector<double>{2147483648.0 * INT32_MAX, -2147483648.0 * 2147483649.0}));
}

// Cells to world: X = 10 c + 1000, Y = 5000 - 10 r.
ITransform* CellsToWorld() { return new itrans::TTransform(10, 0, 1000, 0, -10, 5000); }

// The window pixel that the world point of cell (c, r) maps to.
std::vector<double> WindowPixelOfCell(ITransform* worldToWindow, double c, double r) {
  std::vector<double> point = {10 * c + 1000, 5000 - 10 * r};
  EXPECT_TRUE(worldToWindow->Forward(point.data(), point.data(), 1));
  return {std::round(point[0] * 1e6) / 1e6, std::round(point[1] * 1e6) / 1e6};
}

TEST(CreateMap2RasterWindowAffineTransform, WorldPointsGoToTheirWindowPixels) {
  TAutoRelease<ITransform> cells(CellsToWorld());
  struct Case {
    int32_t scale;
    double column, row;            // cell offset from (x, y); reducing by 3
                                   // from (7, 3) draws cell (6, 3) at (0, 0)
    std::vector<double> expected;  // window pixel
  } cases[] = {
      {4, 0, 0, {2, 2}},       {4, 3, 5, {14, 22}},   {4, 248, 1, {994, 6}},
      {-3, -1, 0, {0, 0}},     {-3, 5, 9, {2, 3}},    {-3, 2996, 0, {999, 0}},
      {1, 7, 4, {7, 4}},       {600, 0, 0, {300, 300}}, {600, 1, 1, {900, 900}},
  };
  for (const Case& c : cases) {
    TAutoRelease<ITransform> window(raster::CreateMap2RasterWindowAffineTransform(cells.Get(), 7, 3, c.scale));
    ASSERT_TRUE(window) << c.scale;
    EXPECT_EQ(WindowPixelOfCell(window.Get(), 7 + c.column, 3 + c.row), c.expected) << c.scale;
  }
  EXPECT_EQ(raster::CreateMap2RasterWindowAffineTransform(cells.Get(), 0, 0, 0), nullptr);
  EXPECT_EQ(raster::CreateMap2RasterWindowAffineTransform(nullptr, 0, 0, 4), nullptr);
  EXPECT_EQ(raster::CreateMap2RasterWindowAffineTransform(cells.Get(), 0, 0, INT32_MAX), nullptr);
}

// 2-byte cells naming their position: 100 r + c.
uint32_t Position(int64_t c, int64_t r) { return uint32_t(100 * r + c); }

class RasterWindowTest : public ::testing::Test {
 protected:
  // A 2-byte raster of 23 x 17 cells in tiles of 5 x 3; tile 7 (column 2 of
  // the second tile row) absent when asked.
  IRaster* Open(bool withAbsentTile = false) {
    const std::string path = folder / (withAbsentTile ? "absent.rst" : "cells.rst");
    WriteFormulaRaster(path, 23, 17, 5, 3, 2, Position, withAbsentTile ? std::set<size_t>{7} : std::set<size_t>{});
    rasters.emplace_back(std::make_unique<TRasterRef>(new TRaster(path.c_str(), 1, true)));
    return rasters.back()->Get();
  }

  TTestFolder folder;
  std::vector<std::unique_ptr<TRasterRef>> rasters;
};

constexpr uint16_t kUntouched = 0xEEEE;

std::vector<uint16_t> Window(int32_t w, int32_t h) { return std::vector<uint16_t>(size_t(w) * h, kUntouched); }

TEST_F(RasterWindowTest, ReducingShowsTheCellsAtMultiplesOfTheScale) {
  IRaster* raster = Open();
  std::vector<uint16_t> minus = Window(4, 3), plus = Window(4, 3);
  ASSERT_TRUE(raster::RasterDownScale(minus.data(), 4, 3, raster, 3, 1, -2));
  ASSERT_TRUE(raster::RasterDownScale(plus.data(), 4, 3, raster, 3, 1, 2));
  EXPECT_EQ(minus, plus);
  // x = 3 with k = 2 starts at column 2, y = 1 at row 0.
  EXPECT_EQ(minus, (std::vector<uint16_t>{2, 4, 6, 8, 202, 204, 206, 208, 402, 404, 406, 408}));

  // From the left of the raster: column -3 / 2 = -1 is no cell.
  std::vector<uint16_t> left = Window(3, 1);
  ASSERT_TRUE(raster::RasterDownScale(left.data(), 3, 1, raster, -3, 0, -2));
  EXPECT_EQ(left, (std::vector<uint16_t>{kUntouched, 0, 2}));
}

TEST_F(RasterWindowTest, ReducingKeepsPixelsOfAbsentTiles) {
  std::vector<uint16_t> cells = Window(12, 6);
  ASSERT_TRUE(raster::RasterDownScale(cells.data(), 12, 6, Open(true), 0, 0, -1));
  // Tile 7 holds columns 10..14 of rows 3..5.
  for (int32_t r = 0; r < 6; ++r) {
    for (int32_t c = 0; c < 12; ++c) {
      const bool absent = r >= 3 && c >= 10;
      EXPECT_EQ(cells[size_t(r) * 12 + c], absent ? kUntouched : Position(c, r)) << c << " " << r;
    }
  }
}

TEST_F(RasterWindowTest, ReducingRefusesAndRewordsFailures) {
  std::vector<uint16_t> cells = Window(4, 4);
  IRaster* raster = Open();
  EXPECT_FALSE(raster::RasterDownScale(nullptr, 4, 4, raster, 0, 0, -2));
  EXPECT_FALSE(raster::RasterDownScale(cells.data(), 4, 4, nullptr, 0, 0, -2));
  EXPECT_FALSE(raster::RasterDownScale(cells.data(), 0, 4, raster, 0, 0, -2));
  EXPECT_FALSE(raster::RasterDownScale(cells.data(), 4, 4, raster, 0, 0, 0));
  TProbeRaster noTiles(100, 100, 0, 10, false);
  EXPECT_FALSE(raster::RasterDownScale(cells.data(), 4, 4, &noTiles, 0, 0, -2));

  TProbeRaster throwing(100, 100, 10, 10, true);
  EXPECT_EQ(ThrownText([&] { raster::RasterDownScale(cells.data(), 4, 4, &throwing, 0, 0, -2); }),
            "rasterUpScale. Error while execution");
  TTestDc dc(4, 4);
  EXPECT_EQ(ThrownText([&] { raster::Raster2Dc(dc.Dc(), 0, 0, 4, 4, &throwing, 0, 0, -2, nullptr, SRCCOPY); }),
            "rasterUpScale. Error while execution");
  EXPECT_EQ(cells, Window(4, 4));
}

TEST_F(RasterWindowTest, ReducingReadsOnlyTilesOfTheGrid) {
  // 3 x 2 tiles; a huge reduction from far outside still reads at most those.
  for (int32_t x : {0, -2000000000, 2000000000}) {
    TProbeRaster counted(25, 15, 10, 10, false);
    std::vector<uint16_t> cells = Window(1000, 1000);
    ASSERT_TRUE(raster::RasterDownScale(cells.data(), 1000, 1000, &counted, x, x, -1000000));
    EXPECT_LE(counted.tileReads, 6) << x;
  }
}

TEST_F(RasterWindowTest, ReducingWalksOnlyTheTilesThatExist) {
  // A grid of 2e9 x 2e9 tiles of one cell that holds five of them.
  constexpr int64_t kFar = 1000000000;
  TSparseRaster sparse(2000000000, 2000000000,
                       {{{0, 0}, 1}, {{kFar, 0}, 2}, {{0, kFar}, 3}, {{kFar, kFar}, 4}, {{5, 7}, 5}});
  struct Case {
    int32_t x, y, scale;
    std::vector<uint16_t> cells;
  } cases[] = {
      {0, 0, -kFar, {1, 2, kUntouched, 3, 4, kUntouched, kUntouched, kUntouched, kUntouched}},
      {int32_t(kFar), 0, int32_t(kFar), {2, kUntouched, kUntouched, 4, kUntouched, kUntouched, kUntouched,
                                          kUntouched, kUntouched}},
      {-int32_t(kFar), -int32_t(kFar), -kFar, {kUntouched, kUntouched, kUntouched, kUntouched, 1, 2, kUntouched,
                                                3, 4}},
  };
  for (const Case& c : cases) {
    sparse.tileReads = 0;
    std::vector<uint16_t> cells = Window(3, 3);
    ASSERT_TRUE(raster::RasterDownScale(cells.data(), 3, 3, &sparse, c.x, c.y, c.scale));
    EXPECT_EQ(cells, c.cells) << c.x;
    EXPECT_LE(sparse.tileReads, 5) << c.x;
  }
}

TEST_F(RasterWindowTest, EnlargingRepeatsEachCellAndStopsAtTheWindowEdge) {
  IRaster* raster = Open();
  // Scale 3, w = 10: block columns 0..3, the fourth shown once (10 = 3 x 3 + 1).
  std::vector<uint16_t> cells = Window(10, 4);
  ASSERT_TRUE(raster::RasterUpScale(cells.data(), 10, 4, raster, 5, 2, 3));
  const std::vector<uint16_t> row0 = {205, 205, 205, 206, 206, 206, 207, 207, 207, 208};
  const std::vector<uint16_t> row3 = {305, 305, 305, 306, 306, 306, 307, 307, 307, 308};
  for (int32_t r = 0; r < 4; ++r)
    EXPECT_EQ(std::vector<uint16_t>(cells.begin() + 10 * r, cells.begin() + 10 * r + 10), r < 3 ? row0 : row3);

  // Near the right and bottom edges nothing beyond the raster changes.
  std::vector<uint16_t> edge = Window(5, 5);
  ASSERT_TRUE(raster::RasterUpScale(edge.data(), 5, 5, raster, 22, 16, -2));
  EXPECT_EQ(edge, (std::vector<uint16_t>{1622, 1622, kUntouched, kUntouched, kUntouched,  //
                                         1622, 1622, kUntouched, kUntouched, kUntouched,  //
                                         kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                                         kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                                         kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}));
}

TEST_F(RasterWindowTest, EnlargingGivesTheFillForAbsentTiles) {
  std::vector<uint16_t> cells = Window(4, 2);
  // Cells (9, 3) and (10, 3): the second lies in the absent tile.
  ASSERT_TRUE(raster::RasterUpScale(cells.data(), 4, 2, Open(true), 9, 3, 2));
  EXPECT_EQ(cells, (std::vector<uint16_t>{309, 309, 9999, 9999, 309, 309, 9999, 9999}));

  TProbeRaster throwing(100, 100, 10, 10, true);
  EXPECT_EQ(ThrownText([&] { raster::RasterUpScale(cells.data(), 4, 2, &throwing, 0, 0, 2); }), "block read failed");
  EXPECT_FALSE(raster::RasterUpScale(cells.data(), 4, 0, Open(), 0, 0, 2));
  EXPECT_FALSE(raster::RasterUpScale(cells.data(), 4, 2, Open(), 0, 0, 0));
  EXPECT_FALSE(raster::RasterUpScale(cells.data(), 4, 2, Open(), 100, 0, 2));
}

// A device context whose every pixel is the sentinel.
constexpr COLORREF kSentinel = RGB(0x3C, 0xA5, 0x5A);

// Pixels of the context other than the sentinel, as a picture.
std::string Changed(const TTestDc& dc) {
  std::string picture;
  for (int32_t y = 0; y < dc.Height(); ++y) {
    for (int32_t x = 0; x < dc.Width(); ++x) picture += dc.Pixel(x, y) == kSentinel ? '.' : '#';
    picture += '\n';
  }
  return picture;
}

TEST_F(RasterWindowTest, DrawingReachesOnlyTheVisibleRectangle) {
  IRaster* raster = Open();
  TTestDc dc(8, 5, kSentinel);
  // Window of 6 x 3 at (1, 1) from cell (20, -1): columns 20..22, rows 0..1.
  ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 1, 1, 6, 3, raster, 20, -1, 1, nullptr, SRCCOPY));
  EXPECT_EQ(Changed(dc), "........\n........\n.###....\n.###....\n........\n");
  // Grey of the low byte: cells (20, 0) and (22, 1).
  EXPECT_EQ(dc.Pixel(1, 2), RGB(20, 20, 20));
  EXPECT_EQ(dc.Pixel(3, 3), RGB(122, 122, 122));
}

TEST_F(RasterWindowTest, DrawingConvertsEachCellSize) {
  const std::string one = folder / "one.rst", three = folder / "three.rst", four = folder / "four.rst",
                    wide = folder / "wide.rst";
  WriteFormulaRaster(one, 2, 1, 2, 1, 1, [](int64_t c, int64_t) { return uint32_t(7 + c); });
  WriteFormulaRaster(three, 2, 1, 2, 1, 3, [](int64_t c, int64_t) { return uint32_t(0x302010 + c); });
  WriteFormulaRaster(four, 2, 1, 2, 1, 4, [](int64_t, int64_t) { return 0x01020304u; });
  WriteFormulaRaster(wide, 2, 1, 2, 1, 2, [](int64_t c, int64_t) { return uint32_t(300 + c); });
  struct Case {
    std::string path;
    COLORREF first, second;
  } cases[] = {
      {one, RGB(7, 7, 7), RGB(8, 8, 8)},
      {three, RGB(0x10, 0x20, 0x30), RGB(0x11, 0x20, 0x30)},
      {wide, RGB(44, 44, 44), RGB(45, 45, 45)},
  };
  for (const Case& c : cases) {
    TRasterRef raster(new TRaster(c.path.c_str(), 1, true));
    TTestDc dc(2, 1, kSentinel);
    ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 2, 1, raster.Get(), 0, 0, 1, nullptr, SRCCOPY)) << c.path;
    EXPECT_EQ(dc.Pixel(0, 0), c.first) << c.path;
    EXPECT_EQ(dc.Pixel(1, 0), c.second) << c.path;
  }

  // 4-byte cells: nothing without a palette; with one that cannot map them,
  // the bitmap's silver grey.
  TRasterRef raster(new TRaster(four.c_str(), 1, true));
  TTestDc dc(2, 1, kSentinel);
  EXPECT_FALSE(raster::Raster2Dc(dc.Dc(), 0, 0, 2, 1, raster.Get(), 0, 0, 1, nullptr, SRCCOPY));
  EXPECT_EQ(Changed(dc), "..\n");
  TAutoRelease<IPalette> palette(new TPalette);
  ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 2, 1, raster.Get(), 0, 0, 1, palette.Get(), SRCCOPY));
  EXPECT_EQ(dc.Pixel(1, 0), RGB(0xC0, 0xC0, 0xC0));
}

TEST_F(RasterWindowTest, DrawingConvertsOnlyTheVisibleRectangle) {
  IRaster* raster = Open();
  // Window of 6 x 3 at (1, 1) from cell (20, -1): 3 x 2 pixels show cells.
  for (bool converts : {true, false}) {
    TTestDc dc(8, 5, kSentinel);
    TCountingPalette palette(converts);
    ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 1, 1, 6, 3, raster, 20, -1, 1, &palette, SRCCOPY));
    EXPECT_EQ(palette.rows, (std::vector<int>{3, 3}));
    EXPECT_EQ(Changed(dc), "........\n........\n.###....\n.###....\n........\n");
    // A palette that converts nothing shows the bitmap's silver grey.
    EXPECT_EQ(dc.Pixel(3, 3), converts ? RGB(0x11, 0x11, 0x11) : RGB(0xC0, 0xC0, 0xC0));
  }
  // A reduction by 16 of a raster of 23 x 17 shows 2 x 2 pixels of 40 x 3:
  // cells (0, 0), (16, 0), (0, 16) and (16, 16).
  TTestDc dc(40, 3, kSentinel);
  TCountingPalette palette(true);
  ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 40, 3, raster, 0, 0, -16, &palette, SRCCOPY));
  EXPECT_EQ(palette.rows, (std::vector<int>{2, 2}));
  EXPECT_EQ(dc.Pixel(0, 0), RGB(0x11, 0x11, 0x11));
  EXPECT_EQ(Changed(dc), "##" + std::string(38, '.') + "\n##" + std::string(38, '.') + "\n" + std::string(40, '.') + "\n");
}

TEST_F(RasterWindowTest, DrawingAppliesTheRasterOperation) {
  IRaster* raster = Open();
  TTestDc dc(1, 1, RGB(0x0F, 0xF0, 0x55));
  // Cell (1, 0) is 1: grey 1, XOR with the device's bytes.
  ASSERT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 1, 1, raster, 1, 0, 1, nullptr, SRCINVERT));
  EXPECT_EQ(dc.Pixel(0, 0), RGB(0x0E, 0xF1, 0x54));
}

TEST_F(RasterWindowTest, DrawingRefusesWhatItCannotDraw) {
  IRaster* raster = Open();
  TTestDc dc(4, 4, kSentinel);
  EXPECT_FALSE(raster::Raster2Dc(dc.Dc(), 0, 0, 4, 4, nullptr, 0, 0, 1, nullptr, SRCCOPY));
  EXPECT_FALSE(raster::Raster2Dc(dc.Dc(), 0, 0, 0, 4, raster, 0, 0, 1, nullptr, SRCCOPY));
  EXPECT_FALSE(raster::Raster2Dc(dc.Dc(), 0, 0, 4, 4, raster, 23, 0, 1, nullptr, SRCCOPY));
  EXPECT_FALSE(raster::Raster2Dc(dc.Dc(), 0, 0, 4, 4, raster, 0, 17, 1, nullptr, SRCCOPY));
  EXPECT_FALSE(raster::Raster2Dc(dc.Dc(), 0, 0, 65536, 32768, raster, 0, 0, 1, nullptr, SRCCOPY));
  // No device to copy to: the bitmap is made against the screen, BitBlt fails.
  EXPECT_FALSE(raster::Raster2Dc(nullptr, 0, 0, 4, 4, raster, 0, 0, 1, nullptr, SRCCOPY));
  // A window that only touches the raster's edge draws nothing and succeeds.
  EXPECT_TRUE(raster::Raster2Dc(dc.Dc(), 0, 0, 4, 4, raster, -4, 0, 1, nullptr, SRCCOPY));
  EXPECT_EQ(Changed(dc), "....\n....\n....\n....\n");

  const HDC dead = CreateCompatibleDC(nullptr);
  DeleteDC(dead);
  try {
    raster::Raster2Dc(dead, 0, 0, 4, 4, raster, 0, 0, 1, nullptr, SRCCOPY);
    ADD_FAILURE() << "nothing thrown";
  } catch (const mt::MtException& error) {
    EXPECT_EQ(error.message, "can't create dc");
  }
}

}  // namespace
