// An operand whose hole lies outside its outer ring bounds no area there:
// every operation answers OverlayNodingFailed (19) and no result, whichever
// operand holds it and whatever path the operation takes (edges crossing,
// operands apart, one inside the other, operands equal). A hole inside,
// touching its outer ring from inside, or lying on it, is an operand like
// any other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/OverlayOutcome.h"
#include "tests/overlay/OverlayOperands.h"
#include "tests/overlay/Samples.h"

namespace {

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

TSample WithHole(const TSample& outer, const TSample& hole) {
  TSample holed = outer;
  holed.points.insert(holed.points.end(), hole.points.begin(), hole.points.end());
  holed.sizes.push_back(hole.sizes[0]);
  return holed;
}

TEST(OverlayHoleOutside, EveryOperationOnEveryPathAnswersCode19) {
  // A square with its "hole" beside it, 20 units away.
  const TSample astray = WithHole(Rect(0, 0, 10, 10), Rect(30, 0, 34, 4));
  struct TPath {
    const char* what;
    TSample other;
  };
  const TPath paths[] = {
      {"edges crossing", Rect(5, 5, 15, 15)},
      {"edges crossing the hole", Rect(32, -2, 40, 2)},
      {"apart", Rect(50, 50, 60, 60)},
      {"inside the outer ring", Rect(2, 2, 4, 4)},
      {"around both", Rect(-10, -10, 50, 50)},
      {"equal", astray},
  };
  for (const TPath& path : paths) {
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      for (bool inA : {true, false}) {
        const TOverlayOutcome outcome = inA ? OverlayOutcome(op, astray, path.other) : OverlayOutcome(op, path.other, astray);
        EXPECT_FALSE(outcome.done) << path.what << ", " << Name(op) << (inA ? ", in A" : ", in B");
        EXPECT_EQ(outcome.code, OverlayNodingFailed) << path.what << ", " << Name(op) << (inA ? ", in A" : ", in B");
        EXPECT_EQ(outcome.polygons, 0) << path.what << ", " << Name(op) << (inA ? ", in A" : ", in B");
      }
    }
  }
}

// A hole inside its outer ring, one touching it from inside at a vertex,
// and one lying wholly on it answer results; their areas worked out by
// hand for the square (0, 0)-(10, 10) against B = (5, -5)-(15, 5).
TEST(OverlayHoleOutside, HolesHeldByTheirOuterRingAnswer) {
  const TSample b = Rect(5, -5, 15, 5);
  struct THeld {
    const char* what;
    TSample a;
    double areas[3];  // union, intersection, difference
  };
  const THeld held[] = {
      {"inside", WithHole(Rect(0, 0, 10, 10), Rect(6, 6, 8, 8)), {171, 25, 71}},
      {"touching the outer ring at its corner", WithHole(Rect(0, 0, 10, 10), {{{0, 10}, {2, 8}, {4, 8}}, {3}}),
       {175 - 2, 25, 75 - 2}},
      // no area left of A: the union is B
      {"lying on the outer ring", WithHole(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)), {100, 0, 0}},
  };
  for (const THeld& h : held) {
    int i = 0;
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      const TOverlayOutcome outcome = OverlayOutcome(op, h.a, b);
      EXPECT_TRUE(outcome.done) << h.what << ", " << Name(op) << ": code " << outcome.code;
      EXPECT_NEAR(outcome.area, h.areas[i++], 1e-9) << h.what << ", " << Name(op);
    }
  }
}

// A hole whose first vertex is not a number is filed without a box of its
// own; placing the rings still reads only the boxes it has filed.
TEST(OverlayHoleOutsideDeathTest, SplittingRingsWithANaNFirstVertexReadsOnlyFiledBoxes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TCrossPolyPolygonM engine;
        TAttrMetric poly;
        const TSample sample = WithHole(Rect(0, 0, 10, 10), {{{NAN, 2}, {4, 2}, {4, 4}}, {3}});
        poly.LoadPoints(sample.points.data(), sample.sizes.data(), sample.RingCount());
        cArrAttrMetric list;
        engine.SplitOuterRings(poly, list);
        std::exit(list.Count() >= 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
