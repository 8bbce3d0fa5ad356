// Families of operand pairs where rounding decides: holes that cross each
// other's holes, vertices on or a hair off the other operand's edges and
// vertices, copies turned or moved by a hair or by units in the last place,
// neighbours whose shared vertex is stored a few units apart, holes that
// touch, edges at 45 degrees that run along each other. Every pair runs
// through all three operations both ways round, judged against GEOS
// (GeosFault): the counts of wrong, invalid and failed answers per family
// are printed and must be 0. Seeds are fixed; the sanitizer build runs a
// quarter of the pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/OverlayOperands.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr int PairScale = 4;
#else
constexpr int PairScale = 1;
#endif

struct TPair {
  TSample a;
  TSample b;
  std::string label;
};

using TRandom = std::mt19937;

double Uniform(TRandom& random, double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }

// A counter-clockwise triangle of random corners in the box.
std::vector<TDoublePoint> Triangle(TRandom& random, double low, double high) {
  std::vector<TDoublePoint> t;
  for (int i = 0; i < 3; ++i) t.push_back({Uniform(random, low, high), Uniform(random, low, high)});
  const double twice = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
  if (twice < 0) std::swap(t[1], t[2]);
  return t;
}

// A point inside the triangle, by weights at random.
TDoublePoint Inside(TRandom& random, const std::vector<TDoublePoint>& t) {
  double w[3] = {Uniform(random, 0.1, 1), Uniform(random, 0.1, 1), Uniform(random, 0.1, 1)};
  const double sum = w[0] + w[1] + w[2];
  return {(w[0] * t[0].x + w[1] * t[1].x + w[2] * t[2].x) / sum, (w[0] * t[0].y + w[1] * t[1].y + w[2] * t[2].y) / sum};
}

// A triangle with a hole of three or four corners inside it, the corners
// in the order of their directions from their centre (a quadrilateral hole
// may be concave); the hole is large, so that the holes of two such
// operands cross and may enclose a region outside both.
TSample HoledTriangle(TRandom& random) {
  const std::vector<TDoublePoint> outer = Triangle(random, -1.5, 1.5);
  TSample sample{outer, {3}};
  std::vector<TDoublePoint> hole{Inside(random, outer), Inside(random, outer), Inside(random, outer)};
  if (random() % 2 == 0) hole.push_back(Inside(random, outer));
  TDoublePoint centre{0, 0};
  for (const TDoublePoint& p : hole) centre = {centre.x + p.x / double(hole.size()), centre.y + p.y / double(hole.size())};
  std::sort(hole.begin(), hole.end(), [&](const TDoublePoint& p, const TDoublePoint& q) {
    return std::atan2(p.y - centre.y, p.x - centre.x) < std::atan2(q.y - centre.y, q.x - centre.x);
  });
  sample.points.insert(sample.points.end(), hole.begin(), hole.end());
  sample.sizes.push_back(int32_t(hole.size()));
  return sample;
}

TSample Turned(const TSample& sample, double angle) {
  double cx = 0;
  double cy = 0;
  for (const TDoublePoint& p : sample.points) {
    cx += p.x / double(sample.points.size());
    cy += p.y / double(sample.points.size());
  }
  TSample turned = sample;
  for (TDoublePoint& p : turned.points)
    p = {cx + (p.x - cx) * std::cos(angle) - (p.y - cy) * std::sin(angle),
         cy + (p.x - cx) * std::sin(angle) + (p.y - cy) * std::cos(angle)};
  return turned;
}

