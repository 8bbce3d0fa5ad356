// Transform factories and corner files as a client sees them: only the client
// header.
#include <velmapi.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/raster/TransformCases.h"

namespace {

// Takes over a transform a factory answers and releases it at the end.
class TOwned {
 public:
  // The factory hands over a transform with a reference count of zero, so the first AddRef must
  // answer 1. A null pointer is accepted so that the ASSERT_NE after construction can report it.
  explicit TOwned(ITransform* transform) : FTransform(transform) {
    if (FTransform) {
      EXPECT_EQ(FTransform->AddRef(), 1);
    }
  }
  // Copying is deleted so that exactly one holder calls Release. A second holder would release
  // again, and that Release could not answer 0.
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  // Release must answer 0 here. If the library keeps any reference of its own to the transform
  // past the end of the test, this expectation fails.
  ~TOwned() {
    if (FTransform) {
      EXPECT_EQ(FTransform->Release(), 0);
    }
  }
  ITransform* Get() const { return FTransform; }
  ITransform& operator*() const { return *FTransform; }

 private:
  ITransform* FTransform;
};

// The bound is {x min, y min, x max, y max}. Over 100 x 50 cells this gives 10 x 10 cells, with
// row 0 at the top (y max).
const double kBound[] = {0, 0, 1000, 500};

TEST(TransformExport, CreateAffineTransformFitsTheExample) {
  TOwned transform(CreateAffineTransform(kExampleTo, kExampleFrom, 3));
  ASSERT_NE(transform.Get(), nullptr);
  EXPECT_TRUE(transform.Get()->IsValid());
  // The six coefficients give X = x + 100 and Y = -y + 200. Inverting (105, 195) then gives 105 -
  // 100 = 5 and 200 - 195 = 5.
  EXPECT_EQ(Coefficients(*transform), (std::vector<double>{1, 0, 100, 0, -1, 200}));
  double back[] = {105, 195};
  // Source and destination are the same array, so the inverse must work in place.
  ASSERT_TRUE(transform.Get()->Inverse(back, back, 1));
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(back[1], 5);
}

// The to points are filler of the right size, so each failing case depends on fit.from and fit.n.
// After that come non-finite to points and null arrays, each of which must also answer null.
TEST(TransformExport, CreateAffineTransformAnswersNullForEveryFailingFit) {
  for (const TFailingFit& fit : FailingFits()) {
    SCOPED_TRACE(fit.name);
    const std::vector<double> to(fit.from.size(), 1.0);
    EXPECT_EQ(CreateAffineTransform(to.data(), fit.from.data(), fit.n), nullptr);
  }
  for (const std::vector<double>& to : ToPointsNotFinite())
    EXPECT_EQ(CreateAffineTransform(to.data(), kExampleFrom, 3), nullptr);
  EXPECT_EQ(CreateAffineTransform(nullptr, kExampleFrom, 3), nullptr);
  EXPECT_EQ(CreateAffineTransform(kExampleTo, nullptr, 3), nullptr);
}

TEST(TransformExport, ACornerFileGivesTheCellToWorldTransform) {
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  ASSERT_TRUE(WriteRasterBound(name.c_str(), 100, 50, kBound));
  // The first row is four fields, each 20 characters wide plus a space, then CR LF: 4 * 21 + 2 =
  // 86 bytes. It pairs world (5, 495), the centre of cell (0, 0), with that cell: 1000 / 100 / 2 =
  // 5 and 500 - 500 / 50 / 2 = 495.
  EXPECT_EQ(ReadBytes(name).substr(0, 86),
            "        5.0000000000       495.0000000000         0.0000000000         0.0000000000 \r\n");

  TOwned transform(LoadAffineTransform(name.c_str()));
  ASSERT_NE(transform.Get(), nullptr);
  const std::vector<double> world = Forward(*transform, {0, 0});
  EXPECT_NEAR(world[0], 5, 1e-12);
  EXPECT_NEAR(world[1], 495, 1e-12);
  // World (995, 5) is the centre of the bottom right cell: (995 - 5) / 10 = 99 and (495 - 5) / 10
  // = 49.
  double cell[] = {995, 5};
  ASSERT_TRUE(transform.Get()->Inverse(cell, cell, 1));
  EXPECT_NEAR(cell[0], 99, 1e-12);
  EXPECT_NEAR(cell[1], 49, 1e-12);

  // The same file read by the geo variant swaps the world axes, so cell (0, 0) lands on (495, 5).
  TOwned geo(LoadAffineTransformGeo(name.c_str()));
  ASSERT_NE(geo.Get(), nullptr);
  const std::vector<double> swapped = Forward(*geo, {0, 0});
  EXPECT_NEAR(swapped[0], 495, 1e-12);
  EXPECT_NEAR(swapped[1], 5, 1e-12);
}

TEST(TransformExport, TheGeoVariantTakesTheFirstColumnAsWorldY) {
  TTestFolder folder;
  // The three rows put world (10, 20) at cell (0, 0), (10, 21) at cell (1, 0) and (11, 20) at cell
  // (0, 1). The first value of each row is world Y.
  WriteBytes(folder / "geo.corners", "10 20 0 0\n10 21 1 0\n11 20 0 1\n");
  TOwned geo(LoadAffineTransformGeo((folder / "geo.corners").c_str()));
  ASSERT_NE(geo.Get(), nullptr);
  EXPECT_EQ(Forward(*geo, {0, 0}), (std::vector<double>{20, 10}));
}

// Twelve rows on X = 2 col + 3 row + 7, Y = -col + row + 1 over a 4 x 3
// grid, the last two rows pulled far off: only the first ten count.
std::string TwelveRows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int col = i % 4, row = i / 4;
    // Rows 10 and 11 are moved 5000 off the plane, so any fit that used them could not match the
    // ten-row fit exactly.
    const double offset = i >= 10 ? 5000 : 0;
    text += std::to_string(2 * col + 3 * row + 7 + offset) + " " + std::to_string(-col + row + 1 - offset) + " " +
            std::to_string(col) + " " + std::to_string(row) + "\r\n";
  }
  return text;
}

