/*
 * Tests for raster::RasterizeTriangleBounded, RasterizeTriangleBoundedMod and
 * RasterizeLineBounded. Most tests draw into a TFakeTransformedRaster, which records every cell
 * write, block call and pixel call, so the tests can check both which cells end up with which
 * values and how much work was done. The small helpers turn vectors into the raw pointers the
 * functions take, with a null bound meaning no bound. One test at the end goes through a real
 * raster file and its corner file instead of the fake.
 */
#include "raster/files/Rasterize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ObjectModel.h"
#include "raster/files/CornerFile.h"
#include "raster/files/RasterFile.h"
#include "raster/files/TransformedRaster.h"
#include "tests/core/FileTestFolder.h"
#include "tests/raster/FakeTransformedRaster.h"

namespace {

using Cells = std::map<std::pair<int, int>, int>;

// The value each written cell holds at the end.
Cells Written(TFakeTransformedRaster& raster) {
  Cells cells;
  // A cell written more than once keeps its last value. In the bounded line test, for example,
  // four writes collapse to three cells.
  for (const auto& write : raster.writes) cells[{write.x, write.y}] = write.value;
  return cells;
}

// The vectors are taken by value, so their data stays alive for the whole call. tri holds x0, y0,
// x1, y1, x2, y2, and values holds one value per vertex in the same order.
bool Bounded(TFakeTransformedRaster& raster, std::vector<double> tri, std::vector<double> values,
             const double* bound = nullptr) {
  return raster::RasterizeTriangleBounded(&raster, bound, tri.data(), values.data());
}

bool Mod(TFakeTransformedRaster& raster, std::vector<double> tri, std::vector<double> values,
         const double* bound = nullptr) {
  return raster::RasterizeTriangleBoundedMod(&raster, bound, tri.data(), values.data());
}

// Mode 0 overwrites the cell; the RaisesAndLowers cases show how the other modes behave.
bool Line(TFakeTransformedRaster& raster, std::vector<double> p0, std::vector<double> p1, double z0, double z1,
          int mode = 0, const double* bound = nullptr) {
  return raster::RasterizeLineBounded(&raster, bound, p0.data(), p1.data(), z0, z1, mode);
}

TEST(RasterizeTriangleBounded, FillsCellCentresWithThePlaneRoundedHalfUp) {
  TFakeTransformedRaster raster(8, 8, 8, 8);
  // The values 0, 40 and 0 at the vertices give the plane z = 10 x. Each centre (c + 0.5, r + 0.5)
  // with c + r at most 3 is filled, including the centres that lie on the hypotenuse. For example,
  // cell (3, 0) has its centre (3.5, 0.5) on that edge and gets 35.
  EXPECT_TRUE(Bounded(raster, {0, 0, 4, 0, 0, 4}, {0, 40, 0}));
  EXPECT_EQ(Written(raster), (Cells{{{0, 0}, 5},
                                    {{1, 0}, 15},
                                    {{2, 0}, 25},
                                    {{3, 0}, 35},
                                    {{0, 1}, 5},
                                    {{1, 1}, 15},
                                    {{2, 1}, 25},
                                    {{0, 2}, 5},
                                    {{1, 2}, 15},
                                    {{0, 3}, 5}}));
  // Four rows of cells are written inside the single 8 x 8 tile, and four block calls are made.
  EXPECT_EQ(raster.blockCalls.size(), 4u);
}

TEST(RasterizeTriangleBounded, HorizontalEdgeOnASampleLine) {
  TFakeTransformedRaster top(8, 8, 8, 8);
  // The edge with the smallest y lies on row 0's centre line, and row 0 is skipped. In row r the
  // centres with c at most 3.5 - r are filled.
  EXPECT_TRUE(Bounded(top, {0, 0.5, 4, 0.5, 0, 4.5}, {0, 0, 0}));
  for (const auto& write : top.writes) EXPECT_NE(write.y, 0);
  EXPECT_EQ(top.WriteCounts().size(), 6u);  // rows 1 to 3: 3, 2 and 1 cells

  TFakeTransformedRaster bottom(8, 8, 8, 8);
  // Here the edge with the largest y lies on row 4's centre line, and that row is filled. The
  // plane is again 10 x, so cell c gets 10 c + 5; cell (4, 4) has its centre at x 4.5, past the
  // vertex at x 4.
  EXPECT_TRUE(Bounded(bottom, {0, 0.5, 0, 4.5, 4, 4.5}, {0, 0, 40}));
  const Cells cells = Written(bottom);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(cells.at({c, 4}), 10 * c + 5) << c;
  EXPECT_FALSE(cells.count({4, 4}));
}

TEST(RasterizeTriangleBounded, RoundsHalvesUpAndKeepsTheLow16Bits) {
  const struct {
    double value;
    int16_t stored;
  } cases[] = {{7.5, 8},          {-7.5, -7},        {7.49, 7},        {70000, 4464},
               {-70000, -4464},   {32767.5, -32768}, {1e15 + 70000, -28304}, {-1e15 - 70000, 28304}};
  for (const auto& c : cases) {
    TFakeTransformedRaster raster(4, 4, 4, 4);
    EXPECT_TRUE(Bounded(raster, {0, 0, 4, 0, 0, 4}, {c.value, c.value, c.value}));
    EXPECT_EQ(raster.Cell(0, 0), c.stored) << c.value;
    TFakeTransformedRaster mod(4, 4, 4, 4);
    EXPECT_TRUE(Mod(mod, {0, 0, 4, 0, 0, 4}, {c.value, c.value, c.value}));
    // With three equal values, both variants store the same number wherever they write; (1, 1) is
    // a cell the Mod variant writes.
    EXPECT_EQ(mod.Cell(1, 1), c.stored) << c.value;
  }
}

TEST(RasterizeTriangleBounded, RefusesWhatItCannotComputeAndWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tri[6] = {0, 0, 4, 0, 0, 4};
  const double values[3] = {1, 2, 3};
  const double badBound[4] = {0, 0, nan, 4};
  const double nanTri[6] = {0, 0, 4, nan, 0, 4};
  const double infValues[3] = {1, inf, 3};
  const struct {
    const char* what;
    bool transform;
    int cellSize;
    const double *bound, *tri, *values;
  } cases[] = {{"null triangle", true, 2, nullptr, nullptr, values},
               {"null values", true, 2, nullptr, tri, nullptr},
               {"no transform", false, 2, nullptr, tri, values},
               {"4-byte cells", true, 4, nullptr, tri, values},
               {"1-byte cells", true, 1, nullptr, tri, values},
               {"NaN vertex", true, 2, nullptr, nanTri, values},
               {"infinite value", true, 2, nullptr, tri, infValues},
               {"NaN bound", true, 2, badBound, tri, values}};
  for (const auto& c : cases) {
    TFakeTransformedRaster raster(8, 8, 8, 8, c.cellSize);
    raster.transform = c.transform;
    // In each case both variants answer false, and the check below confirms that nothing reached
    // the raster.
    EXPECT_FALSE(raster::RasterizeTriangleBounded(&raster, c.bound, c.tri, c.values)) << c.what;
    EXPECT_FALSE(raster::RasterizeTriangleBoundedMod(&raster, c.bound, c.tri, c.values)) << c.what;
    EXPECT_TRUE(raster.writes.empty() && raster.blockCalls.empty() && raster.pixelCalls.empty()) << c.what;
  }
  // Without a raster, both variants answer false.
  EXPECT_FALSE(raster::RasterizeTriangleBounded(nullptr, nullptr, tri, values));
  EXPECT_FALSE(raster::RasterizeTriangleBoundedMod(nullptr, nullptr, tri, values));
}

TEST(RasterizeTriangleBounded, BoundLimitsTheWorkAndMissingItAnswersFalse) {
  const double touching[4] = {4, 4, 6, 6};  // the boxes share only the corner (4, 4)
  const double missing[4] = {4.1, 0, 6, 6};
  const double partial[4] = {2, 3, 0, -1};  // corners in any order: box 0..2 x -1..3
  // A bound that only touches the triangle's box still counts as a hit, while a bound 0.1 beyond
  // the box makes both variants answer false. Both calls use the same raster.
  for (const double* bound : {touching, missing}) {
    TFakeTransformedRaster raster(8, 8, 8, 8);
    EXPECT_EQ(Bounded(raster, {0, 0, 4, 0, 0, 4}, {0, 40, 0}, bound), bound == touching);
    EXPECT_EQ(Mod(raster, {0, 0, 4, 0, 0, 4}, {0, 40, 0}, bound), bound == touching);
  }
  TFakeTransformedRaster bounded(8, 8, 8, 8);
  // Only centres inside the bound box are filled: columns 0 and 1 (centres at most 2) and rows 0
  // to 2 (centres at most 3).
  EXPECT_TRUE(Bounded(bounded, {0, 0, 4, 0, 0, 4}, {0, 40, 0}, partial));
  EXPECT_EQ(Written(bounded), (Cells{{{0, 0}, 5},
                                     {{1, 0}, 15},
                                     {{0, 1}, 5},
                                     {{1, 1}, 15},
                                     {{0, 2}, 5},
                                     {{1, 2}, 15}}));
  TFakeTransformedRaster mod(8, 8, 8, 8);
  EXPECT_TRUE(Mod(mod, {0, 0, 4, 0, 0, 4}, {0, 40, 0}, partial));
  // The Mod variant still writes all 15 cells that the unbounded call in the next test writes, so
  // in this case the bound does not narrow its cells.
  EXPECT_EQ(Written(mod).size(), 15u);
}

TEST(RasterizeTriangleBoundedMod, EvaluatesEachCellAtItsIntegerPosition) {
  TFakeTransformedRaster raster(8, 8, 8, 8);
  // Cells are evaluated at their integer positions, so the plane 10 x gives 10 c. Positions with c
  // + r at most 4 are written, including the vertex (4, 0), which gets 40: 5 + 4 + 3 + 2 + 1 = 15
  // cells.
  EXPECT_TRUE(Mod(raster, {0, 0, 4, 0, 0, 4}, {0, 40, 0}));
  Cells expected;
  for (int r = 0; r <= 4; ++r) {
    for (int c = 0; c + r <= 4; ++c) expected[{c, r}] = 10 * c;
  }
  EXPECT_EQ(Written(raster), expected);
  EXPECT_EQ(raster.Cell(4, 0), 40);
  EXPECT_EQ(raster.Cell(2, 2), 20);
}

// Every cell centre of a square ring with a square hole, cut into eight
// triangles, is written exactly once with the plane's value rounded half up.
TEST(RasterizeTriangleBounded, RingOfTrianglesWritesEachCentreOnce) {
  const double outer[4][2] = {{1.13, 1.27}, {20.91, 1.27}, {20.91, 19.83}, {1.13, 19.83}};
  const double inner[4][2] = {{7.07, 6.61}, {13.91, 6.61}, {13.91, 12.39}, {7.07, 12.39}};
  auto plane = [](double x, double y) { return 1.37 * x + 2.11 * y - 5.03; };
  TFakeTransformedRaster raster(24, 24, 8, 8);
  std::vector<std::vector<double>> triangles;
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    // Each side k of the outer square and the matching inner side form a trapezoid, which is cut
    // into two triangles. The eight triangles tile the ring.
    triangles.push_back({outer[k][0], outer[k][1], outer[n][0], outer[n][1], inner[n][0], inner[n][1]});
    triangles.push_back({outer[k][0], outer[k][1], inner[n][0], inner[n][1], inner[k][0], inner[k][1]});
  }
  for (const auto& t : triangles) {
    // No edge passes through a cell centre, so no centre can be shared.
    for (int e = 0; e < 3; ++e) {
      // The modulo wraps the third edge back to the first vertex.
      const double ax = t[2 * e], ay = t[2 * e + 1], bx = t[(2 * e + 2) % 6], by = t[(2 * e + 3) % 6];
      for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 24; ++c) {
          // The cross product of the edge with the vector to the centre is zero only when the
          // centre lies on the edge's line. Ruling that out makes every centre strictly inside or
          // outside each triangle.
          const double cross = (bx - ax) * (r + 0.5 - ay) - (by - ay) * (c + 0.5 - ax);
          ASSERT_GT(std::fabs(cross), 1e-6);
        }
      }
    }
    // The vertex values come from the plane itself, so interpolating them reproduces the plane at
    // every centre.
    ASSERT_TRUE(Bounded(raster, t, {plane(t[0], t[1]), plane(t[2], t[3]), plane(t[4], t[5])}));
  }
  // This is an even-odd crossing test for a four-cornered ring: each side that straddles y and
  // lies to the right of x toggles the result.
  auto inside = [](const double (*ring)[2], double x, double y) {
    bool in = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
      if ((ring[i][1] > y) != (ring[j][1] > y) &&
          x < (ring[j][0] - ring[i][0]) * (y - ring[i][1]) / (ring[j][1] - ring[i][1]) + ring[i][0]) {
        in = !in;
      }
    }
    return in;
  };
  std::map<std::pair<int, int>, int> expected;
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 24; ++c) {
      // A centre belongs to the ring when it is inside exactly one of the two squares.
      if (inside(outer, c + 0.5, r + 0.5) != inside(inner, c + 0.5, r + 0.5)) expected[{c, r}] = 1;
    }
  }
  // Every count must be 1, and no cell outside the ring may appear.
  EXPECT_EQ(raster.WriteCounts(), expected);
  for (const auto& [cell, count] : expected) {
    const double z = plane(cell.first + 0.5, cell.second + 0.5);
    const double fraction = z - std::floor(z);
    // Values within 1e-6 of a half are skipped, where floating-point error could tip the rounding
    // either way.
    if (std::fabs(fraction - 0.5) < 1e-6) continue;
    EXPECT_EQ(raster.Cell(cell.first, cell.second), std::floor(z + 0.5)) << cell.first << "," << cell.second;
  }
}

