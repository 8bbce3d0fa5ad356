#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "overlay/Intersect.h"
#include "tests/core/CpuCost.h"
#include "tests/overlay/HeapKept.h"
#include "tests/overlay/Samples.h"

namespace {

// Every point where an edge of a meets an edge of b, found by testing all
// pairs in long double, with points closer than 1e-9 taken as one.
std::vector<TDoublePoint> AllCrossings(const TSample& a, const TSample& b) {
  const auto edges = [](const TSample& s) {
    std::vector<std::pair<TDoublePoint, TDoublePoint>> list;
    size_t start = 0;
    for (int32_t size : s.sizes) {
      for (int32_t i = 0; i + 1 < size; ++i) list.emplace_back(s.points[start + size_t(i)], s.points[start + size_t(i) + 1]);
      start += size_t(size);
    }
    return list;
  };
  std::vector<TDoublePoint> found;
  for (const auto& [p, q] : edges(a)) {
    for (const auto& [r, s] : edges(b)) {
      const long double dx1 = q.x - p.x, dy1 = q.y - p.y, dx2 = s.x - r.x, dy2 = s.y - r.y;
      const long double det = dx1 * dy2 - dy1 * dx2;
      if (det == 0) continue;
      const long double u = ((r.x - p.x) * dy2 - (r.y - p.y) * dx2) / det;
      const long double v = ((r.x - p.x) * dy1 - (r.y - p.y) * dx1) / det;
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      const TDoublePoint point{double(p.x + u * dx1), double(p.y + u * dy1)};
      bool known = false;
      for (const TDoublePoint& f : found) known = known || std::hypot(f.x - point.x, f.y - point.y) < 1e-9;
      if (!known) found.push_back(point);
    }
  }
  return found;
}

int CountNear(const std::vector<TDoublePoint>& points, const TDoublePoint& point) {
  int count = 0;
  for (const TDoublePoint& p : points) count += std::hypot(p.x - point.x, p.y - point.y) < 1e-9;
  return count;
}

std::vector<TDoublePoint> Points(const TDoubleDoubleCont& list) {
  return std::vector<TDoublePoint>(list.Items(), list.Items() + list.Count());
}

struct TFinderSamples : ::testing::Test {
  TSample a = Closed(SampleA());
  TSample b = Closed(SampleB());
  TIntersect finder;
  TCrossingRecordList records;

  void SetUp() override {
    ASSERT_TRUE(finder.AddPolyPolygon(a.points.data(), a.sizes.data(), a.RingCount(), 0, 0, 1, 1));
    ASSERT_TRUE(finder.AddPolyPolygon(b.points.data(), b.sizes.data(), b.RingCount(), 0, 0, 2, 2));
    ASSERT_TRUE(finder.Run(2, true, &records));
  }