// The coordinate moved by units in the last place, up (units > 0) or down.
double Ulps(double value, int units) {
  for (int i = 0; i < std::abs(units); ++i)
    value = std::nextafter(value, units > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
  return value;
}

std::string Text(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

const double Hairs[] = {1e-15, 1e-14, 1e-13, 1e-12, 1e-11};

std::vector<TPair> HolesCrossingHoles(TRandom& random, int pairs) {
  std::vector<TPair> made;
  for (int i = 0; i < pairs; ++i) made.push_back({HoledTriangle(random), HoledTriangle(random), "pair " + std::to_string(i)});
  return made;
}

// B's corners: one exactly on or a hair off a vertex or an edge of A, at
// times a second one too, the others at random.
std::vector<TPair> VerticesOnAndNearEdges(TRandom& random, int pairs) {
  std::vector<TPair> made;
  for (int i = 0; i < pairs; ++i) {
    const std::vector<TDoublePoint> a = Triangle(random, -1, 1);
    std::vector<TDoublePoint> b = Triangle(random, -1.5, 1.5);
    const double hair = i % 6 == 0 ? 0 : Hairs[i % 5];
    std::string label = "pair " + std::to_string(i) + (hair == 0 ? " exactly" : " off by " + Text(hair));
    for (int corner = 0; corner < 1 + i % 2; ++corner) {
      const TDoublePoint& from = a[size_t((i + corner) % 3)];
      const TDoublePoint& to = a[size_t((i + corner + 1) % 3)];
      const bool onVertex = (i / 2) % 2 == 0;
      // A vertex of A itself, or the middle of an edge, which lies on it but
      // for rounding.
      const TDoublePoint on = onVertex ? from : TDoublePoint{(from.x + to.x) * 0.5, (from.y + to.y) * 0.5};
      const double length = std::hypot(to.x - from.x, to.y - from.y);
      b[size_t(corner)] = {on.x - hair * (to.y - from.y) / length, on.y + hair * (to.x - from.x) / length};
      label += onVertex ? ", on a vertex" : ", on an edge";
    }
    made.push_back({{a, {3}}, {b, {3}}, label});
  }
  return made;
}

std::vector<TPair> CopiesTurnedOrMoved(TRandom& random, int pairs) {
  std::vector<TPair> made;
  for (int i = 0; i < pairs; ++i) {
    const TSample a = i % 2 == 0 ? HoledTriangle(random) : TSample{Star(random, 12, 0.3, -0.2, 1, false), {12}};
    const double hair = Hairs[i % 5];
    const int how = (i / 5) % 4;
    const TSample b = how == 0 ? Turned(a, hair) : Shifted(a, how == 2 ? 0 : hair, how == 1 ? 0 : hair);
    const char* moves[] = {"turned by ", "moved along x by ", "moved along y by ", "moved by both "};
    made.push_back({a, b, "pair " + std::to_string(i) + " " + moves[how] + Text(hair)});
  }
  return made;
}

// Triangles on both sides of an edge p-q, B's copy of p stored 0, 1, 2 or
// 8 units in the last place apart in x, y or both.
std::vector<TPair> NeighboursApartByUlps(TRandom& random, int pairs) {
  std::vector<TPair> made;
  const int units[] = {0, 1, 2, 8, -1, -2, -8};
  for (int i = 0; i < pairs; ++i) {
    const TDoublePoint p{Uniform(random, -1, 1), Uniform(random, -1, 1)};
    const TDoublePoint q{Uniform(random, -1, 1), Uniform(random, -1, 1)};
    const double nx = p.y - q.y;
    const double ny = q.x - p.x;
    const double t = Uniform(random, 0.2, 0.8);
    const double away = Uniform(random, 0.2, 1);
    const TDoublePoint left{p.x + t * (q.x - p.x) + away * nx, p.y + t * (q.y - p.y) + away * ny};
    const TDoublePoint right{p.x + t * (q.x - p.x) - away * nx, p.y + t * (q.y - p.y) - away * ny};
    const int u = units[size_t(i % 7)];
    const int axes = (i / 7) % 3;
    const TDoublePoint moved{axes == 1 ? p.x : Ulps(p.x, u), axes == 2 ? p.y : Ulps(p.y, u)};
    made.push_back({{{p, q, left}, {3}}, {{moved, right, q}, {3}},
                    "pair " + std::to_string(i) + ", " + std::to_string(u) + " ulps" +
                        (axes == 0 ? " in both" : axes == 1 ? " in y" : " in x")});
  }
  return made;
}

// Squares with holes that meet at a point, along an edge, or touch the
// outer ring, against triangles at random.
std::vector<TPair> TouchingHoles(TRandom& random, int pairs) {
  const std::vector<TSample> holed = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {7, 5}, {6, 7}, {5, 5}, {4, 7}, {3, 5}, {5, 5}, {5, 3}, {3, 3}},
       {4, 3, 3, 3}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 10}, {7, 7}, {3, 7}, {5, 7}, {6, 5}, {4, 5}}, {4, 3, 3}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {2, 4}, {4, 4}, {4, 2}, {4, 2}, {4, 4}, {6, 4}, {6, 2}}, {4, 4, 4}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {3, 7}, {3, 3}, {7, 0}, {9, 2}, {6, 2}}, {4, 3, 3}},
  };
  std::vector<TPair> made;
  for (int i = 0; i < pairs; ++i) {
    const std::vector<TDoublePoint> b = Triangle(random, -1, 11);
    made.push_back({holed[size_t(i % 4)], {b, {3}}, "square " + std::to_string(i % 4) + ", pair " + std::to_string(i)});
  }
  return made;
}