// 10 x 6 cells in 4 x 4 tiles: the tile grid is 12 x 8.
TEST(RasterizeTriangleBounded, StaysInsideTheTileGridAndFillsEdgeTilePadding) {
  TFakeTransformedRaster raster(10, 6, 4, 4);
  // The two triangles split the rectangle -5..17 x -3..11 along its diagonal and cover every cell
  // of the grid, including padding columns 10 and 11 and rows 6 and 7.
  EXPECT_TRUE(Bounded(raster, {-5, -3, 17, -3, -5, 11}, {1, 1, 1}));
  EXPECT_TRUE(Bounded(raster, {17, -3, 17, 11, -5, 11}, {1, 1, 1}));
  std::set<std::pair<int, int>> written;
  for (const auto& [cell, count] : raster.WriteCounts()) written.insert(cell);
  EXPECT_EQ(written.size(), 12u * 8u);
  for (const auto& block : raster.blockCalls) {
    EXPECT_GE(block.x, 0);
    EXPECT_GE(block.y, 0);
    // Every block call stays within the grid's 12 columns and 8 rows.
    EXPECT_LE(block.x + block.w, 12);
    EXPECT_LT(block.y, 8);
  }
}

TEST(RasterizeTriangleBounded, TrianglesOverEachRasterEdge) {
  // Right triangles whose hypotenuse cuts the corner; cells by hand.
  const struct {
    const char* edge;
    std::vector<double> tri;
    std::set<std::pair<int, int>> cells;
  } cases[] = {
      {"left", {-2, 0, 2, 0, -2, 4}, {{0, 0}, {1, 0}, {0, 1}}},
      {"top", {0, -2, 4, -2, 0, 2}, {{0, 0}, {1, 0}, {0, 1}}},
      {"right", {13, 0, 9, 0, 13, 4}, {{10, 0}, {11, 0}, {11, 1}}},
      {"bottom", {0, 10, 0, 6, 4, 10}, {{0, 6}, {0, 7}, {1, 7}}},
  };
  for (const auto& c : cases) {
    TFakeTransformedRaster raster(10, 6, 4, 4);
    EXPECT_TRUE(Bounded(raster, c.tri, {1, 1, 1})) << c.edge;
    std::set<std::pair<int, int>> written;
    for (const auto& [cell, count] : raster.WriteCounts()) written.insert(cell);
    EXPECT_EQ(written, c.cells) << c.edge;
  }
  TFakeTransformedRaster outside(10, 6, 4, 4);
  // A triangle entirely off the grid still answers true, but makes no call at all.
  EXPECT_TRUE(Bounded(outside, {-9, -9, -5, -9, -9, -5}, {1, 1, 1}));
  EXPECT_TRUE(Mod(outside, {-9, -9, -5, -9, -9, -5}, {1, 1, 1}));
  EXPECT_TRUE(outside.writes.empty() && outside.blockCalls.empty() && outside.pixelCalls.empty());
}