  // Inserts the ordered crossings of one operand as the engine does and checks
  // that each edge's new points lie on it in order from its start to its end.
  void CheckInsertOrder(const TSample& sample, int32_t tag, const std::vector<TDoublePoint>& expected) {
    ASSERT_TRUE(finder.CollectCrossings(tag, double(tag)));
    const TDoubleDoubleCont& points = finder.OrderedPoints();
    const TIntCont& positions = finder.OrderedPositions();
    ASSERT_EQ(points.Count(), positions.Count());
    struct Entry {
      TDoublePoint point;
      bool inserted;
    };
    std::vector<Entry> ring;
    for (const TDoublePoint& p : sample.points) ring.push_back({p, false});
    for (int32_t i = 1; i <= points.Count(); ++i) {
      if (i > 1) {
        EXPECT_GE(positions.GetItem(i - 1), positions.GetItem(i)) << "from the highest position down";
      }
      const int32_t position = positions.GetItem(i);
      ASSERT_GE(position, 1);
      ASSERT_LE(position, int32_t(ring.size()));
      ring.insert(ring.begin() + (position - 1), Entry{points.GetItem(i), true});
    }
    for (size_t i = 0; i < ring.size();) {
      if (ring[i].inserted) {
        ++i;
        continue;
      }
      size_t next = i + 1;
      while (next < ring.size() && ring[next].inserted) ++next;
      ASSERT_TRUE(next - i == 1 || next < ring.size()) << "points inserted after the last point";
      if (next - i > 1) {
        const TDoublePoint from = ring[i].point;
        const TDoublePoint to = ring[next].point;
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        double last = -1;
        for (size_t k = i + 1; k < next; ++k) {
          const TDoublePoint p = ring[k].point;
          const double along = std::hypot(p.x - from.x, p.y - from.y);
          const double cross = (to.x - from.x) * (p.y - from.y) - (p.x - from.x) * (to.y - from.y);
          EXPECT_LT(std::fabs(cross) / length, 1e-9) << "off the edge";
          EXPECT_GT(along, last) << "out of order along the edge";
          EXPECT_LE(along, length);
          last = along;
        }
      }
      i = next;
    }
    std::vector<TDoublePoint> present;
    for (const Entry& e : ring) present.push_back(e.point);
    for (const TDoublePoint& p : expected) EXPECT_GE(CountNear(present, p), 1) << p.x << "," << p.y;
  }
};

TEST_F(TFinderSamples, FindsEachOfTheTenCrossingPointsOnce) {
  const std::vector<TDoublePoint> expected = AllCrossings(a, b);
  ASSERT_EQ(expected.size(), 10u);
  EXPECT_EQ(CountNear(expected, {10, 10}), 1);
  EXPECT_EQ(finder.CrossingCount(), 10);
  const std::vector<TDoublePoint> found = Points(finder.Crossings());
  ASSERT_EQ(found.size(), 10u);
  for (const TDoublePoint& p : expected) EXPECT_EQ(CountNear(found, p), 1) << p.x << "," << p.y;
  bool sharedVertex = false;
  for (const TDoublePoint& p : found) sharedVertex = sharedVertex || (p.x == 10 && p.y == 10);
  EXPECT_TRUE(sharedVertex) << "the shared vertex is found exactly";
  ASSERT_EQ(records.records.size(), 10u);
  for (const TCrossingRecord& r : records.records) EXPECT_TRUE(r.tag == r.id && (r.tag == 1 || r.tag == 2));
}

TEST_F(TFinderSamples, OrdersTheInsertPositionsAlongEachOperandsEdges) {
  const std::vector<TDoublePoint> expected = AllCrossings(a, b);
  CheckInsertOrder(a, 1, expected);
  CheckInsertOrder(b, 2, expected);
  EXPECT_FALSE(finder.CollectCrossings(3, 3.0));
}

TEST(Intersect, OneRingAloneHasNoCrossingOfDifferentIds) {
  TIntersect finder;
  const TDoublePoint bow[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}};  // crosses itself at (5, 5)
  const int32_t sizes[] = {5};
  ASSERT_TRUE(finder.AddPolyPolygon(bow, sizes, 1, 0, 0, 1, 0));
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  EXPECT_EQ(finder.CrossingCount(), 0);
  EXPECT_FALSE(finder.CollectCrossings(1, 1.0));
  ASSERT_TRUE(finder.Run(1, true, nullptr));
  EXPECT_EQ(Points(finder.Crossings()).size(), 1u);
  EXPECT_EQ(finder.Crossings().GetItem(1).x, 5);
  EXPECT_FALSE(finder.AddPolyPolygon(bow, sizes, 0, 0, 0, 1, 0));
  const int32_t negative[] = {5, -1};
  EXPECT_FALSE(finder.AddPolyPolygon(bow, negative, 2, 0, 0, 1, 0));
}