// Stars of 40 vertices against their copy moved by 1 to 256 units in the
// last place of their largest coordinate.
std::vector<TPair> StarsMovedByUlps(TRandom& random, int pairs) {
  std::vector<TPair> made;
  const int units[] = {1, 2, 4, 16, 64, 256};
  for (int i = 0; i < pairs; ++i) {
    const double cx = Uniform(random, -10, 10);
    const double cy = Uniform(random, -10, 10);
    const TSample a{Star(random, 40, cx, cy, 1, i % 2 == 0), {40}};
    const double ulp = std::numeric_limits<double>::epsilon() * (std::max(std::fabs(cx), std::fabs(cy)) + 1);
    const int u = units[size_t(i % 6)];
    const int axes = (i / 6) % 3;
    made.push_back({a, Shifted(a, axes == 2 ? 0 : u * ulp, axes == 1 ? 0 : u * ulp),
                    "pair " + std::to_string(i) + ", " + std::to_string(u) + " ulps"});
  }
  return made;
}

// Polygons with an edge at +45 degrees, against their copy moved by
// (d, d): the moved edge runs along the original but for rounding.
std::vector<TPair> DiagonalsAlongEachOther(TRandom& random, int pairs) {
  std::vector<TPair> made;
  for (int i = 0; i < pairs; ++i) {
    const TDoublePoint p{Uniform(random, -50, 50), Uniform(random, -50, 50)};
    const double length = Uniform(random, 0.1, 10);
    const TDoublePoint q{p.x + length, p.y + length};
    const TDoublePoint r{p.x + Uniform(random, -10, 10), p.y + Uniform(random, -10, 10)};
    std::vector<TDoublePoint> ring{p, q, r};
    if ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y) < 0) std::swap(ring[1], ring[2]);
    if (i % 3 == 0) ring.insert(ring.begin() + 1, {p.x + length * 0.5, p.y - Uniform(random, 0.1, 5)});
    const double d = i % 2 == 0 ? 1e-6 : 1e-3;
    const TSample a{ring, {int32_t(ring.size())}};
    made.push_back({a, Shifted(a, d, d), "pair " + std::to_string(i) + ", moved by " + Text(d)});
  }
  return made;
}

struct TFamily {
  const char* name;
  std::function<std::vector<TPair>(TRandom&, int)> make;
  int pairs;
};

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

TEST(OverlayFamilies, AgreeWithGeos) {
  const std::vector<TFamily> families = {
      {"holes crossing holes", HolesCrossingHoles, 200},
      {"vertices on and near edges and vertices", VerticesOnAndNearEdges, 200},
      {"copies turned or moved by a hair", CopiesTurnedOrMoved, 100},
      {"neighbours apart by ulps", NeighboursApartByUlps, 140},
      {"touching holes", TouchingHoles, 120},
      {"stars moved by ulps", StarsMovedByUlps, 60},
      {"diagonals along each other", DiagonalsAlongEachOther, 100},
  };
  const TGeosOverlay geos;
  for (const TFamily& family : families) {
    TRandom random(20261215);
    int operations = 0;
    int wrong = 0;
    int invalid = 0;
    int failed = 0;
    int reported = 0;
    for (const TPair& pair : family.make(random, family.pairs / PairScale)) {
      for (const TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
        for (const bool mirrored : {false, true}) {
          const std::string fault = mirrored ? GeosFault(geos, pair.b, pair.a, op) : GeosFault(geos, pair.a, pair.b, op);
          if (fault == "skipped") continue;
          ++operations;
          if (fault.empty()) continue;
          (fault.starts_with("failed") ? failed : fault.starts_with("invalid") ? invalid : wrong) += 1;
          if (++reported <= 5)
            ADD_FAILURE() << family.name << ", " << pair.label << ", " << Name(op) << (mirrored ? " mirrored" : "")
                          << ": " << fault;
        }
      }
    }
    std::cout << family.name << ": " << operations << " operations, " << wrong << " wrong, " << invalid
              << " invalid, " << failed << " failed\n";
    EXPECT_GE(operations, family.pairs / PairScale * 4) << family.name;
  }
}