TEST(RasterizeTriangleBoundedMod, StaysInsideTheRaster) {
  TFakeTransformedRaster raster(10, 6, 4, 4);
  // The same two triangles as in the tile-grid test are drawn here, but the Mod variant's pixel
  // calls stay inside the 10 x 6 raster and skip the padding, giving 60 cells rather than 96.
  EXPECT_TRUE(Mod(raster, {-5, -3, 17, -3, -5, 11}, {1, 1, 1}));
  EXPECT_TRUE(Mod(raster, {17, -3, 17, 11, -5, 11}, {1, 1, 1}));
  std::set<std::pair<int, int>> written;
  for (const auto& call : raster.pixelCalls) {
    EXPECT_TRUE(call.x >= 0 && call.x < 10 && call.y >= 0 && call.y < 6) << call.x << "," << call.y;
    written.insert({call.x, call.y});
  }
  EXPECT_EQ(written.size(), 60u);
}

// The work is counted in the cells and calls of the raster; a walk over the
// triangle's own extent, 9e12 cells, would not end before CTest's time limit.
TEST(RasterizeTriangle, HugeTriangleCostsOnlyTheRaster) {
  TFakeTransformedRaster bounded(64, 64, 16, 16);
  // The triangle spans about 3e6 units on a side, yet only the 64 x 64 raster is touched.
  EXPECT_TRUE(Bounded(bounded, {-1e6, -1e6, 2e6, -1e6, -1e6, 2e6}, {7, 7, 7}));
  TFakeTransformedRaster mod(64, 64, 16, 16);
  EXPECT_TRUE(Mod(mod, {-1e6, -1e6, 2e6, -1e6, -1e6, 2e6}, {7, 7, 7}));
  EXPECT_EQ(bounded.WriteCounts().size(), 64u * 64u);
  EXPECT_EQ(mod.WriteCounts().size(), 64u * 64u);
  // Each cell is written once, by at most one call of the raster's.
  for (const TFakeTransformedRaster* raster : {&bounded, &mod}) {
    EXPECT_EQ(raster->writes.size(), 64u * 64u);
    EXPECT_LE(raster->pixelCalls.size() + raster->blockCalls.size(), 64u * 64u);
  }
}

