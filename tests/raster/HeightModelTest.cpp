/*
 * Tests the height functions (DemHeight, WrappedDemHeight and the nearest-cell reader and writer)
 * and the transformed raster against small files built in a temporary folder. HeightFile writes a
 * raster of chosen cells together with a corner file that gives one world unit per cell, and its X
 * and Y turn pixel positions into world points, so each expectation can be worked out by hand from
 * the cells. Held releases each opened raster when the test ends. The tests cover interpolation
 * with special cell values, wrapping across the last column, positions that cannot be cells,
 * nearest-cell reads and writes, corner transforms, and the conditions under which a height model
 * opens.
 */
#include "raster/terrain/HeightModel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/ObjectModel.h"
#include "raster/files/CornerFile.h"
#include "raster/files/Georeference.h"
#include "raster/files/RasterFile.h"
#include "raster/files/TiledRaster.h"
#include "raster/files/TransformedRaster.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/TawsFiles.h"

namespace {

// HEIGHT_NODATA as a double, so that results can be compared exactly with EXPECT_EQ instead of
// with a tolerance.
constexpr double kNoHeight = HEIGHT_NODATA;

// A raster file of width x height cells in tiles of tile x tile, its cells
// taken row by row from cells (the rest 0), and the corner file that puts
// cell (c, r) at world (c + 0.5, height - r - 0.5): one world unit a cell, so
// world point (px + 0.5, height - py - 0.5) lies at pixel position (px, py).
class HeightFile {
 public:
  // The raster gets tile x tile tiles, and its grid is zero-filled beyond the given cells. The
  // given cells must not outnumber width * height, because they are copied into the grid
  // unchecked.
  HeightFile(int width, int height, int tile, const std::vector<int16_t>& cells, int cellSize = 2)
      : FHeight(height) {
    EXPECT_TRUE(raster::CreateRaster(name.c_str(), width, height, tile, tile, cellSize, 0));
    std::vector<int16_t> grid(size_t(width) * height);
    std::copy(cells.begin(), cells.end(), grid.begin());
    // The grid holds int16_t, so it is written only to two-byte files. A one-byte file keeps
    // whatever CreateRaster put in it.
    if (cellSize == 2) {
      // The writer exists only inside this block, so it is destroyed before the corner file is
      // written and before any test opens the raster.
      TRaster writer(name.c_str(), 10, false);
      EXPECT_TRUE(writer.SetPixelBlock(0, 0, width, height, grid.data()));
    }
    WriteCorners(width, height);
  }

  // The bound runs from 0 to width and from 0 to height, so each cell spans one world unit. Tests
  // call this again to bring back a corner file they removed or overwrote.
  void WriteCorners(int width, int height) const {
    const double bound[4] = {0, 0, double(width), double(height)};
    EXPECT_TRUE(WriteCornerFile(corners.c_str(), width, height, bound));
  }
  // For example, with height 2, Y(0) is 1.5 and Y(0.5) is 1.0, while X(0.25) is 0.75. Fractions of
  // a pixel pass straight through to the interpolation.
  double X(double px) const { return px + 0.5; }
  double Y(double py) const { return FHeight - py - 0.5; }

  // Must be declared before name and corners, because their initializers use it.
  TTestFolder folder;
  const std::string name = folder / "dem.raster";
  const std::string corners = folder / "dem.corners";