TEST(TransformExport, FileFactoriesReadTheFirstTenRowsOfThreeOrMore) {
  TTestFolder folder;
  WriteBytes(folder / "twelve.corners", TwelveRows(12));
  WriteBytes(folder / "ten.corners", TwelveRows(10));
  WriteBytes(folder / "two.corners", TwelveRows(2));
  TOwned twelve(LoadAffineTransform((folder / "twelve.corners").c_str()));
  TOwned ten(LoadAffineTransform((folder / "ten.corners").c_str()));
  ASSERT_NE(twelve.Get(), nullptr);
  ASSERT_NE(ten.Get(), nullptr);
  const std::vector<double> probes = {0.5, 0.5, 3, 2, -10, 40};
  // The probes include points off the grid and outside it, so the two files must give the same
  // transform and not just agree at the control points.
  EXPECT_EQ(Forward(*twelve, probes), Forward(*ten, probes));
  EXPECT_EQ(Forward(*twelve, {1, 1}), (std::vector<double>{12, 1}));

  // All three file factories share one signature. A two-row file, a missing file and a null path
  // must each answer null from every one of them.
  for (ITransform* (*load)(const char*) : {LoadAffineTransform, LoadAffineTransformGeo, LoadOrtoTransform}) {
    EXPECT_EQ(load((folder / "two.corners").c_str()), nullptr);
    EXPECT_EQ(load((folder / "missing.corners").c_str()), nullptr);
    EXPECT_EQ(load(nullptr), nullptr);
  }
}

TEST(TransformExport, CoordinateTablesNeedFourValuesAndThreeRows) {
  const double row[] = {10, 20, 0, 0, 10, 21, 1, 0, 11, 20, 0, 1};
  // The second argument is the number of values in a row. A table three values wide cannot be
  // fitted, whatever its row count.
  ICoords* narrow = CreateCoords(nullptr, 3);
  ICoords* full = CreateCoords(nullptr, 4);
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(full, nullptr);
  // These tables are counted by hand, like TOwned does it: one AddRef here and a Release at the
  // end that must answer 0.
  narrow->AddRef();
  full->AddRef();
  for (int i = 0; i < 3; ++i) narrow->Add(row + 4 * i);
  full->Add(row);
  full->Add(row + 4);
  EXPECT_EQ(CreateAffineTransformFromCooords(narrow), nullptr);
  // A table four values wide with only two rows is still too few for a fit.
  EXPECT_EQ(CreateAffineTransformFromCooords(full), nullptr);
  EXPECT_EQ(CreateAffineTransformFromCooords(nullptr), nullptr);
  full->Add(row + 8);
  {
    TOwned transform(CreateAffineTransformFromCooords(full));
    ASSERT_NE(transform.Get(), nullptr);
    // The first row {10, 20, 0, 0} puts world (10, 20) at cell (0, 0).
    EXPECT_EQ(Forward(*transform, {0, 0}), (std::vector<double>{10, 20}));
  }
  EXPECT_EQ(narrow->Release(), 0);
  EXPECT_EQ(full->Release(), 0);
}

