// The raster view: which files of a base name become levels, which level a
// reduction reads, and the states between Prepare and Blit. Each file's
// cells name it: 10000 t + 100 r + c for the file of tag t.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "raster/palettes/Palette.h"
#include "raster/drawing/RasterView.h"
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/TestDc.h"
#include "tests/raster/TawsFiles.h"
#include "tests/raster/WindowFixture.h"

namespace {

TCellFormula Tagged(uint32_t tag) {
  return [tag](int64_t c, int64_t r) { return uint32_t(10000 * tag + 100 * r + c); };
}

// A pyramid "dem" of a 40 x 40 base (tag 1) and levels of ratio 2 (dem.r2,
// tag 2) and 4 (DEM.R4, tag 3), beside files of its name that are no levels.
class RasterViewTest : public ::testing::Test {
 protected:
  RasterViewTest() {
    Write("dem.r0", 40, 40, 2, 1);
    Write("dem.r2", 20, 16, 2, 2);   // 40 / 20 = 40 / 16 = 2
    Write("dem.r2b", 20, 16, 2, 5);  // the same width, later by name
    Write("DEM.R4", 10, 10, 2, 3);
    Write("dem.bad", 19, 13, 2, 4);   // quotients 2 and 3
    Write("dem.one", 13, 13, 1, 6);   // quotients 3 and 3, another cell size
    Write("dem.near", 24, 24, 2, 7);  // ratio 1
    Write("demo.r1", 30, 30, 2, 8);   // another base name
    WriteBytes(folder / "dem.txt", "no raster");
    mkdir((folder / "dem.dir").c_str(), 0755);
    mkfifo((folder / "dem.fifo").c_str(), 0644);
  }

  void Write(const char* name, int64_t w, int64_t h, int64_t cellSize, uint32_t tag) {
    WriteFormulaRaster(folder / name, w, h, 5, 3, cellSize, Tagged(tag));
  }

  // The view of the pyramid, one reference held.
  TAutoRelease<IRasterView>* Open(const std::string& path) {
    view = std::make_unique<TAutoRelease<IRasterView>>(new TRasterView(path.c_str()));
    return view.get();
  }

  // The cells of the last Prepare.
  std::vector<uint16_t> Cells() const {
    const uint16_t* cells = reinterpret_cast<const uint16_t*>((*view)->GetBuffer());
    return std::vector<uint16_t>(cells, cells + (*view)->GetBufferSize() / 2);
  }