 private:
  int FHeight;
};

// Holds a transformed raster for a test's scope.
struct Held {
  // Takes over the reference that OpenDem or new hands it; get() may be null when opening failed.
  explicit Held(ITransformedRaster* raster) : raster(raster) {}
  ITransformedRaster* operator->() const { return raster.Get(); }
  ITransformedRaster* get() const { return raster.Get(); }
  TAutoRelease<ITransformedRaster> raster;
};

// Each case is a 2 x 2 raster, and fx and fy are fractions from the upper-left cell. In the first
// case, the upper pair gives 100 + 0.25 * 100 = 125 and the lower pair gives 300 + 0.25 * 100 =
// 325; halfway down, the result is 225.
TEST(HeightModel, InterpolatesTheFourCellsAroundAPoint) {
  const struct {
    int16_t upperLeft, upperRight, lowerLeft, lowerRight;
    double fx, fy, height;
  } cases[] = {
      {100, 200, 300, 400, 0.25, 0.5, 225},
      {100, 9998, 100, 9998, 0.5, 0, 50},        // the mark counts as 0
      {100, 9999, 100, 9999, 0.7, 0, 100},       // no height gives way
      {9999, 100, 9999, 100, 0.2, 0, 100},
      {9999, 10000, 9999, 10000, 0.5, 0, 10000},  // of two without height, the second
      {9999, 9999, 9999, 9999, 0.5, 0.5, 9999},
      {9999, 9999, 300, 400, 0.5, 0.25, 350},     // an upper pair without height
      {-100, -300, -500, -700, 0.5, 0.5, -400},
  };
  for (const auto& c : cases) {
    // A tile of 256 holds the whole 2 x 2 raster, so a fresh file and folder are made for each
    // case.
    HeightFile file(2, 2, 256, {c.upperLeft, c.upperRight, c.lowerLeft, c.lowerRight});
    Held dem(raster::OpenDem(file.name.c_str()));
    ASSERT_TRUE(dem.get());
    EXPECT_DOUBLE_EQ(raster::DemHeight(dem.get(), file.X(c.fx), file.Y(c.fy)), c.height)
        << c.upperLeft << " " << c.upperRight << " " << c.lowerLeft << " " << c.lowerRight;
  }
}

// At column 3.25 of a 4-wide raster in 4-cell tiles, the right neighbour is column 4, which lies
// past both the raster and its tile grid. So column 3 alone gives 400.
TEST(HeightModel, ANeighbourOffTheGridKeepsNoHeightWhilePaddingTakesPart) {
  // Two rows: the corner cells of a single row lie on one line and fit no
  // transform.
  {
    HeightFile file(4, 2, 4, {0, 0, 0, 400, 0, 0, 0, 400});
    Held dem(raster::OpenDem(file.name.c_str()));
    EXPECT_DOUBLE_EQ(raster::DemHeight(dem.get(), file.X(3.25), file.Y(0)), 400);
  }
  // Rows are 500 wide, so index 499 is the last column of row 0 and index 999 is the last column
  // of row 1.
  std::vector<int16_t> rows(1000, 0);
  rows[499] = rows[999] = 400;
  // With a width of 500 and 256-cell tiles, the grid is 512 wide, and column 500 is a zero padding
  // cell. It blends in: 400 * 0.75 + 0 * 0.25 = 300.
  HeightFile file(500, 2, 256, rows);
  Held dem(raster::OpenDem(file.name.c_str()));
  EXPECT_DOUBLE_EQ(raster::DemHeight(dem.get(), file.X(499.25), file.Y(0)), 300) << "padding cell 0";
}

// At row 0 the wrapped blend at column 3599.25 is 3000 * 0.75 + 1000 * 0.25 = 2500. Rows 0 and 1
// are equal, so row 0.5 gives the same value.
TEST(HeightModel, WrappedHeightsJoinTheLastColumnToTheFirst) {
  std::vector<int16_t> cells(3600 * 2, 0);
  cells[0] = 1000;             // column 0, row 0
  cells[3599] = 3000;          // column 3599, row 0
  cells[3600] = 1000;          // column 0, row 1
  cells[3600 + 3599] = 3000;   // column 3599, row 1
  HeightFile file(3600, 2, 256, cells);
  Held dem(raster::OpenDem(file.name.c_str()));
  ASSERT_TRUE(dem.get());
  EXPECT_DOUBLE_EQ(raster::WrappedDemHeight(dem.get(), file.X(3599.25), file.Y(0.5)), 2500);
  EXPECT_DOUBLE_EQ(raster::WrappedDemHeight(dem.get(), file.X(-0.75), file.Y(0)), 2500) << "column -1 is 3599";
  // Column 0 holds 1000 and column 1 holds 0, so halfway between them is 500.
  EXPECT_DOUBLE_EQ(raster::WrappedDemHeight(dem.get(), file.X(0.5), file.Y(0)), 500);
  // Without wrapping, column 3600 is padding, because a 3600-wide raster in 256-cell tiles has a
  // 3840-wide grid.
  EXPECT_DOUBLE_EQ(raster::DemHeight(dem.get(), file.X(3599.25), file.Y(0)), 3000 * 0.75) << "unwrapped: padding 0";
}

TEST(HeightModel, NoHeightWherePositionsCannotBeCells) {
  HeightFile file(4, 4, 4, {100, 100, 100, 100});
  Held dem(raster::OpenDem(file.name.c_str()));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each value is tried as the x of DemHeight and of GetNearestCell. For WrappedDemHeight it is
  // passed as the y coordinate instead.
  for (const double x : {-100.0, 1e300, -1e300, nan}) {
    EXPECT_EQ(raster::DemHeight(dem.get(), x, file.Y(0)), kNoHeight) << x;
    EXPECT_EQ(raster::WrappedDemHeight(dem.get(), file.Y(0), x), kNoHeight) << x;
    int16_t cell = 0;
    EXPECT_FALSE(raster::GetNearestCell(&cell, dem.get(), x, file.Y(0))) << x;
  }
  // A null raster gives no height rather than failing.
  EXPECT_EQ(raster::DemHeight(nullptr, 0, 0), kNoHeight);
  EXPECT_EQ(raster::WrappedDemHeight(nullptr, 0, 0), kNoHeight);

  // Cell size 1 means nothing is written to the cells. Opened directly, the raster still gets its
  // transform, but the height functions want two-byte cells.
  HeightFile bytes(4, 4, 4, {}, 1);
  Held oneByte(new TTransformedRaster(bytes.name.c_str(), true, false));
  ASSERT_TRUE(oneByte->HasTransform());
  EXPECT_EQ(raster::DemHeight(oneByte.get(), bytes.X(1), bytes.Y(1)), kNoHeight);
  EXPECT_EQ(raster::OpenDem(bytes.name.c_str()), nullptr);
}

// Cell i holds the value i, so a read value names the cell it came from.
TEST(HeightModel, TheNearestCellIsReadAndWritten) {
  std::vector<int16_t> cells(25);
  for (int i = 0; i < 25; ++i) cells[i] = int16_t(i);
  HeightFile file(5, 5, 4, cells);
  Held writable(new TTransformedRaster(file.name.c_str(), false, false));
  int16_t cell = -1;
  // Column 2.49 rounds down to 2 and row 3.5 rounds up to 4, so the cell is 22.
  ASSERT_TRUE(raster::GetNearestCell(&cell, writable.get(), file.X(2.49), file.Y(3.5)));
  EXPECT_EQ(cell, 4 * 5 + 2);
  const int16_t value = 777;
  EXPECT_TRUE(raster::SetNearestCell(writable.get(), file.X(1), file.Y(1), &value));
  // A second raster opened on the same file sees the written cell, so the write reached the file.
  Held other(new TTransformedRaster(file.name.c_str(), true, false));
  ASSERT_TRUE(raster::GetNearestCell(&cell, other.get(), file.X(1), file.Y(1)));
  EXPECT_EQ(cell, 777);
  Held dem(raster::OpenDem(file.name.c_str()));
  EXPECT_FALSE(raster::SetNearestCell(dem.get(), file.X(1), file.Y(1), &value)) << "a height model is read-only";
  // A null output or a null raster is refused.
  EXPECT_FALSE(raster::GetNearestCell(nullptr, writable.get(), file.X(1), file.Y(1)));
  EXPECT_FALSE(raster::SetNearestCell(nullptr, file.X(1), file.Y(1), &value));
}

// A bound of 1000 x 500 over 100 x 50 cells makes each cell 10 units, with centres running from 5
// to 995. Pixel row 0 is the top, at world y 495.
TEST(TransformedRaster, CornerCellsOfAHundredByFifty) {
  TTestFolder folder;
  const std::string name = folder / "r.raster";
  ASSERT_TRUE(raster::CreateRaster(name.c_str(), 100, 50, 64, 64, 2, 0));
  const double bound[4] = {0, 0, 1000, 500};
  ASSERT_TRUE(WriteCornerFile((folder / "r.corners").c_str(), 100, 50, bound));
  Held r(new TTransformedRaster(name.c_str(), true, false));
  double out[8];
  const double origin[2] = {0, 0}, far[2] = {995, 5};
  ASSERT_TRUE(r->PixelToWorld(out, origin, 1));
  EXPECT_NEAR(out[0], 5, 1e-9);
  EXPECT_NEAR(out[1], 495, 1e-9);
  ASSERT_TRUE(r->WorldToPixel(out, far, 1));
  EXPECT_NEAR(out[0], 99, 1e-9);
  EXPECT_NEAR(out[1], 49, 1e-9);
  // The third constructor argument swaps the world pair, giving y first.
  Held geo(new TTransformedRaster(name.c_str(), true, true));
  ASSERT_TRUE(geo->PixelToWorld(out, origin, 1));
  EXPECT_NEAR(out[0], 495, 1e-9);
  EXPECT_NEAR(out[1], 5, 1e-9);

  double boundary[4], start[2], world[8], pixel[8];
  ASSERT_TRUE(raster::RasterBoundary(boundary, r.get()));
  const double expectedBoundary[4] = {5, 5, 995, 495};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(boundary[i], expectedBoundary[i], 1e-9) << i;
  ASSERT_TRUE(raster::RasterOrigin(start, r.get()));
  EXPECT_NEAR(start[0], 5, 1e-9);
  EXPECT_NEAR(start[1], 495, 1e-9);
  // Corners come in the order upper left, upper right, lower right, lower left, as world and pixel
  // pairs.
  ASSERT_TRUE(raster::TransformationVectors(world, pixel, r.get()));
  const double expectedWorld[8] = {5, 495, 995, 495, 995, 5, 5, 5};
  const double expectedPixel[8] = {0, 0, 99, 0, 99, 49, 0, 49};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(world[i], expectedWorld[i], 1e-9) << i;
    EXPECT_EQ(pixel[i], expectedPixel[i]) << i;
  }
  // Null outputs are accepted when only success is wanted.
  EXPECT_TRUE(raster::TransformationVectors(nullptr, nullptr, r.get()));
  TAutoRelease<ITransform> fitted(raster::RasterTransform(r.get()));
  ASSERT_TRUE(fitted);
  const double cell[2] = {99, 49};
  ASSERT_TRUE(fitted->Forward(out, cell, 1));
  EXPECT_NEAR(out[0], 995, 1e-9);
  EXPECT_NEAR(out[1], 5, 1e-9);