TEST(RasterizeLineBounded, SamplesTwiceACellAndTruncatesTheValue) {
  TFakeTransformedRaster raster(8, 8, 8, 8);
  // The line is sampled at 7 points, two per step along its longer axis, which spans 3 cells. The
  // value at sample k is 5 k. Sample 3 at (1.5, 0.5) lands in cell (2, 1) with value 15.
  EXPECT_TRUE(Line(raster, {0, 0}, {3, 1}, 0, 30));
  std::vector<std::tuple<int, int, int>> writes;
  for (const auto& w : raster.writes) writes.emplace_back(w.x, w.y, w.value);
  EXPECT_EQ(writes, (std::vector<std::tuple<int, int, int>>{
                        {0, 0, 0}, {1, 0, 5}, {1, 0, 10}, {2, 1, 15}, {2, 1, 20}, {3, 1, 25}, {3, 1, 30}}));

  TFakeTransformedRaster bounded(8, 8, 8, 8);
  const double bound[4] = {0, 0, 1.5, 1};
  // The bound keeps samples 0 to 3, whose x is at most 1.5. Sample 3 is kept even though its cell
  // (2, 1) lies outside the bound, giving 4 writes across 3 cells.
  EXPECT_TRUE(Line(bounded, {0, 0}, {3, 1}, 0, 30, 0, bound));
  EXPECT_EQ(bounded.writes.size(), 4u);
  EXPECT_EQ(Written(bounded), (Cells{{{0, 0}, 0}, {{1, 0}, 10}, {{2, 1}, 15}}));

  for (double z : {7.9, -7.9}) {
    TFakeTransformedRaster truncated(4, 4, 4, 4);
    EXPECT_TRUE(Line(truncated, {1, 1}, {1, 1}, z, z));
    // Line values are truncated, not rounded: 7.9 gives 7 and -7.9 gives -7.
    EXPECT_EQ(truncated.Cell(1, 1), int16_t(std::trunc(z)));
    EXPECT_EQ(truncated.writes.size(), 3u);  // a zero-length line writes its cell three times
  }
}

