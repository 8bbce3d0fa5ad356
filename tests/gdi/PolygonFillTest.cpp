#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <velmapi/gdi.h>
#include "tests/core/CpuCost.h"
#include "tests/gdi/TestDc.h"

namespace {

constexpr COLORREF kBrush = RGB(128, 128, 128);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// Products of two coordinate differences need more than 64 bits.
__extension__ typedef __int128 TWide;

// Whether the edge a-b crosses the centre line of row r at or left of the
// centre of column c: the even-odd rule counts, for a pixel, the edges whose
// rows [upper.y, lower.y) hold its row and that cross its row's centre line
// at x <= c + 0.5. With x = upper.x + (r + 0.5 - upper.y) dx / dy and dy > 0
// that is (2 (r - upper.y) + 1) dx <= (2 (c - upper.x) + 1) dy, exact in
// integers.
bool CrossesAtOrLeft(const POINT& a, const POINT& b, int64_t r, int64_t c) {
  const POINT& upper = a.y < b.y ? a : b;
  const POINT& lower = a.y < b.y ? b : a;
  if (!(upper.y <= r && r < lower.y)) return false;
  const TWide dx = TWide(lower.x) - upper.x, dy = TWide(lower.y) - upper.y;
  return (2 * (r - upper.y) + 1) * dx <= (2 * (c - upper.x) + 1) * dy;
}

// The pixels whose centre lies inside the rings by the even-odd rule, in
// exact integer arithmetic. The edges crossing at or left of a pixel grow
// with its column, so each edge's first such column of a row is found by
// halving, and the parity runs along the row.
std::vector<bool> ExactEvenOdd(const std::vector<std::vector<POINT>>& rings, int32_t width, int32_t height) {
  std::vector<bool> filled(size_t(width) * height);
  std::vector<uint8_t> flips(size_t(width) + 1);
  for (int32_t row = 0; row < height; ++row) {
    for (const std::vector<POINT>& ring : rings) {
      if (ring.size() < 3) continue;
      for (size_t i = 0; i < ring.size(); ++i) {
        const POINT& a = ring[i];
        const POINT& b = ring[(i + 1) % ring.size()];
        if (!CrossesAtOrLeft(a, b, row, width)) continue;
        int64_t low = -1, high = width;  // fails at low (or low is -1), holds at high
        while (high - low > 1) {
          const int64_t middle = (low + high) / 2;
          (CrossesAtOrLeft(a, b, row, middle) ? high : low) = middle;
        }
        flips[size_t(high)] ^= 1;
      }
    }
    bool inside = false;
    for (int32_t x = 0; x < width; ++x) {
      inside ^= flips[size_t(x)] != 0;
      flips[size_t(x)] = 0;
      filled[size_t(row) * width + size_t(x)] = inside;
    }
    flips[size_t(width)] = 0;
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

// Paints the rings with the grey brush and no outline.
void Paint(TTestDc& dc, const std::vector<POINT>& points, const std::vector<INT>& counts) {
  const HBRUSH brush = CreateSolidBrush(kBrush);
  const HGDIOBJ oldBrush = SelectObject(dc.Dc(), brush);
  const HGDIOBJ oldPen = SelectObject(dc.Dc(), GetStockObject(NULL_PEN));
  EXPECT_TRUE(PolyPolygon(dc.Dc(), points.data(), counts.data(), int32_t(counts.size())));
  SelectObject(dc.Dc(), oldPen);
  SelectObject(dc.Dc(), oldBrush);
  DeleteObject(brush);
}

// Fills the rings over white paper; answers which pixels took the brush.
std::vector<bool> Fill(TTestDc& dc, const std::vector<std::vector<POINT>>& rings) {
  dc.Fill(kPaper);
  std::vector<POINT> points;
  std::vector<INT> counts;
  for (const std::vector<POINT>& ring : rings) {
    points.insert(points.end(), ring.begin(), ring.end());
    counts.push_back(INT(ring.size()));
  }
  Paint(dc, points, counts);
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

// Fills the rings and compares every pixel with the exact reference.
size_t DifferencesFromExact(TTestDc& dc, const std::vector<std::vector<POINT>>& rings) {
  return Differences(Fill(dc, rings), ExactEvenOdd(rings, dc.Width(), dc.Height()));
}

struct TZigzagCase {
  int32_t points, size, margin;
  uint32_t seed;
};

TEST(PolygonFill, ZigzagsFillExactlyTheEvenOddPixels) {
  const TZigzagCase cases[] = {
      {3, 8, 0, 1},         {7, 9, 3, 2},           {50, 20, 0, 3},         {1000, 33, 5, 4},
      {5000, 64, 100, 5},   {20000, 17, 2, 6},      {40, 30, 1 << 30, 8},   {300, 50, 2000000000, 9},
  };
  for (const TZigzagCase& c : cases) {
    SCOPED_TRACE(c.points);
    TTestDc dc(c.size, c.size);
    EXPECT_EQ(DifferencesFromExact(dc, {Zigzag(c.points, c.size, c.margin, c.seed)}), 0u);
  }
}

// A ring whose every edge passes a pixel centre: the vertices alternate
// between even and odd coordinates, so each edge's midpoint lies on a pixel
// centre, and random small steps put many other centres on the edges too.
std::vector<POINT> ThroughCentres(int32_t count, int32_t size, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> half(-1, size / 2);
  std::vector<POINT> ring(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) ring[size_t(i)] = {2 * half(random) + i % 2, 2 * half(random) + i % 2};
  return ring;
}

// A star of the given points, each joined to the one turns points further on:
// self-intersecting for turns above 1.
std::vector<POINT> Star(int32_t points, int32_t turns, double radius, double centreX, double centreY) {
  std::vector<POINT> ring;
  for (int32_t k = 0; k < points; ++k) {
    const double angle = 2 * M_PI * double(k) * turns / points + 0.3;
    ring.push_back({LONG(std::lround(centreX + radius * std::cos(angle))),
                    LONG(std::lround(centreY + radius * std::sin(angle)))});
  }
  return ring;
}

TEST(PolygonFill, EdgesThroughPixelCentresAndStarsFillExactlyTheEvenOddPixels) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    TTestDc dc(24, 20);
    EXPECT_EQ(DifferencesFromExact(dc, {ThroughCentres(4 + 2 * (trial % 5), 24, random)}), 0u);
    std::uniform_int_distribution<int32_t> points(5, 13), centre(0, 24);
    const int32_t n = points(random);
    const std::vector<POINT> star = Star(n, 2 + trial % (n / 2 - 1), 5 + trial % 17, centre(random), centre(random));
    EXPECT_EQ(DifferencesFromExact(dc, {star, ThroughCentres(6, 24, random)}), 0u);
  }
}

TEST(PolygonFill, AnEdgeThroughAPixelCentreFillsThatPixelFromTheLeft) {
  // The long edge crosses row 3's centre line at x = 5.5, the centre of
  // pixel 5: a left edge takes the pixel whose centre it passes.
  TTestDc dc(20, 12);
  const std::vector<std::vector<POINT>> triangle = {{{-7, -16}, {18, 23}, {5, -5}}};
  const std::vector<bool> filled = Fill(dc, triangle);
  EXPECT_TRUE(filled[3 * 20 + 5]);
  EXPECT_EQ(Differences(filled, ExactEvenOdd(triangle, 20, 12)), 0u);
  // The same edge as a right edge leaves the pixel to its neighbour.
  const std::vector<std::vector<POINT>> beside = {{{-7, -16}, {18, 23}, {-20, 23}}};
  EXPECT_FALSE(Fill(dc, beside)[3 * 20 + 5]);
}

// Two triangles on either side of the border p-q, one of them with the
// border's midpoint as a vertex of its own, against their union.
TEST(PolygonFill, PolygonsSharingABorderPaintEachPixelOnce) {
  std::mt19937 random(12);
  constexpr int32_t kSize = 32;
  std::uniform_int_distribution<int32_t> coordinate(-8, kSize + 8);
  int32_t pairs = 0;
  while (pairs < 2000) {
    const POINT p = {coordinate(random), coordinate(random)};
    POINT q = {coordinate(random), coordinate(random)};
    // An integer midpoint.
    q.x += (q.x - p.x) % 2, q.y += (q.y - p.y) % 2;
    const POINT a = {coordinate(random), coordinate(random)}, b = {coordinate(random), coordinate(random)};
    const auto side = [&](const POINT& r) {
      return (int64_t(q.x) - p.x) * (int64_t(r.y) - p.y) - (int64_t(q.y) - p.y) * (int64_t(r.x) - p.x);
    };
    if (!(side(a) > 0 && side(b) < 0)) continue;
    ++pairs;
    SCOPED_TRACE(pairs);
    const POINT middle = {(p.x + q.x) / 2, (p.y + q.y) / 2};
    TTestDc dc(kSize, kSize);
    const std::vector<bool> first = Fill(dc, {{p, q, a}});
    const std::vector<bool> second = Fill(dc, {{q, middle, p, b}});
    const std::vector<bool> both = Fill(dc, {{p, b, q, a}});
    size_t twice = 0, missed = 0;
    for (size_t i = 0; i < both.size(); ++i) {
      twice += first[i] && second[i] ? 1 : 0;
      missed += both[i] != (first[i] || second[i]) ? 1 : 0;
    }
    ASSERT_EQ(twice, 0u);
    ASSERT_EQ(missed, 0u);
  }
}

TEST(PolygonFill, CrossingsInOneColumnCancelAndFarCrossingsClampToTheRow) {
  TTestDc dc(6, 3);
  // Two slivers whose crossings fall in one pixel column add nothing; the
  // far triangle's crossings lie far beyond both sides of the bitmap.
  const std::vector<std::vector<POINT>> sliver = {{{2, 0}, {3, 3}, {2, 3}}};
  EXPECT_EQ(Fill(dc, sliver), ExactEvenOdd(sliver, 6, 3));
  const std::vector<std::vector<POINT>> far = {{{-(1 << 30), 0}, {1 << 30, 0}, {0, 1 << 30}}};
  const std::vector<bool> filled = Fill(dc, far);
  EXPECT_EQ(filled, ExactEvenOdd(far, 6, 3));
  EXPECT_EQ(std::count(filled.begin(), filled.end(), true), 18);
}

// A fill costs what its crossings do: a zigzag of 100,000 points over 100
// rows crosses each row some 33,000 times, and costs about eight times one
// of 12,500 points. A fill that sorted or searched the crossings of a row
// against each other would cost 64 times as much.
TEST(PolygonFill, AZigzagCostsWhatItsCrossingsDo) {
  TTestDc dc(100, 100);
  const std::vector<POINT> small = Zigzag(12500, 100, 0, 7), large = Zigzag(100000, 100, 0, 7);
  const double growth =
      CostRatio([&] { Paint(dc, large, {INT(large.size())}); }, [&] { Paint(dc, small, {INT(small.size())}); });
  EXPECT_LT(growth, 24) << "8 times the points";
  EXPECT_EQ(Differences(Fill(dc, {large}), ExactEvenOdd({large}, 100, 100)), 0u);
}

}  // namespace