TEST(TransformExport, SimilarityFactoriesAnswerNullAndLeaveTheFile) {
  const double shifted[] = {100, 200, 110, 200, 100, 210};
  // The similarity factories answer null for points and for a corner file alike, and loading must
  // leave the file byte for byte as it was.
  EXPECT_EQ(CreateOrtoTransform(shifted, kExampleFrom, 3), nullptr);
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  ASSERT_TRUE(WriteRasterBound(name.c_str(), 100, 50, kBound));
  const std::string before = ReadBytes(name);
  EXPECT_EQ(LoadOrtoTransform(name.c_str()), nullptr);
  EXPECT_EQ(ReadBytes(name), before);
}

TEST(TransformExport, WriteRasterBoundRefusesAnEmptyRaster) {
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  // A width of zero is refused before anything is written, so no file is left behind.
  EXPECT_FALSE(WriteRasterBound(name.c_str(), 0, 50, kBound));
  EXPECT_FALSE(std::filesystem::exists(name));
}

// Every point of got within tolerance of its point in expected, in both
// coordinates.
void ExpectWithin(const std::vector<double>& got, const std::vector<double>& expected, double tolerance,
                  const std::string& what) {
  // The size is checked with ASSERT, so the loop never indexes past the end of expected.
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(std::fabs(got[i] - expected[i]), tolerance) << what << ", value " << i << ": " << got[i];
}

// Square cells of `cell` metres turned by 30 degrees, cell (0, 0) centred on
// (offset, offset / 2): the world point of each cell position is the double
// nearest to its exact place, so the pairs map exactly but for that
// rounding (6e-8 m at 1e9, 6e-5 of a 1 mm cell).
struct TFarGrid {
  double offset, cell;

  std::vector<double> World(const std::vector<double>& cells) const {
    // The rotation is done in long double, so the only error in each world point is its final
    // rounding to double.
    const long double cosine = std::sqrt(3.0L) / 2, sine = 0.5L;
    std::vector<double> world;
    for (size_t i = 0; i < cells.size(); i += 2) {
      const long double c = cells[i], r = cells[i + 1];
      // The world Y of a cell falls as its row grows. For example, cell (1, 0) at offset 0 and
      // cell 1 maps to X = 0.866 and Y = -0.5.
      world.push_back(double(offset + cell * (cosine * c - sine * r)));
      world.push_back(double(offset / 2 - cell * (sine * c + cosine * r)));
    }
    return world;
  }
};

// The cell positions of the control points: the corners of 1000 x 1000
// cells, and three and ten random positions in them.
std::vector<std::vector<double>> ControlCells() {
  // The fixed seed makes every run draw the same random positions.
  std::mt19937 generator(51);
  std::uniform_real_distribution<double> position(0, 1000);
  const auto random = [&](int count) {
    std::vector<double> cells;
    for (int i = 0; i < 2 * count; ++i) cells.push_back(position(generator));
    return cells;
  };
  // The corner set uses 999 because the last cell of 1000 is numbered 999.
  return {{0, 0, 999, 0, 999, 999, 0, 999}, random(3), random(10)};
}

// Together with the next table, this gives 4 x 4 grids. Each grid is fitted from all three control
// sets.
const double kOffsets[] = {0, 5e6, 1e8, 1e9};
const double kCells[] = {0.001, 0.01, 0.1, 1};

// A thousandth of a cell: what an exact fit must keep at every control point
// (a double at 1e9 resolves 1.2e-4 of a 1 mm cell).
constexpr double kPixelTolerance = 1e-3;