  TTestFolder folder;
  TTestDc dc{8, 4};
  std::unique_ptr<TAutoRelease<IRasterView>> view;
};

TEST_F(RasterViewTest, TheCoarsestLevelWhoseRatioDividesTheReductionIsRead) {
  IRasterView* v = Open(folder / "dem.r2")->Get();
  EXPECT_EQ(v->Width(), 40);
  EXPECT_EQ(v->Height(), 40);
  EXPECT_EQ(v->GetCellSize(), 2);
  struct Case {
    int32_t x, scale;
    std::vector<uint16_t> cells;
  } cases[] = {
      {0, -8, {30000, 30002, 30004, 30006}},  // ratio 4 reduced by 2
      {0, -6, {20000, 20003, 20006, 20009}},  // ratio 2 reduced by 3
      {-5, -6, {20000, 20003, 20006, 20009}},  // x -5 becomes -2, which starts at 0
      {-7, -6, {9999, 20000, 20003, 20006}},   // x -7 becomes -3
      {8, -4, {30002, 30003, 30004, 30005}},   // ratio 4 one to one
      {0, -3, {10000, 10003, 10006, 10009}},   // the base reduced by 3
      {2, -1, {10002, 10003, 10004, 10005}},  {2, 0, {10002, 10003, 10004, 10005}},
      {2, 1, {10002, 10003, 10004, 10005}},   {2, 3, {10002, 10002, 10002, 10003}},
      {0, -2, {20000, 20001, 20002, 20003}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(v->Prepare(dc.Dc(), 4, 1, c.x, 0, c.scale)) << c.scale;
    EXPECT_EQ(Cells(), c.cells) << c.x << " " << c.scale;
  }
}

TEST_F(RasterViewTest, APyramidOfOneFileReducesItsBase) {
  IRasterView* v = Open(folder / "demo")->Get();
  ASSERT_TRUE(v->Prepare(dc.Dc(), 2, 1, 0, 0, -8));
  EXPECT_EQ(Cells(), (std::vector<uint16_t>{static_cast<uint16_t>(80000 % 65536), static_cast<uint16_t>(80008 % 65536)}));
}

TEST_F(RasterViewTest, ABareNameSearchesTheCurrentFolder) {
  TCurrentFolder inside(folder.Path());
  IRasterView* v = Open("DEM.r0")->Get();
  ASSERT_TRUE(v->Prepare(dc.Dc(), 1, 1, 0, 0, -4));
  EXPECT_EQ(Cells(), std::vector<uint16_t>{30000});
  EXPECT_TRUE(raster::IsRasterPreviewPresent("dem"));
}

TEST_F(RasterViewTest, PrepareStates) {
  IRasterView* v = Open(folder / "dem.r0")->Get();
  EXPECT_EQ(v->GetBufferSize(), 0);
  EXPECT_FALSE(v->Blit(dc.Dc(), 0, 0, nullptr, SRCCOPY));

  ASSERT_TRUE(v->Prepare(dc.Dc(), 4, 2, 0, 0, 1));
  EXPECT_EQ(v->GetBufferSize(), 16);
  EXPECT_FALSE(v->Prepare(dc.Dc(), 0, 2, 0, 0, 1));
  EXPECT_EQ(v->GetBufferSize(), 0);
  EXPECT_FALSE(v->Blit(dc.Dc(), 0, 0, nullptr, SRCCOPY));

  // The origin at or past the chosen level's edge; a window before the level.
  EXPECT_FALSE(v->Prepare(dc.Dc(), 4, 2, 40, 0, 1));
  EXPECT_FALSE(v->Prepare(dc.Dc(), 4, 2, 0, 40, -4));
  EXPECT_TRUE(v->Prepare(dc.Dc(), 4, 2, 39, 39, -4));
  EXPECT_FALSE(v->Prepare(dc.Dc(), 4, 2, -5, 0, 1));
  EXPECT_FALSE(v->Prepare(dc.Dc(), 65536, 16384, 0, 0, 1));
  EXPECT_EQ(v->GetBufferSize(), 0);

  const HDC dead = CreateCompatibleDC(nullptr);
  DeleteDC(dead);
  EXPECT_EQ(ThrownText([&] { v->Prepare(dead, 4, 2, 0, 0, 1); }), "RView. Error while DIBSection resizing");
  EXPECT_EQ(v->GetBufferSize(), 16);
  EXPECT_FALSE(v->Blit(dc.Dc(), 0, 0, nullptr, SRCCOPY));
}

TEST_F(RasterViewTest, APreparedWindowIsBlittedWithEachPalette) {
  IRasterView* v = Open(folder / "dem.r0")->Get();
  // Window of 4 x 2 from cell (38, 0): columns 38 and 39 show the raster.
  ASSERT_TRUE(v->Prepare(dc.Dc(), 4, 2, 38, 0, 1));
  const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
  TAutoRelease<IPalette> reds(new TPalette), blues(new TPalette);
  static_cast<TPalette*>(reds.Get())->FromRgb(red, 1);
  static_cast<TPalette*>(blues.Get())->FromRgb(blue, 1);

  ASSERT_TRUE(v->Blit(dc.Dc(), 1, 1, reds.Get(), SRCCOPY));
  EXPECT_EQ(dc.Picture(), "........\n.++.....\n.++.....\n........\n");
  EXPECT_EQ(dc.Pixel(2, 2), RGB(255, 0, 0));
  ASSERT_TRUE(v->Blit(dc.Dc(), 1, 1, blues.Get(), SRCCOPY));
  EXPECT_EQ(dc.Pixel(2, 2), RGB(0, 0, 255));
  // Without a palette: the grey of the low byte of 10138 (0x279A).
  ASSERT_TRUE(v->Draw(dc.Dc(), 0, 0, 4, 2, 38, 1, 1, nullptr, SRCCOPY));
  EXPECT_EQ(dc.Pixel(0, 0), RGB(0x9A, 0x9A, 0x9A));
  // A device that is gone: BitBlt fails.
  const HDC dead = CreateCompatibleDC(nullptr);
  DeleteDC(dead);
  EXPECT_FALSE(v->Blit(dead, 0, 0, nullptr, SRCCOPY));
}

TEST_F(RasterViewTest, BlitConvertsOnlyTheVisibleRectangle) {
  IRasterView* v = Open(folder / "dem.r0")->Get();
  // Window of 4 x 3 from cell (38, 38): 2 x 2 pixels show the raster.
  ASSERT_TRUE(v->Prepare(dc.Dc(), 4, 3, 38, 38, 1));
  for (bool converts : {true, false}) {
    TCountingPalette palette(converts);
    ASSERT_TRUE(v->Blit(dc.Dc(), 1, 1, &palette, SRCCOPY));
    EXPECT_EQ(palette.rows, (std::vector<int>{2, 2}));
    EXPECT_EQ(dc.Picture(), "........\n.++.....\n.++.....\n........\n");
    // A palette that converts nothing shows the bitmap's silver grey.
    EXPECT_EQ(dc.Pixel(2, 2), converts ? RGB(0x11, 0x11, 0x11) : RGB(0xC0, 0xC0, 0xC0));
  }
  // The cell buffer still holds the whole window, row 40 from the padding of
  // the edge tile (rows 39 to 41) included, though it is not painted.
  EXPECT_EQ(Cells(), (std::vector<uint16_t>{13838, 13839, 9999, 9999, 13938, 13939, 9999, 9999, 14038, 14039, 9999,
                                            9999}));
}

TEST_F(RasterViewTest, ATileListIsALevelButNoRasterFile) {
  Write("grid.r0", 40, 40, 2, 1);
  WriteFileBytes(folder / "tile.taws", TawsBytes(21, [](int, int) { return 777; }));
  WriteTileList(folder / "grid.lst", {"1, 10, 51, 11, 50, tile"});
  IRasterView* v = Open(folder / "grid.lst")->Get();
  ASSERT_TRUE(v->Prepare(dc.Dc(), 2, 1, 0, 0, -2));
  EXPECT_EQ(Cells(), (std::vector<uint16_t>{777, 777}));
  EXPECT_FALSE(raster::IsRasterPreviewPresent((folder / "grid.r0").c_str()));
  EXPECT_TRUE(raster::IsRasterPreviewPresent((folder / "dem.r0").c_str()));
}

TEST_F(RasterViewTest, NothingOfTheNameIsARaster) {
  EXPECT_EQ(ThrownText([&] { TRasterView((folder / "dem.txt.x").c_str()); }), "can't open file");
  EXPECT_EQ(ThrownText([&] { TRasterView((folder / "missing/dem.r0").c_str()); }), "can't open file");
  EXPECT_FALSE(raster::IsRasterPreviewPresent((folder / "nothing").c_str()));
  EXPECT_FALSE(raster::IsRasterPreviewPresent(nullptr));
}

}  // namespace
