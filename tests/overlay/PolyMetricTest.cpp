/*
 * Tests TAttrMetric, a poly-polygon kept as one flat vertex array plus per-ring sizes, with rings,
 * ring positions and global vertex numbers counted from 1. Load and Rings turn shapes into loaded
 * polygons and back into nested point lists, so whole results can be compared at once.
 * ExpectPlacesRecounted rebuilds every ring start from the ring sizes and checks the lookups
 * against it after each change. The tests cover loading and refusal, lookup, closing and opening,
 * duplicate removal, insertion and deletion, batch versus one-by-one point insertion, and copying,
 * comparison, export and the owner lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "overlay/PolyMetric.h"

namespace {

// Points are listed ring after ring; sizes gives each ring's count, so a loadable shape's sizes
// add up to at most points.size().
struct Shape {
  std::vector<TDoublePoint> points;
  std::vector<int32_t> sizes;
};

// ASSERT_TRUE in a void helper returns only from the helper, so callers keep running after a
// failed load; the following comparisons then report the mismatch.
void Load(TAttrMetric& poly, const Shape& shape) {
  ASSERT_TRUE(poly.LoadPoints(shape.points.data(), shape.sizes.data(), int32_t(shape.sizes.size())));
}

// The rings of a poly-polygon as lists of points, for comparing whole shapes.
std::vector<std::vector<std::pair<double, double>>> Rings(const TAttrMetric& poly) {
  std::vector<std::vector<std::pair<double, double>>> rings;
  // g walks the flat array in step with the ring loops, so ring k's positions 1..RingSize(k) must
  // land on consecutive 0-based indices.
  int32_t g = 0;
  for (int32_t k = 1; k <= poly.RingCount(); ++k) {
    rings.emplace_back();
    for (int32_t p = 1; p <= poly.RingSize(k); ++p, ++g) rings.back().emplace_back(poly.Vertices()[g].x, poly.Vertices()[g].y);
  }
  // The ring sizes must add up to the vertex count; a ring-size bookkeeping error shows here even
  // when the lists look right.
  EXPECT_EQ(g, poly.VertexCount());
  return rings;
}

using R = std::vector<std::vector<std::pair<double, double>>>;

TEST(AttrMetric, LoadsPointsAndRefusesImpossibleRingSizes) {
  TAttrMetric poly;
  // Sizes {3, 2} split the five points into (0,0),(1,0),(1,1) and (5,5),(6,5).
  Load(poly, {{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}}, {3, 2}});
  EXPECT_EQ(poly.VertexCount(), 5);
  EXPECT_EQ(poly.RingSize(2), 2);
  // A ring number past RingCount answers size 0, not a failure.
  EXPECT_EQ(poly.RingSize(3), 0);
  const TDoublePoint points[] = {{9, 9}, {8, 8}, {7, 7}, {6, 6}, {5, 5}};
  struct Case {
    std::vector<int32_t> sizes;
  };
  // Refused cases: all rings empty, a negative size, a lone negative size, and two INT32_MAX sizes
  // whose sum overflows int32.
  for (const Case& c : {Case{{0, 0}}, Case{{5, -2}}, Case{{-1}}, Case{{INT32_MAX, INT32_MAX}}}) {
    EXPECT_FALSE(poly.LoadPoints(points, c.sizes.data(), int32_t(c.sizes.size())));
    // A refused load keeps the previous shape whole.
    EXPECT_EQ(Rings(poly), (R{{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 5}}}));
  }
  const int32_t one[] = {1};
  EXPECT_FALSE(poly.LoadPoints(nullptr, one, 1));
  EXPECT_FALSE(poly.LoadPoints(points, one, 0));
  // A zero ring size is loaded as it is.
  const int32_t withEmpty[] = {2, 0, 1};
  // Sizes {2, 0, 1} use only the first three of the five points.
  ASSERT_TRUE(poly.LoadPoints(points, withEmpty, 3));
  EXPECT_EQ(Rings(poly), (R{{{9, 9}, {8, 8}}, {}, {{7, 7}}}));
  // Points loaded without attributes get link 0.
  EXPECT_EQ(poly.Vertices()[0].link, 0);
  // Vertices load whole, attributes included.
  const TAttrVertex vertices[] = {{1, 2, 3, 1, 1}, {4, 5, 6, 0, 1}};
  const int32_t two[] = {2};
  // withEmpty + 1 is a single ring of size 0, which gives no vertices and is refused.
  EXPECT_FALSE(poly.LoadVertices(vertices, withEmpty + 1, 1));
  ASSERT_TRUE(poly.LoadVertices(vertices, two, 1));
  EXPECT_EQ(Rings(poly), (R{{{1, 2}, {4, 5}}}));
  EXPECT_EQ(poly.Vertices()[1].link, 6);
  EXPECT_EQ(poly.Vertices()[0].inside, 1);
}

TEST(AttrMetric, LocatesVerticesAndComputesGlobalIndices) {
  TAttrMetric poly;
  Load(poly, {{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}}, {3, 2}});
  int32_t ring = -1, position = -1, g = -1;
  // Global vertex 4 is the first vertex of ring 2, because ring 1 holds vertices 1 to 3.
  EXPECT_TRUE(poly.LocateVertex(4, ring, position));
  EXPECT_EQ(ring, 2);
  EXPECT_EQ(position, 1);
  EXPECT_FALSE(poly.LocateVertex(6, ring, position));
  // A failed lookup resets ring to 0.
  EXPECT_EQ(ring, 0);
  EXPECT_TRUE(poly.GlobalIndex(2, 2, g));
  // Ring 2 starts after 3 vertices, so its position 2 is global vertex 3 + 2 = 5.
  EXPECT_EQ(g, 5);
  EXPECT_TRUE(poly.GlobalIndex(2, 0, g));
  // Position 0 answers the number of vertices before the ring, which is also the ring's 0-based
  // start in Vertices().
  EXPECT_EQ(g, 3);
  EXPECT_FALSE(poly.GlobalIndex(3, 1, g));
  EXPECT_EQ(g, 0);
  EXPECT_EQ(poly.RingVertices(2), poly.Vertices() + 3);
  EXPECT_EQ(poly.RingVertices(0), nullptr);
  TAttrVertex v{};
  EXPECT_TRUE(poly.GetRingVertex(2, 2, v));
  EXPECT_EQ(v.x, 6);
  // GetVertex counts from 1, so 0 is refused.
  EXPECT_FALSE(poly.GetVertex(0, v));
}

TEST(AttrMetric, ClosesAndOpensRings) {
  TAttrMetric poly;
  // Ring 1 open, ring 2 closed, ring 3 a single vertex.
  Load(poly, {{{0, 0}, {4, 0}, {4, 4}, {5, 5}, {6, 5}, {6, 6}, {5, 5}, {9, 9}}, {3, 4, 1}});
  // A mark on ring 1's first vertex, to see whether the closing copy carries attributes.
  poly.Vertices()[0].link = 7;
  EXPECT_TRUE(poly.CloseRings());
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {{5, 5}, {6, 5}, {6, 6}, {5, 5}}, {{9, 9}}}));
  EXPECT_EQ(poly.Vertices()[3].link, 7);  // the copy carries the first vertex's attributes
  EXPECT_TRUE(poly.OpenRings());
  // Ring 3's single vertex is both its first and its last, so opening drops it and the ring goes
  // with it; CloseRing(3) then finds no ring 3.
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {4, 0}, {4, 4}}, {{5, 5}, {6, 5}, {6, 6}}}));
  EXPECT_FALSE(poly.CloseRing(3));
  TAttrMetric empty;
  EXPECT_FALSE(empty.CloseRings());
  EXPECT_FALSE(empty.OpenRings());
}

TEST(AttrMetric, EmptyRingsAreLeftAloneByCloseOpenAndDuplicateRemoval) {
  TAttrMetric poly;
  // Ring 1 already closed, ring 2 empty, ring 3 open with a repeated first vertex.
  Load(poly, {{{0, 0}, {4, 0}, {4, 4}, {0, 0}, {5, 5}, {5, 5}, {6, 5}}, {4, 0, 3}});
  EXPECT_FALSE(poly.CloseRing(2));
  EXPECT_FALSE(poly.RemoveRingDuplicates(2, 0));
  EXPECT_TRUE(poly.CloseRings());
  // Ring 3 is closed because its first (5,5) differs from its last (6,5); the repeated (5,5) does
  // not count.
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {}, {{5, 5}, {5, 5}, {6, 5}, {5, 5}}}));
  EXPECT_TRUE(poly.RemoveDuplicates(0));
  // Only neighbouring vertices are compared, with no wrap from last to first, so the closing (5,5)
  // is kept.
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {}, {{5, 5}, {6, 5}, {5, 5}}}));
  EXPECT_TRUE(poly.OpenRings());
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {4, 0}, {4, 4}}, {}, {{5, 5}, {6, 5}}}));
}

TEST(AttrMetric, RemovesRepeatedVerticesWithinEachRingOnly) {
  TAttrMetric poly;
  Load(poly, {{{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {7, 7}, {8, 8}, {9, 9}, {7, 7}}, {5, 1, 4}});
  EXPECT_TRUE(poly.RemoveDuplicates(0));
  // Ring 1 A, A, B, B, C becomes A, B, C; the (3, 3) of ring 2 is not compared
  // with ring 1; the closing vertex of ring 3 stays.
  EXPECT_EQ(Rings(poly), (R{{{1, 1}, {2, 2}, {3, 3}}, {{3, 3}}, {{7, 7}, {8, 8}, {9, 9}, {7, 7}}}));
  EXPECT_FALSE(poly.RemoveRingDuplicates(2, 0));  // a single vertex
  EXPECT_FALSE(poly.RemoveRingDuplicates(4, 0));
  // A negative tolerance is refused.
  EXPECT_FALSE(poly.RemoveRingDuplicates(1, -1));
  TAttrMetric one;
  Load(one, {{{1, 1}}, {1}});
  EXPECT_FALSE(one.RemoveDuplicates(0));
}

TEST(AttrMetric, InsertsAndDeletesVerticesAndRings) {
  TAttrMetric poly;
  Load(poly, {{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}}, {3, 2}});
  // Position 6 is one past the 5 vertices, which appends to the last ring.
  EXPECT_TRUE(poly.InsertVertex(6, TAttrVertex{7, 7, 0, 0, 0}));  // appends to the last ring
  EXPECT_TRUE(poly.InsertVertex(4, TAttrVertex{4, 4, 0, 0, 0}));  // first vertex of ring 2
  EXPECT_TRUE(poly.InsertVertexAfter(3, TAttrVertex{2, 2, 0, 0, 0}));  // last vertex of ring 1
  // Only 8 vertices now, so 9 is the highest insert position and 10 is refused.
  EXPECT_FALSE(poly.InsertVertex(10, TAttrVertex{}));
  // InsertVertexAfter needs an existing vertex; 9 is past the 8.
  EXPECT_FALSE(poly.InsertVertexAfter(9, TAttrVertex{}));
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {1, 0}, {1, 1}, {2, 2}}, {{4, 4}, {5, 5}, {6, 5}, {7, 7}}}));
  EXPECT_TRUE(poly.DeleteVertex(1));
  EXPECT_FALSE(poly.DeleteVertex(8));
  EXPECT_TRUE(poly.DeleteRing(1));
  EXPECT_EQ(Rings(poly), (R{{{4, 4}, {5, 5}, {6, 5}, {7, 7}}}));
  // A count of 0 with no points adds an empty ring; a negative count is refused.
  EXPECT_TRUE(poly.AddRing(nullptr, 0));
  EXPECT_FALSE(poly.AddRing(nullptr, -1));
  EXPECT_FALSE(poly.DeleteRing(2));  // an empty ring
  // AppendVertex fills the empty last ring.
  EXPECT_TRUE(poly.AppendVertex(TAttrVertex{3, 3, 0, 0, 0}));
  EXPECT_EQ(Rings(poly), (R{{{4, 4}, {5, 5}, {6, 5}, {7, 7}}, {{3, 3}}}));
  EXPECT_TRUE(poly.DeleteVertex(5));  // the only vertex of ring 2 takes the ring with it
  EXPECT_EQ(poly.RingCount(), 1);
  const TAttrVertex ring[] = {{8, 8, 0, 0, 0}, {9, 9, 0, 0, 0}};
  EXPECT_TRUE(poly.AddRing(ring, 2));
  EXPECT_EQ(poly.RingSize(2), 2);

  TAttrMetric empty;
  // Inserting into an empty poly-polygon starts a first ring.
  EXPECT_TRUE(empty.InsertVertex(1, TAttrVertex{1, 2, 0, 0, 0}));
  EXPECT_EQ(Rings(empty), (R{{{1, 2}}}));
}

// Inserting a list of points at once puts each where inserting them one after
// the other would: points at one position before its vertex in reverse list
// order, the position after the last vertex in the last ring, an empty ring
// passed over, positions outside the vertices dropped.
TEST(AttrMetric, InsertsPointsAtOnceAsOneAfterTheOther) {
  const Shape shape{{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}}, {3, 0, 2}};
  // Every list falls or stays level; InsertPoints refuses rising positions (see the
  // rising-positions test), and each one-by-one insertion then leaves the positions still to come
  // valid.
  const std::vector<std::vector<int32_t>> cases = {
      {6, 6, 4, 4, 4, 1}, {7, 6, 0}, {3, 2, 1}, {4}, {9, 8}, {-1, -2}, {}};
  for (const auto& positions : cases) {
    TAttrMetric batch;
    TAttrMetric single;
    Load(batch, shape);
    Load(single, shape);
    TDoubleDoubleCont points;
    TIntCont at;
    for (size_t i = 0; i < positions.size(); ++i) {
      // A different point for each entry, so a wrong order shows in the comparison.
      const TDoublePoint p{10.0 + double(i), -double(i)};
      points.Add(p);
      at.Add(positions[i]);
      // Refused positions do nothing here, which is what the batch must also do.
      single.InsertVertex(positions[i], TAttrVertex{p.x, p.y, 0, 0, 0});
    }
    // The batch succeeds even for an empty list or one whose positions are all dropped.
    EXPECT_TRUE(batch.InsertPoints(points, at));
    EXPECT_EQ(Rings(batch), Rings(single)) << ::testing::PrintToString(positions);
    ASSERT_EQ(batch.RingCount(), single.RingCount());
    for (int32_t k = 1; k <= single.RingCount(); ++k) EXPECT_EQ(batch.RingSize(k), single.RingSize(k));
  }
}

// Every ring's start and every vertex's place, recounted from the ring
// sizes, against what the poly-polygon answers.
void ExpectPlacesRecounted(const TAttrMetric& poly, const std::string& after) {
  SCOPED_TRACE("after " + after);
  int32_t start = 0;
  for (int32_t k = 1; k <= poly.RingCount(); ++k) {
    int32_t g = -1;
    // Ring k's position 0 must equal the running count of earlier ring sizes, empty rings
    // included.
    ASSERT_TRUE(poly.GlobalIndex(k, 0, g));
    ASSERT_EQ(g, start) << "ring " << k;
    ASSERT_EQ(poly.RingVertices(k), poly.Vertices() + start) << "ring " << k;
    for (int32_t p = 1; p <= poly.RingSize(k); ++p) {
      int32_t ring = 0, position = 0;
      ASSERT_TRUE(poly.LocateVertex(start + p, ring, position));
      ASSERT_EQ(std::pair(ring, position), std::pair(k, p)) << "vertex " << start + p;
    }
    start += poly.RingSize(k);
  }
  ASSERT_EQ(start, poly.VertexCount());
  int32_t ring = 0, position = 0;
  // Lookups one past the last vertex and the last ring must fail.
  EXPECT_FALSE(poly.LocateVertex(poly.VertexCount() + 1, ring, position));
  int32_t g = 0;
  EXPECT_FALSE(poly.GlobalIndex(poly.RingCount() + 1, 0, g));
}

// The kept ring starts follow every change of the rings, empty rings
// included, through a sequence of changes.
TEST(AttrMetric, KeepsRingStartsThroughEveryChange) {
  const TAttrVertex a{0, 0, 0, 0, 0}, b{1, 0, 0, 0, 0}, c{1, 1, 0, 0, 0};
  const TAttrVertex ring[] = {a, b, c, a};
  TAttrMetric other;
  Load(other, {{{3, 3}, {4, 3}, {4, 4}, {9, 9}}, {3, 0, 1}});
  struct Step {
    const char* name;
    std::function<void(TAttrMetric&)> apply;
  };
  // The steps run in order on one poly-polygon, each on the shape the earlier ones left, so their
  // position arguments depend on that history; return values are ignored and only the recount is
  // checked.
  const std::vector<Step> steps = {
      {"AppendVertex to no ring", [&](TAttrMetric& p) { p.AppendVertex(a); }},
      {"AddRing", [&](TAttrMetric& p) { p.AddRing(ring, 3); }},
      {"AddRing empty", [&](TAttrMetric& p) { p.AddRing(nullptr, 0); }},
      {"AddRing closed", [&](TAttrMetric& p) { p.AddRing(ring, 4); }},
      {"AppendVertex", [&](TAttrMetric& p) { p.AppendVertex(b); }},
      {"InsertVertex at a ring's start", [&](TAttrMetric& p) { p.InsertVertex(2, c); }},
      {"InsertVertex at the end", [&](TAttrMetric& p) { p.InsertVertex(p.VertexCount() + 1, c); }},
      {"InsertVertexAfter", [&](TAttrMetric& p) { p.InsertVertexAfter(1, b); }},
      {"CloseRing", [&](TAttrMetric& p) { p.CloseRing(2); }},
      {"CloseRings", [&](TAttrMetric& p) { p.CloseRings(); }},
      {"RemoveRingDuplicates", [&](TAttrMetric& p) { p.RemoveRingDuplicates(1, 0); }},
      {"AddRing repeated", [&](TAttrMetric& p) {
         const TAttrVertex repeated[] = {b, b, c, c, a};
         p.AddRing(repeated, 5);
       }},
      {"RemoveDuplicates", [&](TAttrMetric& p) { p.RemoveDuplicates(0); }},
      {"OpenRings", [&](TAttrMetric& p) { p.OpenRings(); }},
      {"DeleteVertex of a ring of one", [&](TAttrMetric& p) { p.DeleteVertex(1); }},
      {"DeleteVertex", [&](TAttrMetric& p) { p.DeleteVertex(p.VertexCount()); }},
      {"InsertPoints", [&](TAttrMetric& p) {
         TDoubleDoubleCont points;
         TIntCont at;
         // VertexCount + 1, 3, 3, 1 do not rise, as InsertPoints requires.
         for (int32_t position : {p.VertexCount() + 1, 3, 3, 1}) {
           points.Add({7, 7});
           at.Add(position);
         }
         p.InsertPoints(points, at);
       }},
      {"DeleteRing", [&](TAttrMetric& p) { p.DeleteRing(1); }},
      {"DeleteRings", [&](TAttrMetric& p) {
         // The list holds a repeated ring and a number past the ring count.
         const int32_t rings[] = {3, 1, 3, 99};
         p.DeleteRings(rings);
       }},
      {"Assign", [&](TAttrMetric& p) { p.Assign(other); }},
      {"CloseRings after Assign", [&](TAttrMetric& p) { p.CloseRings(); }},
      {"Clear", [&](TAttrMetric& p) { p.Clear(); }},
      {"LoadPoints", [&](TAttrMetric& p) {
         const TDoublePoint points[] = {{0, 0}, {1, 1}, {2, 0}};
         // Empty first and last rings, so the next step appends after an empty last ring.
         const int32_t sizes[] = {0, 3, 0};
         p.LoadPoints(points, sizes, 3);
       }},
      {"AppendVertex after an empty last ring", [&](TAttrMetric& p) { p.AppendVertex(c); }},
  };
  TAttrMetric poly;
  for (const Step& step : steps) {
    step.apply(poly);
    ExpectPlacesRecounted(poly, step.name);
  }
}

// Closing, opening and deduplicating all rings at once answer what the
// same change ring by ring, from the last ring to the first, answers.
TEST(AttrMetric, ChangesAllRingsAsRingByRing) {
  // Ring 1 is closed with a repeated start, ring 2 is empty, ring 3 is open with a repeat, ring 4
  // is one vertex and ring 5 is closed.
  const Shape shape{{{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 0}, {5, 5}, {5, 5}, {6, 5}, {9, 9}, {1, 1}, {2, 2}, {1, 1}},
                    {5, 0, 3, 1, 3}};
  struct Change {
    const char* name;
    std::function<void(TAttrMetric&)> all;
    std::function<void(TAttrMetric&, int32_t)> ring;
  };
  const std::vector<Change> changes = {
      {"close", [](TAttrMetric& p) { p.CloseRings(); }, [](TAttrMetric& p, int32_t k) { p.CloseRing(k); }},
      {"open", [](TAttrMetric& p) { p.OpenRings(); },
       [](TAttrMetric& p, int32_t k) {
         const TAttrVertex* v = p.RingVertices(k);
         const int32_t n = p.RingSize(k);
         int32_t last = 0;
         // GlobalIndex(k, n) is the global number of the ring's last vertex, which DeleteVertex
         // takes; a one-vertex ring loses that vertex and the ring.
         if (n > 0 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y && p.GlobalIndex(k, n, last)) p.DeleteVertex(last);
       }},
      {"deduplicate", [](TAttrMetric& p) { p.RemoveDuplicates(0); },
       [](TAttrMetric& p, int32_t k) { p.RemoveRingDuplicates(k, 0); }},
      {"deduplicate within 1.5", [](TAttrMetric& p) { p.RemoveDuplicates(1.5); },
       [](TAttrMetric& p, int32_t k) { p.RemoveRingDuplicates(k, 1.5); }},
  };
  for (const Change& change : changes) {
    TAttrMetric all;
    TAttrMetric byRing;
    Load(all, shape);
    Load(byRing, shape);
    // The mark sits on the repeated (0,0), so the link comparison shows which of two equal
    // neighbours each way keeps.
    all.Vertices()[1].link = 5;
    byRing.Vertices()[1].link = 5;
    change.all(all);
    // Going from the last ring down means a removed ring never renumbers a ring still to be
    // visited.
    for (int32_t k = byRing.RingCount(); k >= 1; --k) change.ring(byRing, k);
    EXPECT_EQ(Rings(all), Rings(byRing)) << change.name;
    ASSERT_EQ(all.VertexCount(), byRing.VertexCount()) << change.name;
    for (int32_t g = 0; g < all.VertexCount(); ++g) EXPECT_EQ(all.Vertices()[g].link, byRing.Vertices()[g].link) << change.name;
    ExpectPlacesRecounted(all, change.name);
  }
}

TEST(AttrMetric, InsertingPointsWhosePositionsRiseChangesNothing) {
  const Shape shape{{{0, 0}, {1, 0}, {1, 1}}, {3}};
  TAttrMetric poly;
  Load(poly, shape);
  TDoubleDoubleCont points;
  TIntCont at;
  for (int32_t position : {2, 3}) {
    points.Add({9, 9});
    at.Add(position);
  }
  // Rising positions are refused before any point is inserted.
  EXPECT_FALSE(poly.InsertPoints(points, at));
  EXPECT_EQ(Rings(poly), (R{{{0, 0}, {1, 0}, {1, 1}}}));
}

TEST(AttrMetric, CopiesComparesAndExports) {
  TAttrMetric a;
  TAttrMetric b;
  // Two empty poly-polygons compare equal; a null one never does.
  EXPECT_TRUE(SameAttrMetric(&a, &b));
  EXPECT_FALSE(SameAttrMetric(&a, nullptr));
  Load(a, {{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}}, {3, 2}});
  // Assigning from an empty poly-polygon is refused.
  EXPECT_FALSE(b.Assign(TAttrMetric()));
  ASSERT_TRUE(b.Assign(a));
  b.Vertices()[2].inside = 1;
  EXPECT_TRUE(SameAttrMetric(&a, &b));  // attributes are not compared
  b.Vertices()[2].y = 1.5;
  EXPECT_FALSE(SameAttrMetric(&a, &b));
  Load(b, {{{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}}, {2, 3}});
  // The same points split into different rings do not compare equal.
  EXPECT_FALSE(SameAttrMetric(&a, &b));

  TPolyMetric plain;
  EXPECT_FALSE(TAttrMetric().ExportPolyMetric(plain));
  ASSERT_TRUE(a.ExportPolyMetric(plain));
  ASSERT_EQ(plain.PointCount(), 5);
  ASSERT_EQ(plain.RingCount(), 2);
  EXPECT_EQ(plain.Points()[3].x, 5);
  // RingSizes() is a 0-based array, unlike the 1-based ring numbers of TAttrMetric.
  EXPECT_EQ(plain.RingSizes()[0], 3);

  cArrAttrMetric list;
  // The copy is refused, yet an empty item is still added, as the count of 2 shows.
  EXPECT_FALSE(list.AddCopy(TAttrMetric()));
  EXPECT_TRUE(list.AddCopy(a));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1)->VertexCount(), 0);
  EXPECT_EQ(list.GetItem(2)->VertexCount(), 5);
  // GetItem counts from 1 and answers null past the count.
  EXPECT_EQ(list.GetItem(3), nullptr);
  cArrPolyMetric polys;
  polys.AddNew(3);
  EXPECT_EQ(polys.Count(), 3);
  polys.Clear();
  EXPECT_EQ(polys.GetItem(1), nullptr);
}

}  // namespace

namespace {

TEST(OwnerList, DeletesAnItemAndMovesTheLaterOnesDown) {
  cArrAttrMetric list;
  for (double x : {1.0, 2.0, 3.0}) {
    TAttrMetric poly;
    // Each ring starts at a different x, so the survivors can be told apart after the delete.
    Load(poly, {{{x, 0}, {x, 1}, {x + 1, 1}}, {3}});
    list.AddCopy(poly);
  }
  // Indices 0 and 4 are both outside 1..3.
  list.Delete(0);
  list.Delete(4);
  ASSERT_EQ(list.Count(), 3) << "indices outside 1..count delete nothing";
  list.Delete(2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1)->Vertices()[0].x, 1);
  // Deleting item 2 moves item 3 down to index 2.
  EXPECT_EQ(list.GetItem(2)->Vertices()[0].x, 3);
}

}  // namespace
