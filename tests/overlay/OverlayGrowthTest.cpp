// The overlay engine's cost grows no faster than n log n where a slower
// structure would show at once: many holes (the ring model and the hole
// placement), a union with an operand that touches every outer edge (the
// overlay by nodes and faces), a comb of long teeth (the crossing finder's
// grid), and two halves of a box sharing a wavy cut of long pieces along a
// diagonal (the pairs of long edges the finder tests, whatever their
// direction). Each case is judged by the CPU time of the
// operation on about 8 times the input against the same operation on the
// smaller one, measured in one run: n log n gives about 10, a cost per
// vertex and ring about 64. The box index that pairs long edges is judged by
// the work it counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "overlay/BoxIndex.h"
#include "overlay/Intersect.h"
#include "overlay/OverlayEngine.h"
#include "tests/core/CpuCost.h"
#include "tests/overlay/DiagonalHalves.h"
#include "tests/overlay/GrowthOperands.h"
#include "tests/overlay/HeapKept.h"
#include "tests/overlay/OverlayOutcome.h"
#include "tests/overlay/Samples.h"

namespace {

constexpr double kMostRatio = 32;

// The union of a and b; answers how many polygons and rings it has.
std::pair<int32_t, int32_t> Union(const TSample& a, const TSample& b) {
  const TOverlayOutcome outcome = OverlayOutcome(TOp::Union, a, b);
  EXPECT_TRUE(outcome.done) << outcome.code;
  return {outcome.polygons, outcome.rings};
}

struct TGrowthCase {
  const char* what;
  std::function<std::pair<TSample, TSample>(int)> operands;
  int small;
  int large;  // about 8 times as many vertices as small
  // The polygons and rings of the union at size small.
  std::function<std::pair<int32_t, int32_t>(int)> expected;
};

TEST(OverlayGrowth, UnionsGrowNoFasterThanNLogN) {
  const TGrowthCase cases[] = {
      {"m x m holes, the lower half covered by a box that cuts the middle row",
       [](int m) { return std::pair(HoledSquare(m), LowerHalfBox(m)); }, 40, 113,
       // the holes above the cut stay, those of the cut row halved
       [](int m) { return std::pair(1, 1 + m * (m - m / 2)); }},
      {"m x m holes, covered by the square's own outer box",
       [](int m) { return std::pair(HoledSquare(m), Rect(0, 0, m, m)); }, 40, 113,
       [](int) { return std::pair(1, 1); }},
      {"a comb of N teeth 100 long and a shifted copy", [](int teeth) { return CombPair(teeth); }, 500, 4000,
       [](int) { return std::pair(1, 1); }},
      // Each piece of the cut runs across it by up to a quarter of the box;
      // turned, its box is square and met by the boxes of about a third of
      // the pieces, which cost n^2 (about 120 times the time).
      {"the halves of a box 2 wide and 1 tall sharing a wavy cut of n vertices along a diagonal",
       [](int n) { return DiagonalHalves(n, 2, 1); }, 1000, 8000, [](int) { return std::pair(1, 1); }},
  };
  const THeapKept heapKept;
  for (const TGrowthCase& c : cases) {
    const auto [smallA, smallB] = c.operands(c.small);
    const auto [largeA, largeB] = c.operands(c.large);
    EXPECT_EQ(Union(smallA, smallB), c.expected(c.small)) << c.what;
    EXPECT_LT(CostRatio([&] { Union(largeA, largeB); }, [&] { Union(smallA, smallB); }, 2 * kMostRatio), kMostRatio)
        << c.what;
  }
}

// The crossing finder alone on the halves of a box sharing a wavy cut of
// long pieces (each runs across the cut by up to a quarter of the box),
// along an axis and along a diagonal, judged by the pairs of long edges
// whose boxes met, each of which it looks for in the cells both cross.
// Pairs of neighbours stay under a few for each vertex, at 1,000 vertices
// and at 8,000 alike (fewer where fewer pieces are long: the finer grid of
// more vertices makes more of them long); pairing the pieces by their boxes
// along the grid's axes meets, on the diagonal, about a third of the pieces
// for each, hundreds of pairs a vertex, growing with the vertices. The
// halves meet at every vertex of the cut and nowhere else.
TEST(OverlayGrowth, CrossingFinderPairsLongEdgesAlongACutInAnyDirectionAsNeighbours) {
  constexpr double kMostPairsPerVertex = 8;
  for (const auto& [what, operands] : {std::pair("along an axis", &Halves), std::pair("along a diagonal", &DiagonalHalves)}) {
    for (const int n : {1000, 8000}) {
      const auto [west, east] = operands(n, 2, 1);
      TIntersect finder;
      finder.AddPolyPolygon(west.points.data(), west.sizes.data(), west.RingCount(), 0, 0, 1, 1);
      finder.AddPolyPolygon(east.points.data(), east.sizes.data(), east.RingCount(), 0, 0, 2, 2);
      ASSERT_TRUE(finder.Run(2, true, nullptr)) << what;
      EXPECT_EQ(finder.CrossingCount(), n) << what;
      EXPECT_LT(double(finder.LongBoxesMet()), kMostPairsPerVertex * n) << what << ", " << n << " vertices";
    }
  }
}

// Many crossings on one edge, and many rings each crossed: a comb of N
// teeth crossed by a thin box, and a slab with N holes in a row crossed by
// a thin box, 2N crossings on each long edge of the box. Ordering the
// crossings along an edge by taking the nearest again and again, collecting
// each ring's crossings from all of them, or testing each hole or piece
// against the whole of a ring around it costs N^2: at 8 times the teeth,
// about 60 times the time, where n log n takes about 10.
TEST(OverlayGrowth, ManyCrossingsOnOneEdgeGrowNoFasterThanNLogN) {
  constexpr int kSmall = 1000;
  constexpr int kLarge = 8000;
  // Twice what n log n takes; a third of what N^2 takes.
  constexpr double kMostCrossingRatio = 20;
  struct TCrossingCase {
    const char* what;
    std::pair<TSample, TSample> (*operands)(int);
    TOp op;
    TOverlayOutcome expected;  // at kSmall
  };
  constexpr double n = kSmall;
  const TCrossingCase cases[] = {
      // the gaps between the teeth closed by the box become N - 1 holes
      {"comb crossed by a box, union", CombCrossedByBox, TOp::Union, {true, 0, 1, kSmall, 6.25 * n + 1}},
      {"comb crossed by a box, intersection", CombCrossedByBox, TOp::Intersection, {true, 0, kSmall, kSmall, 0.25 * n}},
      // the spine with the stubs of the teeth, and the tops of the teeth
      {"comb crossed by a box, difference", CombCrossedByBox, TOp::Difference, {true, 0, kSmall + 1, kSmall + 1, 5.75 * n}},
      // every hole cut in two
      {"holes crossed by a box, union", HolesCrossedByBox, TOp::Union, {true, 0, 1, 2 * kSmall + 1, 0.85 * n + 0.4}},
      {"holes crossed by a box, intersection", HolesCrossedByBox, TOp::Intersection, {true, 0, kSmall + 1, kSmall + 1, 0.1 * n}},
      // above and below the box, the halves of the holes notches
      {"holes crossed by a box, difference", HolesCrossedByBox, TOp::Difference, {true, 0, 2, 2, 0.65 * n}},
  };
  const THeapKept heapKept;
  for (const TCrossingCase& c : cases) {
    const auto [smallA, smallB] = c.operands(kSmall);
    const auto [largeA, largeB] = c.operands(kLarge);
    const TOverlayOutcome outcome = OverlayOutcome(c.op, smallA, smallB);
    EXPECT_TRUE(outcome.done) << c.what << ": code " << outcome.code;
    EXPECT_EQ(outcome.polygons, c.expected.polygons) << c.what;
    EXPECT_EQ(outcome.rings, c.expected.rings) << c.what;
    EXPECT_NEAR(outcome.area, c.expected.area, 1e-9 * c.expected.area) << c.what;
    EXPECT_LT(CostRatio([&] { OverlayOutcome(c.op, largeA, largeB); }, [&] { OverlayOutcome(c.op, smallA, smallB); }), kMostCrossingRatio)
        << c.what;
  }
}

// The crossing finder files the long edges of a wavy cut across a wide box
// (each crosses a quarter of the box's width and rises by a step of it) in
// a box index and asks it for each edge's neighbours. Packed in slices
// across x, every query met a leaf in every slice, about the square root of
// the edges; packed along the cut, it meets about log n nodes: 8 times the
// edges cost well under 8 times 8^(1/2) the comparisons.
TEST(OverlayGrowth, BoxIndexQueriesAlongAWavyCutAcrossAWideBoxGrowAsNLogN) {
  const auto compared = [](int n) {
    const TSample west = Halves(n, 2, 1).first;
    std::vector<TDoubleRect> boxes;
    for (int i = 0; i + 1 < n; ++i) {
      const TDoublePoint& p = west.points[size_t(i)];
      const TDoublePoint& q = west.points[size_t(i + 1)];
      boxes.push_back(TDoubleRect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
    }
    TBoxIndex index;
    index.Build(boxes);
    std::vector<int32_t> met;
    for (const TDoubleRect& box : boxes) {
      met.clear();
      index.Overlapping(box, met);
    }
    return double(index.Compared());
  };
  EXPECT_LT(compared(16000) / compared(2000), 16);
}

}  // namespace