  // Without a corner file the raster opens, but every transform query fails until LoadTransform
  // finds a new one.
  unlink((folder / "r.corners").c_str());
  Held bare(new TTransformedRaster(name.c_str(), true, false));
  EXPECT_FALSE(bare->HasTransform());
  EXPECT_FALSE(bare->PixelToWorld(out, origin, 1));
  EXPECT_FALSE(bare->WorldToPixel(out, origin, 1));
  EXPECT_FALSE(raster::TransformationVectors(world, pixel, bare.get()));
  EXPECT_EQ(raster::RasterTransform(bare.get()), nullptr);
  EXPECT_FALSE(raster::RasterOrigin(start, bare.get()));
  EXPECT_FALSE(raster::RasterBoundary(boundary, bare.get()));
  EXPECT_FALSE(raster::RasterOrigin(nullptr, r.get()));
  EXPECT_FALSE(raster::RasterBoundary(boundary, nullptr));
  EXPECT_EQ(bare->Width(), 100) << "the raster works without a transform";

  ASSERT_TRUE(WriteCornerFile((folder / "r.corners").c_str(), 100, 50, bound));
  EXPECT_TRUE(bare->LoadTransform());
  EXPECT_TRUE(bare->HasTransform());
}

// A missing raster throws a const char* both from OpenDem and from the constructor, while a corner
// file that fits no transform makes OpenDem return null.
TEST(TransformedRaster, HeightModelsOnlyWithATransformAndTwoByteCells) {
  HeightFile file(4, 4, 4, {});
  EXPECT_THROW(raster::OpenDem((file.folder / "missing.raster").c_str()), const char*);
  EXPECT_THROW(TTransformedRaster((file.folder / "missing.raster").c_str(), true, false), const char*);
  const struct {
    const char* what;
    std::string corners;
  } cases[] = {
      {"two rows", "0 0 0 0\r\n10 0 1 0\r\n"},
      {"collinear", "0 0 0 0\r\n10 0 1 0\r\n20 0 2 0\r\n"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(file.corners, c.corners);
    EXPECT_EQ(raster::OpenDem(file.name.c_str()), nullptr) << c.what;
  }
  // With no corner file, OpenDem refuses; once WriteCorners restores the file, the same raster
  // opens.
  unlink(file.corners.c_str());
  EXPECT_EQ(raster::OpenDem(file.name.c_str()), nullptr) << "no corner file";
  file.WriteCorners(4, 4);
  Held dem(raster::OpenDem(file.name.c_str()));
  EXPECT_TRUE(dem.get());
}

// The clone is read-only, yet the writable original still writes, so each has its own access.
TEST(TransformedRaster, ACloneKeepsTheGeoFlagAndTakesItsOwnAccess) {
  HeightFile file(4, 4, 4, {5});
  Held writable(new TTransformedRaster(file.name.c_str(), false, true));
  TAutoRelease<IRaster> clone(writable->Clone(true));
  ASSERT_TRUE(clone);
  const int16_t value = 1;
  EXPECT_FALSE(clone->SetPixel(0, 0, &value));
  EXPECT_TRUE(writable->SetPixel(0, 0, &value));
  double out[2];
  const double origin[2] = {0, 0};
  // The clone comes back as an IRaster, and the transform calls need the ITransformedRaster it is
  // cast to.
  auto* transformed = static_cast<ITransformedRaster*>(clone.Get());
  // In a 4 x 4 raster, pixel (0, 0) is world (0.5, 3.5), which the geo flag returns as (3.5, 0.5).
  ASSERT_TRUE(transformed->PixelToWorld(out, origin, 1));
  EXPECT_NEAR(out[0], 3.5, 1e-9) << "geo: world y first";
  EXPECT_NEAR(out[1], 0.5, 1e-9);
}

// Two tiles of dimension 3 side by side, (10..11, 50..51) and (11..12,
// 50..51): the group gives a 4 x 2 grid with its own transform.
TEST(TransformedRaster, ATileListGivesHeights) {
  TTestFolder folder;
  WriteFileBytes(folder / "west.taws", TawsBytes(3, [](int r, int c) { return 100 * r + c; }));
  WriteFileBytes(folder / "east.taws", TawsBytes(3, [](int r, int c) { return 100 * r + c + 2; }));
  WriteTileList(folder / "group.txt", {"1, 10, 51, 11, 50, west", "2, 11, 51, 12, 50, east"});
  Held dem(raster::OpenDem((folder / "group.txt").c_str()));
  ASSERT_TRUE(dem.get());
  ASSERT_EQ(dem->Width(), 4);
  double pixel[2];
  // With cells half a degree wide, this point is world (11, 50.75), which maps to pixel column 1.5
  // on row 0.
  const double world[2] = {10 + (1.5 + 0.5) * 0.5, 51 - 0.5 * 0.5};  // cells of half a degree
  ASSERT_TRUE(dem->WorldToPixel(pixel, world, 1));
  EXPECT_NEAR(pixel[0], 1.5, 1e-9);
  EXPECT_NEAR(pixel[1], 0, 1e-9);
  EXPECT_NEAR(raster::DemHeight(dem.get(), world[0], world[1]), 1.5, 1e-9);
}

}  // namespace