TEST(Intersect, RefusesDataOnOneLine) {
  TIntersect finder;
  EXPECT_FALSE(finder.Run(2, true, nullptr));  // no vertex
  const TDoublePoint line[] = {{0, 5}, {10, 5}, {20, 5}};
  const int32_t sizes[] = {3};
  finder.AddPolyPolygon(line, sizes, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(line, sizes, 1, 0, 0, 2, 2);
  EXPECT_FALSE(finder.Run(2, true, nullptr));
}

TEST(Intersect, CapsTheFirstGridOfAThinBox) {
  TIntersect finder;
  const TDoublePoint a[] = {{0, 0}, {1e6, 1e-6}, {0, 1e-6}, {0, 0}};
  const TDoublePoint b[] = {{5e5, 0}, {5e5, 1e-6}, {4e5, 1e-6}, {5e5, 0}};
  const int32_t sizes[] = {4};
  finder.AddPolyPolygon(a, sizes, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(b, sizes, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  EXPECT_EQ(finder.GridCols(), TIntersect::GridCap);
  EXPECT_EQ(finder.GridRows(), 1);
  EXPECT_GE(finder.CrossingCount(), 2);
}

// A square of 100 with a ring of points on a small circle: the first grid
// (k = vertices / 20, side = sqrt(100 * 100 / k)) is refined only when the
// cells of more than one vertex hold more than 30 on average.
TEST(Intersect, RefinesTheGridOnlyForCrowdedCells) {
  struct Case {
    int32_t clustered;
    double centre;
    int32_t cells;
  };
  // 96 clustered + 4 corners: side 44.7, 3 cells a side, the cluster's cell
  // holds 96; refined side 44.7 / ((96 / 20) / 1.3) = 12.1 gives 9 cells.
  // 26 clustered: side 100, 2 cells a side, the cluster's cell holds 27.
  for (const Case& c : {Case{96, 50, 9}, Case{26, 25, 2}}) {
    std::vector<TDoublePoint> points{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int32_t i = 0; i < c.clustered; ++i) {
      const double angle = 2 * std::numbers::pi * i / c.clustered;
      points.push_back({c.centre + std::cos(angle), c.centre + std::sin(angle)});
    }
    const int32_t sizes[] = {4, c.clustered};
    TIntersect finder;
    ASSERT_TRUE(finder.AddPolyPolygon(points.data(), sizes, 2, 0, 0, 1, 1));
    ASSERT_TRUE(finder.Run(2, true, nullptr));
    EXPECT_EQ(finder.GridCols(), c.cells) << c.clustered;
    EXPECT_EQ(finder.GridRows(), c.cells) << c.clustered;
  }
}

TEST(Intersect, SharedEdgesAndRingEndsBetweenOperands) {
  // Two squares side by side share the edge x = 10, in opposite directions.
  TIntersect finder;
  const TDoublePoint left[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const TDoublePoint right[] = {{10, 10}, {10, 0}, {20, 0}, {20, 10}, {10, 10}};
  const int32_t sizes[] = {5};
  finder.AddPolyPolygon(left, sizes, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(right, sizes, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  // The shared edge records the from point of the first edge; its other end
  // comes from the pairs of non-shared edges. Each point once.
  const std::vector<TDoublePoint> found = Points(finder.Crossings());
  EXPECT_EQ(CountNear(found, {10, 0}), 1);
  EXPECT_EQ(CountNear(found, {10, 10}), 1);
  EXPECT_EQ(found.size(), 2u);

  // Ring ends that meet: both edges are the first or last of their rings.
  TIntersect ends;
  const TDoublePoint vee1[] = {{0, 0}, {5, 5}, {10, 0}};
  const TDoublePoint vee2[] = {{5, 5}, {0, 10}, {10, 10}};
  const int32_t three[] = {3};
  ends.AddPolyPolygon(vee1, three, 1, 0, 0, 1, 1);
  ends.AddPolyPolygon(vee2, three, 1, 0, 0, 2, 2);
  ASSERT_TRUE(ends.Run(2, true, nullptr));
  EXPECT_EQ(ends.CrossingCount(), 0);
}

TEST(Intersect, NeighbouringEdgesOfOneIdRecordOnlyInnerPoints) {
  // The second edge runs back over the first: (5, 0) lies strictly inside it.
  TIntersect finder;
  const TDoublePoint spike[] = {{0, 0}, {10, 0}, {5, 0}, {5, 5}};
  const int32_t sizes[] = {4};
  finder.AddPolyPolygon(spike, sizes, 1, 0, 0, 1, 1);
  ASSERT_TRUE(finder.Run(1, true, nullptr));
  const std::vector<TDoublePoint> found = Points(finder.Crossings());
  EXPECT_EQ(CountNear(found, {5, 0}), 1);
  EXPECT_EQ(CountNear(found, {10, 0}), 0) << "the shared vertex of neighbours is not a crossing";
}

TEST(Intersect, AnOpenRingHasNoClosingEdge) {
  TIntersect finder;
  const TDoublePoint open[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // no edge (0, 10) -> (0, 0)
  const TDoublePoint cut[] = {{-5, 5}, {5, 5}, {5, 6}, {-5, 6}, {-5, 5}};
  const int32_t four[] = {4};
  const int32_t five[] = {5};
  finder.AddPolyPolygon(open, four, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(cut, five, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  EXPECT_EQ(finder.CrossingCount(), 0);
}

// A point without a number has no cell of its own; it is filed into the
// first one, and its edges meet nothing.
TEST(Intersect, FilesAPointWithoutANumberIntoTheFirstCell) {
  TIntersect finder;
  const TDoublePoint a[] = {{0, 0}, {10, 0}, {std::nan(""), 5}, {10, 10}, {0, 10}, {0, 0}};
  const TDoublePoint b[] = {{5, 5}, {15, std::nan("")}, {15, 15}, {5, 15}, {5, 5}};
  const int32_t six[] = {6};
  const int32_t five[] = {5};
  finder.AddPolyPolygon(a, six, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(b, five, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, false, nullptr));
  ASSERT_EQ(finder.CrossingCount(), 1);
  EXPECT_EQ(finder.Crossings().GetItem(1).x, 5);
  EXPECT_EQ(finder.Crossings().GetItem(1).y, 10);
}

TEST(Intersect, KeysTellApartEveryTwoDoubles) {
  EXPECT_EQ(CrossingKey(10, 102.22222222222223), "10_102.22222222222223");
  EXPECT_EQ(CrossingKey(-0.0, 0.1 + 0.2), "0_0.30000000000000004");
  EXPECT_EQ(CrossingKey(1e20, -2.5e-7), "1e+20_-2.5e-07");
  EXPECT_NE(CrossingKey(1.0 / 3, 2.0 / 3), CrossingKey(std::nextafter(1.0 / 3, 1.0), 2.0 / 3));
}

// Two edges of B cross A's edge y = 0 at x = 1 and at 1 + 1e-15, points that
// read the same to 15 digits: both are crossings, each handed to its edges.
TEST(Intersect, CrossingsThatReadTheSameToFifteenDigitsStayTwo) {
  TIntersect finder;
  const TDoublePoint a[] = {{0, 0}, {10, 0}, {10, -5}, {0, -5}, {0, 0}};
  const TDoublePoint b[] = {{1, 1}, {1, -1}, {1 + 1e-15, -1}, {1 + 1e-15, 1}, {1, 1}};
  const int32_t five[] = {5};
  finder.AddPolyPolygon(a, five, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(b, five, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  ASSERT_TRUE(finder.CollectCrossings(2, 2.0));
  std::vector<double> xs;
  for (int32_t i = 1; i <= finder.OrderedPoints().Count(); ++i) {
    EXPECT_EQ(finder.OrderedPoints().GetItem(i).y, 0);
    xs.push_back(finder.OrderedPoints().GetItem(i).x);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{1, 1 + 1e-15}));
}

// B's vertex (1e-8, 4 + 1e-8) lies on A's edge (0, 4)-(1, 5) but for the
// rounding of 4 + 1e-8: both of B's edges from it meet A's edge there, at
// the vertex itself, and the finder counts the pair as touching.
TEST(Intersect, ACrossingWithinRoundingOfAnEndIsThatEnd) {
  TIntersect finder;
  const TDoublePoint a[] = {{0, 4}, {1, 5}, {-3, 6}, {0, 4}};
  const TDoublePoint b[] = {{1e-8, 4 + 1e-8}, {2, 4 + 1e-8}, {-2, 5 + 1e-8}, {1e-8, 4 + 1e-8}};
  const int32_t four[] = {4};
  finder.AddPolyPolygon(a, four, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(b, four, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  bool atVertex = false;
  for (int32_t i = 1; i <= finder.Crossings().Count(); ++i) {
    const TDoublePoint p = finder.Crossings().GetItem(i);
    EXPECT_FALSE(p.x != 1e-8 && std::fabs(p.x - 1e-8) < 1e-12) << "a crossing rounded apart from the vertex at x " << p.x;
    atVertex = atVertex || (p.x == 1e-8 && p.y == 4 + 1e-8);
  }
  EXPECT_TRUE(atVertex);
  EXPECT_GT(finder.TouchCount(), 0);
}

TEST(Intersect, ClosingEdgeCrossingsTakeThePositionOfTheClosingPoint) {
  TIntersect finder;
  const TDoublePoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const TDoublePoint bar[] = {{-5, 4}, {5, 4}, {5, 6}, {-5, 6}, {-5, 4}};
  const int32_t sizes[] = {5};
  finder.AddPolyPolygon(square, sizes, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(bar, sizes, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  ASSERT_TRUE(finder.CollectCrossings(1, 1.0));
  // Both crossings lie on the square's closing edge (0, 10) -> (0, 0): the one
  // nearer its end (0, 0) comes first, both before point 5.
  ASSERT_EQ(finder.OrderedPoints().Count(), 2);
  EXPECT_EQ(finder.OrderedPositions().GetItem(1), 5);
  EXPECT_EQ(finder.OrderedPositions().GetItem(2), 5);
  EXPECT_EQ(finder.OrderedPoints().GetItem(1).y, 4);
  EXPECT_EQ(finder.OrderedPoints().GetItem(2).y, 6);
  ASSERT_TRUE(finder.CollectCrossings(2, 2.0));
  // On the bar: (0, 4) on its first edge (position 2), (0, 6) on its third (position 4).
  ASSERT_EQ(finder.OrderedPoints().Count(), 2);
  EXPECT_EQ(finder.OrderedPositions().GetItem(1), 4);
  EXPECT_EQ(finder.OrderedPoints().GetItem(1).y, 6);
  EXPECT_EQ(finder.OrderedPositions().GetItem(2), 2);
}

// A box's bottom edge (-1, 1) -> (5, 1) runs through four thin squares of
// another id, eight crossings on that one edge; a triangle's corner lies on
// the box's corner (5, 5), the end of its right edge.
// The eight come out from the nearest to the edge's end (5, 1) to the
// farthest, once each; the one on the right edge comes out although it is
// that edge's end, being the only crossing there.
TEST(Intersect, OrdersManyCrossingsOnOneEdgeFromItsEndBack) {
  TIntersect finder;
  const TDoublePoint box[] = {{-1, 1}, {5, 1}, {5, 5}, {-1, 5}, {-1, 1}};
  std::vector<TDoublePoint> squares;
  std::vector<int32_t> sizes;
  for (double x : {0.0, 1.0, 2.0, 3.0}) {
    for (TDoublePoint p : {TDoublePoint{x, 0}, {x + 0.5, 0}, {x + 0.5, 2}, {x, 2}, {x, 0}}) squares.push_back(p);
    sizes.push_back(5);
  }
  for (TDoublePoint p : {TDoublePoint{5, 5}, {6, 4}, {6, 6}, {5, 5}}) squares.push_back(p);
  sizes.push_back(4);
  const int32_t boxSize[] = {5};
  finder.AddPolyPolygon(box, boxSize, 1, 0, 0, 1, 1);
  finder.AddPolyPolygon(squares.data(), sizes.data(), int32_t(sizes.size()), 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  ASSERT_TRUE(finder.CollectCrossings(1, 1.0));
  std::vector<std::pair<int32_t, double>> handedOut;
  for (int32_t i = 1; i <= finder.OrderedPoints().Count(); ++i) {
    EXPECT_EQ(finder.OrderedPoints().GetItem(i).y, i == 1 ? 5 : 1);
    handedOut.emplace_back(finder.OrderedPositions().GetItem(i), finder.OrderedPoints().GetItem(i).x);
  }
  const std::vector<std::pair<int32_t, double>> expected = {
      {3, 5}, {2, 3.5}, {2, 3}, {2, 2.5}, {2, 2}, {2, 1.5}, {2, 1}, {2, 0.5}, {2, 0}};
  EXPECT_EQ(handedOut, expected);
}

// Each poly-polygon's crossings are found by halving one list filed per
// run: asking for every one of N squares' crossings with a box through all
// of them costs about N log N, where going through every crossing for each
// costs N^2 (8 times the squares: about 11 against 64 times the time).
TEST(Intersect, CollectingTheCrossingsOfEachOfManyPolyPolygonsGrowsAsNLogN) {
  const auto collectAll = [](int n) {
    return [n] {
      TIntersect finder;
      const TDoublePoint box[] = {{-1, 1}, {n + 1.0, 1}, {n + 1.0, 2}, {-1, 2}, {-1, 1}};
      const int32_t five[] = {5};
      finder.AddPolyPolygon(box, five, 1, 0, 0, 1, 1);
      for (int i = 0; i < n; ++i) {
        const TDoublePoint square[] = {{double(i), 0}, {i + 0.5, 0}, {i + 0.5, 3}, {double(i), 3}, {double(i), 0}};
        finder.AddPolyPolygon(square, five, 1, 0, 0, 2, i + 2);
      }
      ASSERT_TRUE(finder.Run(2, true, nullptr));
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(finder.CollectCrossings(2, i + 2.0));
        ASSERT_EQ(finder.OrderedPoints().Count(), 4);
      }
    };
  };
  const THeapKept heapKept;
  EXPECT_LT(CostRatio(collectAll(16000), collectAll(2000)), 24);
}

}  // namespace

// Pairs of edges of different ids that share an end, meet at an end of one,
// or run along each other touch; pairs that cross inside both edges, and
// pairs of one id, do not.
TEST(Intersect, CountsPairsThatTouchRatherThanCross) {
  struct Case {
    const char* name;
    std::vector<TDoublePoint> a, b;
    bool touching;
  };
  const std::vector<TDoublePoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (const Case& c :
       {Case{"crossing squares", square, {{5.5, 5.5}, {15.5, 5.5}, {15.5, 15.5}, {5.5, 15.5}, {5.5, 5.5}}, false},
        Case{"adjacent squares", square, {{10, 10}, {10, 0}, {20, 0}, {20, 10}, {10, 10}}, true},
        Case{"a vertex on an edge", square, {{5, 10}, {8, 14}, {2, 14}, {5, 10}}, true},
        Case{"a shared corner", square, {{20, 20}, {10, 10}, {20, 12}, {20, 20}}, true},
        Case{"a collinear overlap", square, {{3, 0}, {7, 0}, {7, -4}, {3, 0}}, true}}) {
    TIntersect finder;
    const int32_t sizeA[] = {int32_t(c.a.size())};
    const int32_t sizeB[] = {int32_t(c.b.size())};
    finder.AddPolyPolygon(c.a.data(), sizeA, 1, 0, 0, 1, 1);
    finder.AddPolyPolygon(c.b.data(), sizeB, 1, 0, 0, 2, 2);
    ASSERT_TRUE(finder.Run(2, true, nullptr)) << c.name;
    EXPECT_EQ(finder.TouchCount() > 0, c.touching) << c.name;
    EXPECT_GT(finder.CrossingCount(), 0) << c.name;
  }
  // One id: the spike's edge that runs back over its neighbour is no touch
  // between poly-polygons.
  TIntersect finder;
  const TDoublePoint spike[] = {{0, 0}, {10, 0}, {5, 0}, {5, 5}};
  const int32_t sizes[] = {4};
  finder.AddPolyPolygon(spike, sizes, 1, 0, 0, 1, 1);
  ASSERT_TRUE(finder.Run(0, true, nullptr));
  EXPECT_EQ(finder.TouchCount(), 0);
}

// Two rhombi along a diagonal whose long sides run along each other 1e-11
// apart (7e-12 across, within the touching reach of 4096 units in the last
// place of 90, 8e-11), and never meet; a field of small squares beside them
// makes the grid so fine that every side of the rhombi is a long edge. Turned
// by 45 degrees the sides' boxes are flat, and those of the two rhombi lie
// apart, so the finder must widen them by the reach: three pairs touch, the
// two close sides, and each with the side of the other rhombus that starts
// from its end (their boxes along the axes meet at that end).
TEST(Intersect, LongEdgesAlongADiagonalTouchWithinReach) {
  constexpr double d = 1e-11;
  std::vector<TDoublePoint> a{{10, 10}, {90, 90}, {90, 170}, {10, 90}, {10, 10}};
  std::vector<int32_t> sizesA{5};
  for (int column = 0; column < 50; ++column) {
    for (int row = 0; row < 120; ++row) {
      const double x = -100 + 2 * column;
      const double y = -70 + 2 * row;
      a.insert(a.end(), {{x, y}, {x + 0.5, y}, {x + 0.5, y + 0.5}, {x, y + 0.5}});
      sizesA.push_back(4);
    }
  }
  const std::vector<TDoublePoint> b{{10 + d, 10}, {10 + d, -70}, {90 + d, 10}, {90 + d, 90}, {10 + d, 10}};
  const int32_t sizeB[] = {5};
  TIntersect finder;
  finder.AddPolyPolygon(a.data(), sizesA.data(), int32_t(sizesA.size()), 0, 0, 1, 1);
  finder.AddPolyPolygon(b.data(), sizeB, 1, 0, 0, 2, 2);
  ASSERT_TRUE(finder.Run(2, true, nullptr));
  // A side of 80 is long where it spans more than 16 cells.
  EXPECT_GT(finder.GridRows(), 240 / (80 / 16));
  EXPECT_EQ(finder.CrossingCount(), 0);
  EXPECT_EQ(finder.TouchCount(), 3);
}