// Pairs that were answered wrong, each through all three operations both
// ways round.
TEST(OverlayFamilies, HandCasesAgreeWithGeos) {
  const TDoublePoint shared{1.1145057311383373, 0.099915670364868509};
  const TDoublePoint third{-0.092703444107848754, 0.88988995465561449};
  const std::vector<TPair> cases = {
      {{{{0.97273161214772064, 0.065999718040888944}, {0.25828137762453907, 1.0299940914672685},
         {-0.69068108768389946, -0.58930847694354027}, {0.20670512531116891, 0.053060567231421094},
         {0.16017897185429747, 0.11051766158066671}, {-0.088389461200771097, 0.20811274186687276}},
        {3, 3}},
       {{{1.304084850549899, 0.44203840417560825}, {-0.12637433509643381, 1.6213646442501715},
         {-0.36155763388714413, -1.1057636511046187}, {0.51375752371781813, 0.38611623297748643},
         {-0.23630936652480128, 0.088564479972456145}, {0.14803726992229499, 0.14577573571827745},
         {0.20104994230408266, -0.13673169490854292}},
        {3, 4}},
       "holes enclosing an island"},
      {{{shared, {1.1341114407231061, 0.38966106812948803}, {-0.09270344410784874, 0.88988995465561449}}, {3}},
       {{shared, {0.69392293518442272, 0.79357694339465368}, third}, {3}},
       "third vertices one ulp apart"},
      {{{shared, {1.1341114407231061, 0.38966106812948803}, third}, {3}},
       {{shared, {0.69392293518442272, 0.79357694339465368}, {third.x, Ulps(third.y, 8)}}, {3}},
       "third vertices eight ulps apart in y"},
      {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {7, 5}, {6, 7}, {5, 5}, {4, 7}, {3, 5}, {5, 5}, {5, 3}, {3, 3}},
        {4, 3, 3, 3}},
       {{{4.293330749054876, -1}, {12, 0.81752198784374608}, {3.9927200804201313, 11}}, {3}},
       "three holes meeting at a point"},
      {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 10}, {7, 7}, {3, 7}, {5, 7}, {6, 5}, {4, 5}}, {4, 3, 3}},
       {{{7.3994055026636616, 3.8391255328366953},
         {5.7852312699345001, 5.4294229212786265},
         {6.4453863902380402, -0.012091645768018022}},
        {3}},
       "holes touching the outer ring and each other"},
      {{{{10.912181837618306, 56.458621324277885}, {10.369992710011957, 56.190007229224733},
         {9.6499849788892789, 55.469999498102055}},
        {3}},
       {{{9.9229063656091174, 54.98410415304803}, {10.370992710011956, 56.191007229224731},
         {9.6509849788892783, 55.470999498102053}},
        {3}},
       "an edge at 45 degrees moved by 1e-3 along itself"},
      {{{{22.037589999999966, 12.95545999999996}, {32.400071594888345, 11.080626452941488},
         {31.850715687025513, 10.531270545078826}},
        {3}},
       {{{22.037590999999967, 12.955460999999959}, {32.400072594888343, 11.080627452941487},
         {31.850716687025514, 10.531271545078825}, {31.352862895524883, 9.8102419160086942}},
        {4}},
       "a part and its copy moved by 1e-6 with a vertex added"},
  };
  const TGeosOverlay geos;
  for (const TPair& c : cases) {
    for (const TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      EXPECT_EQ(GeosFault(geos, c.a, c.b, op), "") << c.label << ", " << Name(op);
      EXPECT_EQ(GeosFault(geos, c.b, c.a, op), "") << c.label << ", " << Name(op) << " mirrored";
    }
  }
  // The difference of the square with holes that cut its interior in two
  // is two polygons.
  const TPair& cut = cases[4];
  TCrossPolyPolygonM engine;
  engine.SetA(cut.a.points.data(), cut.a.sizes.data(), cut.a.RingCount());
  engine.SetB(cut.b.points.data(), cut.b.sizes.data(), cut.b.RingCount());
  int32_t code = 0;
  ASSERT_TRUE(engine.Difference(code));
  EXPECT_EQ(engine.Results().Count(), 2);
}

}  // namespace
