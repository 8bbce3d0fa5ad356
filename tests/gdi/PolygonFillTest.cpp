#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <velmapi/gdi.h>
#include "tests/gdi/TestDc.h"

namespace {

constexpr COLORREF kBrush = RGB(128, 128, 128);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// The even-odd rule as the pixels have always been filled: each row's
// crossings at the pixel centres' line, computed from an edge's upper end,
// sorted, and taken in pairs, each pair filling the pixels whose centre lies
// in [left, right).
std::vector<bool> SortedPairsModel(const std::vector<POINT>& ring, int32_t width, int32_t height) {
  std::vector<bool> filled(size_t(width) * height);
  for (int32_t row = 0; row < height; ++row) {
    const double centre = row + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < ring.size(); ++i) {
      const POINT& a = ring[i];
      const POINT& b = ring[(i + 1) % ring.size()];
      if (a.y == b.y) continue;
      const POINT& upper = a.y < b.y ? a : b;
      const POINT& lower = a.y < b.y ? b : a;
      if (!(upper.y <= centre && centre < lower.y)) continue;
      const double slope = double(int64_t(lower.x) - upper.x) / double(int64_t(lower.y) - upper.y);
      crossings.push_back(upper.x + (centre - upper.y) * slope);
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double left = std::max(std::ceil(crossings[i] - 0.5), 0.0);
      const double right = std::min(std::ceil(crossings[i + 1] - 0.5), double(width));
      for (auto x = int64_t(left); x < int64_t(right); ++x) filled[size_t(row) * width + size_t(x)] = true;
    }
  }
  return filled;
}

// Points at random in [-margin, size + margin)^2, so that edges leave the
// bitmap on every side.
std::vector<POINT> Zigzag(int32_t count, int32_t size, int32_t margin, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> coordinate(-margin, size + margin - 1);
  std::vector<POINT> points(static_cast<size_t>(count));
  for (POINT& point : points) point = {coordinate(random), coordinate(random)};
  return points;
}

// Fills the ring with the grey brush and no outline; answers which pixels
// took the brush, and how long PolyPolygon took in seconds when asked.
std::vector<bool> Fill(TTestDc& dc, const std::vector<POINT>& ring, double* seconds = nullptr) {
  const HBRUSH brush = CreateSolidBrush(kBrush);
  const HGDIOBJ oldBrush = SelectObject(dc.Dc(), brush);
  const HGDIOBJ oldPen = SelectObject(dc.Dc(), GetStockObject(NULL_PEN));
  const INT count = INT(ring.size());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PolyPolygon(dc.Dc(), ring.data(), &count, 1));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (seconds) *seconds = took.count();
  SelectObject(dc.Dc(), oldPen);
  SelectObject(dc.Dc(), oldBrush);
  DeleteObject(brush);
  std::vector<bool> filled(size_t(dc.Width()) * dc.Height());
  for (int32_t y = 0; y < dc.Height(); ++y) {
    for (int32_t x = 0; x < dc.Width(); ++x) {
      const COLORREF pixel = dc.Pixel(x, y);
      EXPECT_TRUE(pixel == kBrush || pixel == kPaper) << x << ", " << y;
      filled[size_t(y) * dc.Width() + size_t(x)] = pixel == kBrush;
    }
  }
  return filled;
}

size_t Differences(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

struct TZigzagCase {
  int32_t points, size, margin;
  uint32_t seed;
};

TEST(PolygonFill, ZigzagsFillThePixelsOfTheSortedPairs) {
  const TZigzagCase cases[] = {
      {3, 8, 0, 1}, {7, 9, 3, 2}, {50, 20, 0, 3}, {1000, 33, 5, 4}, {5000, 64, 100, 5}, {20000, 17, 2, 6},
  };
  for (const TZigzagCase& c : cases) {
    SCOPED_TRACE(c.points);
    TTestDc dc(c.size, c.size);
    const std::vector<POINT> ring = Zigzag(c.points, c.size, c.margin, c.seed);
    const std::vector<bool> filled = Fill(dc, ring);
    EXPECT_EQ(Differences(filled, SortedPairsModel(ring, c.size, c.size)), 0u);
  }
}

TEST(PolygonFill, CrossingsInOneColumnCancelAndFarCrossingsClampToTheRow) {
  TTestDc dc(6, 3);
  // Two slivers whose crossings fall in one pixel column add nothing; the
  // far triangle's crossings lie far beyond both sides of the bitmap.
  const std::vector<POINT> sliver = {{2, 0}, {3, 3}, {2, 3}};
  EXPECT_EQ(Fill(dc, sliver), SortedPairsModel(sliver, 6, 3));
  const std::vector<POINT> far = {{-(1 << 30), 0}, {1 << 30, 0}, {0, 1 << 30}};
  const std::vector<bool> filled = Fill(dc, far);
  EXPECT_EQ(filled, SortedPairsModel(far, 6, 3));
  EXPECT_EQ(std::count(filled.begin(), filled.end(), true), 18);
}

// An optimised build fills it in well under a second (the benchmark records
// the time); a build with sanitizers and without optimisation is slower
// many times over, but nowhere near the minutes of a quadratic fill.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr double kZigzagSeconds = 1;
#else
constexpr double kZigzagSeconds = 10;
#endif

TEST(PolygonFill, AHundredThousandPointZigzagFillsWithinASecond) {
  TTestDc dc(100, 100);
  const std::vector<POINT> ring = Zigzag(100000, 100, 0, 7);
  double seconds = 0;
  const std::vector<bool> filled = Fill(dc, ring, &seconds);
  EXPECT_LT(seconds, kZigzagSeconds);
  EXPECT_EQ(Differences(filled, SortedPairsModel(ring, 100, 100)), 0u);
}

}  // namespace