TEST(RasterizeLineBounded, RaisesAndLowersByTheWholeValue) {
  const struct {
    int16_t cell;
    int mode;
    double z;
    int16_t after;
  } cases[] = {
      {9998, 1, 1, 1},      {9998, 1, -1, 9998}, {9998, 2, -1, -1},   {9999, 1, -100, -100}, {9999, 2, 100, 100},
      {9999, 3, 5, 5},      {10000, 1, -3, -3},  {10000, 2, 3, 3},    {10000, 7, 3, 3},      {-5, 2, -10, -10},
      {-5, 2, -3, -5},      {-5, 1, -3, -3},     {-5, 1, -10, -5},    {4, 3, 9, 4},          {5, 1, 65537, 1},
      {5, 2, -65535, 1},    {3, 0, 70000, 4464}, {-32768, 2, 9, -32768},
  };
  for (const auto& c : cases) {
    TFakeTransformedRaster raster(4, 4, 4, 4);
    raster.Cell(2, 1) = c.cell;
    EXPECT_TRUE(Line(raster, {2, 1}, {2, 1}, c.z, c.z, c.mode));
    EXPECT_EQ(raster.Cell(2, 1), c.after) << c.cell << " mode " << c.mode << " z " << c.z;
  }
}

// Two samples a cell over the line's own length would be 4e12.
TEST(RasterizeLineBounded, ClipsItsSamplesToTheRaster) {
  TFakeTransformedRaster raster(8, 8, 8, 8);
  // Both ends lie far outside the raster. Only the 8 cells of row 2 are sampled, twice each.
  EXPECT_TRUE(Line(raster, {-1e12, 2.25}, {1e12, 2.25}, 6, 6));
  Cells expected;
  for (int c = 0; c < 8; ++c) expected[{c, 2}] = 6;
  EXPECT_EQ(Written(raster), expected);
  for (const auto& call : raster.pixelCalls) EXPECT_TRUE(call.x >= 0 && call.x < 8 && call.y == 2);
  EXPECT_EQ(raster.writes.size(), 16u) << "two samples a cell";
  EXPECT_LE(raster.pixelCalls.size() + raster.blockCalls.size(), 16u);

  TFakeTransformedRaster tooLong(8, 8, 8, 8);
  // A line of length 2e16 is refused outright, with no pixel call.
  EXPECT_FALSE(Line(tooLong, {-1e16, 0}, {1e16, 0}, 1, 1));
  EXPECT_TRUE(tooLong.pixelCalls.empty());
}