TEST(TransformExport, FitsFarFromTheOriginKeepEveryControlPointWithinAThousandthOfACell) {
  for (const double offset : kOffsets) {
    for (const double cell : kCells) {
      const TFarGrid grid{offset, cell};
      for (const std::vector<double>& cells : ControlCells()) {
        const std::string what = "offset " + std::to_string(offset) + ", cell " + std::to_string(cell) + ", " +
                                 std::to_string(cells.size() / 2) + " points";
        const std::vector<double> world = grid.World(cells);
        const int n = int(cells.size() / 2);

        TOwned toWorld(CreateAffineTransform(world.data(), cells.data(), n));
        ASSERT_NE(toWorld.Get(), nullptr) << what;
        // Error in world units is measured against a thousandth of the cell size. Error in cell
        // units is measured against a plain thousandth.
        ExpectWithin(Forward(*toWorld, cells), world, kPixelTolerance * cell, what + ", cells to world");
        std::vector<double> back = world;
        ASSERT_TRUE(toWorld.Get()->Inverse(back.data(), back.data(), n)) << what;
        ExpectWithin(back, cells, kPixelTolerance, what + ", world back to cells");

        // Fitting the reverse direction from the same pairs must also hold at each control point.
        TOwned toCells(CreateAffineTransform(cells.data(), world.data(), n));
        ASSERT_NE(toCells.Get(), nullptr) << what;
        ExpectWithin(Forward(*toCells, world), cells, kPixelTolerance, what + ", world to cells");
      }
    }
  }
}

// The window pixel of a cell position for a window at cell (x, y): scale 1
// shows a cell a pixel, k >= 2 a cell as k x k pixels (its centre at k / 2),
// -k one pixel for k x k cells, from the multiple of k that x / k truncates
// to, the cell drawn at pixel 0.
std::vector<double> WindowPixels(const std::vector<double>& cells, double x, double y, int scale) {
  std::vector<double> pixels;
  // k is positive only for a negative scale, the only case where it is used.
  const double k = -scale;
  for (size_t i = 0; i < cells.size(); i += 2) {
    // For scale -3 and x = 100, the origin is trunc(100 / 3) * 3 = 99. Cell 100 then lands on
    // pixel (100 - 99) / 3 = 0.33.
    const double origin[] = {scale < 0 ? std::trunc(x / k) * k : x, scale < 0 ? std::trunc(y / k) * k : y};
    for (int axis = 0; axis < 2; ++axis) {
      const double offset = cells[i + axis] - origin[axis];
      // scale / 2 is integer division. For scale 4, cell 101 in a window at 100 gives pixel 1 * 4
      // + 2 = 6; for scale 1 the half is 0, so cell 101 gives pixel 1.
      pixels.push_back(scale >= 1 ? offset * scale + scale / 2 : offset / -scale);
    }
  }
  return pixels;
}

TEST(TransformExport, WindowTransformsFarFromTheOriginPutEveryControlPointOnItsPixel) {
  // Only the ten random control points are used, so the points fall on no particular cell
  // boundary.
  const std::vector<double> cells = ControlCells()[2];
  for (const double offset : kOffsets) {
    for (const double cell : kCells) {
      const TFarGrid grid{offset, cell};
      const std::vector<double> world = grid.World(cells);
      TOwned toWorld(CreateAffineTransform(world.data(), cells.data(), int(cells.size() / 2)));
      ASSERT_NE(toWorld.Get(), nullptr);
      for (const int scale : {1, 4, -3}) {
        const std::string what = "offset " + std::to_string(offset) + ", cell " + std::to_string(cell) +
                                 ", scale " + std::to_string(scale);
        // The window is placed at cell (100, 200), the same origin that WindowPixels is given.
        TOwned window(CreateMap2RasterWindowAffineTransform(toWorld.Get(), 100, 200, scale));
        ASSERT_NE(window.Get(), nullptr) << what;
        ExpectWithin(Forward(*window, world), WindowPixels(cells, 100, 200, scale), kPixelTolerance, what);
      }
    }
  }
}

// The world centres of the corner cells of a width x height raster covering
// bound, top left, top right, bottom right, bottom left, as the corner file
// pairs them with the cells.
std::vector<double> CornerCentres(int width, int height, const double (&bound)[4]) {
  // The division is done in long double, so widths up to INT32_MAX and offsets up to 1e9 lose no
  // bits before the half cell is added. For kBound over 100 x 50 cells, dx = 10, left = 5, right =
  // 995, top = 495 and bottom = 5.
  const long double dx = ((long double)bound[2] - bound[0]) / width;
  const long double dy = ((long double)bound[3] - bound[1]) / height;
  const double left = double(bound[0] + dx / 2), right = double(bound[2] - dx / 2);
  const double top = double(bound[3] - dy / 2), bottom = double(bound[1] + dy / 2);
  return {left, top, right, top, right, bottom, left, bottom};
}

std::vector<double> CornerCells(int width, int height) {
  const double right = width - 1.0, bottom = height - 1.0;
  // The corners are listed in the same order as CornerCentres: top left, top right, bottom right,
  // bottom left.
  return {0, 0, right, 0, right, bottom, 0, bottom};
}

