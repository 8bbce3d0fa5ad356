/*
 * Draws small shapes into TTestDc bitmaps and compares them pixel by pixel, mostly through
 * Picture, where '.' is white, '#' black and '+' the grey brush. It covers rectangles, FillRect,
 * lines and the current position, polygon rings with holes and self-crossings, coordinates far
 * outside the bitmap that must be clipped, and the arguments PolyPolygon refuses. The fixture
 * makes one grey brush for each test and deletes it in its destructor; tests select it with
 * UseBrush, or with FillOnly for a fill without outline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

// Coordinates this far out lie well beyond every bitmap here, so shapes reaching them must be
// clipped.
constexpr int32_t kFar = 1 << 30;

// A context with a black pen and a grey brush (drawn as '+').
class Shapes : public ::testing::Test {
 protected:
  Shapes() : FBrush(CreateSolidBrush(RGB(128, 128, 128))) {}
  ~Shapes() override { DeleteObject(FBrush); }

  void UseBrush(TTestDc& dc) { SelectObject(dc.Dc(), FBrush); }
  // Fills without an outline.
  void FillOnly(TTestDc& dc) {
    UseBrush(dc);
    // NULL_PEN draws no outline, leaving only the fill's pixels.
    SelectObject(dc.Dc(), GetStockObject(NULL_PEN));
  }

  HBRUSH FBrush;
};

TEST_F(Shapes, RectangleOutlinesWithThePenAndFillsInsideRightAndBottomExcluded) {
  TTestDc dc(7, 5);
  UseBrush(dc);
  // The black pen draws the border on columns 1 to 5 and rows 1 to 3, so corners (1,1)-(6,4) put
  // the right and bottom edges on column 5 and row 3.
  EXPECT_TRUE(Rectangle(dc.Dc(), 1, 1, 6, 4));
  EXPECT_EQ(dc.Picture(),
            ".......\n"
            ".#####.\n"
            ".#+++#.\n"
            ".#####.\n"
            ".......\n");
  dc.Fill(RGB(255, 255, 255));
  SelectObject(dc.Dc(), GetStockObject(NULL_PEN));
  EXPECT_TRUE(Rectangle(dc.Dc(), 6, 4, 1, 1)) << "corners in any order";
  EXPECT_EQ(dc.Picture(),
            ".......\n"
            ".+++++.\n"
            ".+++++.\n"
            ".+++++.\n"
            ".......\n");
}

TEST_F(Shapes, FillRectPaintsTheBrushRightAndBottomExcluded) {
  TTestDc dc(6, 4);
  const RECT rect = {1, 1, 4, 3};
  // FillRect answers 1 on success and 0 when the brush handle is not a brush or the rectangle is
  // missing.
  EXPECT_EQ(FillRect(dc.Dc(), &rect, FBrush), 1);
  EXPECT_EQ(dc.Picture(),
            "......\n"
            ".+++..\n"
            ".+++..\n"
            "......\n");
  const RECT far = {-kFar, -kFar, kFar, 1};
  EXPECT_EQ(FillRect(dc.Dc(), &far, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  // The rectangle running from -2^30 to 2^30 across and down to row 1 paints only row 0.
  EXPECT_EQ(dc.Picture().substr(0, 7), "######\n");
  EXPECT_EQ(FillRect(dc.Dc(), &rect, static_cast<HBRUSH>(GetStockObject(BLACK_PEN))), 0);
  EXPECT_EQ(FillRect(dc.Dc(), nullptr, FBrush), 0);
}

TEST_F(Shapes, LineToExcludesItsEndAndMovesThePosition) {
  TTestDc dc(6, 5);
  MoveToEx(dc.Dc(), 0, 0, nullptr);
  // Each LineTo leaves its end pixel out and moves the position there; (0,0) to (4,2) ends at
  // column 3, and the next segment starts by drawing (4,2).
  EXPECT_TRUE(LineTo(dc.Dc(), 4, 2));
  EXPECT_TRUE(LineTo(dc.Dc(), 4, 4));
  EXPECT_TRUE(LineTo(dc.Dc(), 1, 4));
  POINT position;
  // MoveToEx reports the previous position, the end of the last line.
  MoveToEx(dc.Dc(), 5, 0, &position);
  EXPECT_EQ(position.x, 1);
  EXPECT_EQ(position.y, 4);
  EXPECT_TRUE(LineTo(dc.Dc(), 5, 0)) << "a line of no length draws nothing";
  EXPECT_EQ(dc.Picture(),
            "#.....\n"
            ".##...\n"
            "...##.\n"
            "....#.\n"
            "..###.\n");
}

TEST_F(Shapes, FarLinesAreClippedAndKeepTheirSlope) {
  TTestDc dc(5, 5);
  MoveToEx(dc.Dc(), -kFar, -kFar, nullptr);
  // Clipped, the diagonal still steps one column a row, from (0,0) to (4,4).
  EXPECT_TRUE(LineTo(dc.Dc(), kFar, kFar));
  MoveToEx(dc.Dc(), kFar, 4, nullptr);
  EXPECT_TRUE(LineTo(dc.Dc(), -kFar, 4));
  EXPECT_EQ(dc.Picture(),
            "#....\n"
            ".#...\n"
            "..#..\n"
            "...#.\n"
            "#####\n");
}

// Packs rings for PolyPolygon: all points in one array and each ring's point count in order.
struct TRings {
  std::vector<POINT> points;
  std::vector<INT> counts;
  void Add(std::vector<POINT> ring) {
    points.insert(points.end(), ring.begin(), ring.end());
    counts.push_back(INT(ring.size()));
  }
  BOOL Draw(HDC dc) const { return PolyPolygon(dc, points.data(), counts.data(), int32_t(counts.size())); }
};

TEST_F(Shapes, SquareWithSquareHoleInEitherOrientation) {
  const std::vector<POINT> outer = {{1, 1}, {7, 1}, {7, 7}, {1, 7}};
  const std::vector<POINT> hole = {{3, 3}, {5, 3}, {5, 5}, {3, 5}};
  const std::vector<POINT> reversedHole(hole.rbegin(), hole.rend());
  // By the even-odd rule the hole stays empty whichever way the inner ring runs.
  for (const auto& inner : {hole, reversedHole}) {
    TTestDc dc(8, 8);
    FillOnly(dc);
    TRings rings;
    rings.Add(outer);
    rings.Add(inner);
    EXPECT_TRUE(rings.Draw(dc.Dc()));
    EXPECT_EQ(dc.Picture(),
              "........\n"
              ".++++++.\n"
              ".++++++.\n"
              ".++..++.\n"
              ".++..++.\n"
              ".++++++.\n"
              ".++++++.\n"
              "........\n");
  }
}

TEST_F(Shapes, PolygonOutlineIsDrawnClosedOverTheFill) {
  TTestDc dc(6, 6);
  UseBrush(dc);
  TRings rings;
  // The outline covers columns and rows 1 to 4, right and bottom included, over the fill's border,
  // so only (2,2) to (3,3) stay grey.
  rings.Add({{1, 1}, {4, 1}, {4, 4}, {1, 4}});
  EXPECT_TRUE(rings.Draw(dc.Dc()));
  EXPECT_EQ(dc.Picture(),
            "......\n"
            ".####.\n"
            ".#++#.\n"
            ".#++#.\n"
            ".####.\n"
            "......\n");
}

TEST_F(Shapes, PentagramLeavesItsCentreEmpty) {
  TTestDc dc(41, 41);
  FillOnly(dc);
  TRings star;
  std::vector<POINT> points;
  // Points 144 degrees apart join into a five-pointed star of radius 19 around (20,20).
  for (int k = 0; k < 5; ++k) {
    const double angle = (-90.0 + 144.0 * k) * M_PI / 180.0;
    points.push_back({LONG(std::lround(20 + 19 * std::cos(angle))), LONG(std::lround(20 + 19 * std::sin(angle)))});
  }
  star.Add(points);
  EXPECT_TRUE(star.Draw(dc.Dc()));
  EXPECT_EQ(dc.Pixel(20, 20), RGB(255, 255, 255)) << "the pentagon in the middle is crossed twice";
  EXPECT_EQ(dc.Pixel(20, 5), RGB(128, 128, 128)) << "the top point";
  EXPECT_EQ(dc.Pixel(8, 16), RGB(128, 128, 128)) << "the left point";
  EXPECT_EQ(dc.Pixel(20, 34), RGB(255, 255, 255)) << "between the lower points";
}

TEST_F(Shapes, RingsOfTwoPointsOrFewerAddNoArea) {
  TTestDc alone(6, 6), beside(6, 6);
  FillOnly(alone);
  FillOnly(beside);
  const std::vector<POINT> square = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  TRings one;
  one.Add(square);
  TRings many;
  // Rings of zero, one or two points take their points from the array but add no pixels.
  many.Add({});
  many.Add({{2, 2}});
  many.Add(square);
  many.Add({{0, 0}, {6, 6}});
  EXPECT_TRUE(one.Draw(alone.Dc()));
  EXPECT_TRUE(many.Draw(beside.Dc()));
  EXPECT_EQ(beside.Picture(), alone.Picture());
}

TEST_F(Shapes, FarPolygonsAreClipped) {
  TTestDc dc(4, 4);
  UseBrush(dc);
  TRings rings;
  // The far square covers the whole bitmap and its outline is clipped away; the inner ring's
  // outline shows black around the one unfilled pixel (2,2).
  rings.Add({{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}});
  rings.Add({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
  EXPECT_TRUE(rings.Draw(dc.Dc()));
  EXPECT_EQ(dc.Picture(),
            "++++\n"
            "+###\n"
            "+#.#\n"
            "+###\n");
}

TEST_F(Shapes, PolyPolygonRefusesBadArguments) {
  TTestDc dc(4, 4);
  const POINT points[3] = {{0, 0}, {3, 0}, {0, 3}};
  // Only a count of one ring is valid, since the second count is -1.
  const INT counts[2] = {3, -1};
  EXPECT_FALSE(PolyPolygon(dc.Dc(), points, counts, 0));
  EXPECT_FALSE(PolyPolygon(dc.Dc(), points, counts, -1));
  EXPECT_FALSE(PolyPolygon(dc.Dc(), points, counts, 2));
  EXPECT_FALSE(PolyPolygon(dc.Dc(), nullptr, counts, 1));
  EXPECT_FALSE(PolyPolygon(dc.Dc(), points, nullptr, 1));
  EXPECT_FALSE(PolyPolygon(nullptr, points, counts, 1));
  EXPECT_EQ(dc.Picture(), "....\n....\n....\n....\n");
  EXPECT_TRUE(PolyPolygon(dc.Dc(), points, counts, 1));
}

}  // namespace