TEST(RasterizeLineBounded, RefusesWhatItCannotCompute) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double p[2] = {1, 1};
  TFakeTransformedRaster raster(4, 4, 4, 4);
  // A null raster or a null end point answers false.
  EXPECT_FALSE(raster::RasterizeLineBounded(nullptr, nullptr, p, p, 1, 1, 0));
  EXPECT_FALSE(raster::RasterizeLineBounded(&raster, nullptr, nullptr, p, 1, 1, 0));
  EXPECT_FALSE(raster::RasterizeLineBounded(&raster, nullptr, p, nullptr, 1, 1, 0));
  EXPECT_FALSE(Line(raster, {1, nan}, {1, 1}, 1, 1));
  EXPECT_FALSE(Line(raster, {1, 1}, {1, 1}, nan, 1));
  EXPECT_FALSE(Line(raster, {1, 1}, {1, 1}, 1, std::numeric_limits<double>::infinity()));
  raster.transform = false;
  // Without a transform the line is refused, just as it is for the 4-byte raster below.
  EXPECT_FALSE(Line(raster, {1, 1}, {1, 1}, 1, 1));
  TFakeTransformedRaster wide(4, 4, 4, 4, 4);
  EXPECT_FALSE(Line(wide, {1, 1}, {1, 1}, 1, 1));
  EXPECT_TRUE(raster.pixelCalls.empty() && wide.pixelCalls.empty());
}