TEST(TransformExport, EveryCornerFileLoadsBackWithItsTransform) {
  struct TShape {
    int width, height;
  } const shapes[] = {{1000, 1000}, {100000000, 2}, {2, 100000000}, {2, 2}, {INT32_MAX, 2}, {INT32_MAX, INT32_MAX}};
  TTestFolder folder;
  const std::string name = folder / "map.corners";
  for (const TShape& shape : shapes) {
    for (const double offset : kOffsets) {
      for (const double cell : kCells) {
        const std::string what = std::to_string(shape.width) + " x " + std::to_string(shape.height) + ", offset " +
                                 std::to_string(offset) + ", cell " + std::to_string(cell);
        // Each raster covers exactly width x height cells of the chosen size, starting at (offset,
        // offset / 2).
        const double bound[4] = {offset, offset / 2, offset + cell * shape.width, offset / 2 + cell * shape.height};
        ASSERT_TRUE(WriteRasterBound(name.c_str(), shape.width, shape.height, bound)) << what;
        TOwned transform(LoadAffineTransform(name.c_str()));
        ASSERT_NE(transform.Get(), nullptr) << what;
        EXPECT_TRUE(transform.Get()->IsValid()) << what;
        const std::vector<double> cells = CornerCells(shape.width, shape.height);
        const std::vector<double> world = CornerCentres(shape.width, shape.height, bound);
        // The file keeps ten decimals.
        const double written = 1e-10 + std::fabs(offset) * 0x1p-52;
        ExpectWithin(Forward(*transform, cells), world, kPixelTolerance * cell + written, what);
        std::vector<double> back = world;
        ASSERT_TRUE(transform.Get()->Inverse(back.data(), back.data(), 4)) << what;
        ExpectWithin(back, cells, kPixelTolerance, what + ", back to cells");
      }
    }
  }
  // The corner cells of a raster one cell wide lie on one line.
  ASSERT_TRUE(WriteRasterBound(name.c_str(), 1, 1000, kBound));
  EXPECT_EQ(LoadAffineTransform(name.c_str()), nullptr);
}

TEST(TransformExport, ARasterWhoseCornerFileIsOneHundredMillionByTwoCellsOpensWithItsTransform) {
  TTestFolder folder;
  const std::string raster = folder / "strip.raster";
  ASSERT_TRUE(CreateRaster(raster.c_str(), 4, 4, 4, 4, 1, 0));
  // The strip has 1e8 cells of 0.01 along x and 2 cells of 0.01 along y.
  const double bound[] = {5e6, 1e6, 5e6 + 1e8 * 0.01, 1e6 + 0.02};
  ASSERT_TRUE(WriteRasterBound((folder / "strip.corners").c_str(), 100000000, 2, bound));
  // The raster is opened with a corner file of the same base name beside it. That file declares
  // far more cells than the raster itself has.
  ITransformedRaster* strip = OpenTransformedRaster(raster.c_str(), true, false);
  ASSERT_NE(strip, nullptr);
  // The raster uses the same counting as the tables: an explicit AddRef, then a Release that must
  // answer 0.
  strip->AddRef();
  EXPECT_TRUE(strip->HasTransform());
  const std::vector<double> cells = CornerCells(100000000, 2);
  const std::vector<double> world = CornerCentres(100000000, 2, bound);
  std::vector<double> mapped(8);
  ASSERT_TRUE(strip->PixelToWorld(mapped.data(), cells.data(), 4));
  ExpectWithin(mapped, world, kPixelTolerance * 0.01, "cells to world");
  ASSERT_TRUE(strip->WorldToPixel(mapped.data(), world.data(), 4));
  ExpectWithin(mapped, cells, kPixelTolerance, "world to cells");
  EXPECT_EQ(strip->Release(), 0);
}

TEST(TransformExport, UnderscoreNamesAreTheSameEntries) {
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so dlsym finds only what this
  // handle exports.
  void* library = dlopen(VELMAPI_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string name : {"CreateAffineTransform", "CreateAffineTransformFromCooords", "LoadAffineTransform",
                                 "LoadAffineTransformGeo", "CreateOrtoTransform", "LoadOrtoTransform",
                                 "WriteRasterBound"}) {
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    // Each export must also resolve under its name with a leading underscore, to the very same
    // address.
    EXPECT_EQ(dlsym(library, name.c_str()), dlsym(library, ("_" + name).c_str())) << name;
  }
  dlclose(library);
}

}  // namespace