// Through a raster file and its corner file: cell (c, r) lies at world
// (c + 0.5, 8 - r - 0.5).
TEST(Rasterize, RasterFileWithCorners) {
  TTestFolder folder;
  const std::string name = folder / "dem.raster";
  // This creates an 8 x 8 raster in 4 x 4 tiles with 2-byte cells.
  ASSERT_TRUE(raster::CreateRaster(name.c_str(), 8, 8, 4, 4, 2, 0));
  const double bound[4] = {0, 0, 8, 8};
  ASSERT_TRUE(WriteCornerFile((folder / "dem.corners").c_str(), 8, 8, bound));
  TAutoRelease<ITransformedRaster> raster(new TTransformedRaster(name.c_str(), false, false));
  // Without a transform both functions answer false, as the refusal tests show, so the corner file
  // must have given the raster one.
  ASSERT_TRUE(raster->HasTransform());
  // The triangle covers the same cells as the triangle (0, 0), (4, 0), (0, 4) in the fake tests.
  const double tri[6] = {0.5, 7.5, 4.5, 7.5, 0.5, 3.5};
  const double values[3] = {0, 40, 0};
  EXPECT_TRUE(raster::RasterizeTriangleBounded(raster.Get(), nullptr, tri, values));
  const double p0[2] = {0.5, 0.5}, p1[2] = {7.5, 0.5};
  EXPECT_TRUE(raster::RasterizeLineBounded(raster.Get(), nullptr, p0, p1, 100, 100, 0));
  auto cell = [&](int x, int y) {
    int16_t value = -1;
    EXPECT_TRUE(raster->GetPixel(x, y, &value));
    return value;
  };
  // Row 0 reads 5 through 35 from the plane 10 x. Cells (4, 0) and (1, 3) are outside the filled
  // centres and read 0.
  EXPECT_EQ(cell(0, 0), 5);
  EXPECT_EQ(cell(3, 0), 35);
  EXPECT_EQ(cell(4, 0), 0);
  EXPECT_EQ(cell(0, 3), 5);
  EXPECT_EQ(cell(1, 3), 0);
  // The line at world y 0.5 falls on row 7 and sets all 8 of its cells to 100.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(cell(c, 7), 100);
}

}  // namespace
