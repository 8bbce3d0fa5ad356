// The overlay where edges and rings come within rounding of each other:
// vertices a few units in the last place from an edge, needles and
// out-and-back spikes, holes of one operand 1 ulp apart, pencils of thin
// wedges, a dissolve of cells whose shared vertices differ in the last bits.
// Every operation answers, with GEOS's area and a result GEOS calls valid.
// Each runs in a child process under a CPU limit, so that an operation
// that never returns fails its test rather than the run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "overlay/NodedOverlay.h"
#include "overlay/OverlayEngine.h"
#include "tests/overlay/JudgeInChild.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

namespace {

// What rounding may change of an area: both operands' perimeters moved by a
// unit in the last place of their largest coordinate, once by GEOS and once
// by the engine.
double RoundingAllowance(const TSample& a, const TSample& b) {
  double perimeter = 0;
  double largest = 0;
  for (const TSample* sample : {&a, &b}) {
    size_t start = 0;
    for (int32_t size : sample->sizes) {
      for (int32_t i = 0; i < size; ++i) {
        const TDoublePoint& p = sample->points[start + size_t(i)];
        const TDoublePoint& q = sample->points[start + size_t((i + 1) % size)];
        perimeter += std::hypot(q.x - p.x, q.y - p.y);
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
      }
      start += size_t(size);
    }
  }
  return 2 * perimeter * (std::nextafter(largest, INFINITY) - largest);
}

// GeosFault with the rounding allowance of the operands.
std::string Fault(const TGeosOverlay& geos, const TSample& a, const TSample& b, TOp op) {
  return GeosFault(geos, a, b, op, RoundingAllowance(a, b));
}

const char* Name(TOp op) { return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference"; }

// GeosFault of each operation, in one child; empty when all are right.
std::string FaultsInChild(const TSample& a, const TSample& b) {
  return InChild([&] {
    const TGeosOverlay geos;
    std::string faults;
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      const std::string fault = Fault(geos, a, b, op);
      if (!fault.empty() && fault != "skipped") faults += std::string(Name(op)) + ": " + fault + "; ";
    }
    return faults;
  });
}

TSample Ring(std::vector<TDoublePoint> points) {
  const int32_t n = int32_t(points.size());
  return TSample{std::move(points), {n}};
}

// The value moved by steps units in the last place (down for negative steps).
double Ulps(double value, int steps) {
  for (int i = 0; i < std::abs(steps); ++i) value = std::nextafter(value, steps > 0 ? INFINITY : -INFINITY);
  return value;
}

struct THandCase {
  const char* name;
  TSample a;
  TSample b;
};

// Operands whose edges run within rounding of each other. The triangle pairs
// have a vertex of B 2 ulps from an edge of A; the noding used to cut the
// pieces near it again and again without end.
std::vector<THandCase> HandCases() {
  return {
      {"triangles near 5e6",
       Ring({{4999999.9993255138, 3499999.9993093805},
             {5000000.0011447463, 3500000.0001402777},
             {5000000.0001756558, 3500000.0005771569}}),
       Ring({{5000000.0005532186, 3499999.999870107},
             {5000000.0004673526, 3500000.0008494128},
             {4999999.9997795774, 3500000.0005352856}})},
      {"triangles near the origin",
       Ring({{-0.60497239599130992, 0.29047171518761317},
             {1.244634413946387, -0.47041897908594399},
             {0.29291575275877024, -0.94394996006527787}}),
       Ring({{0.30931574929723699, -0.085647867578260067},
             {0.26320356670198219, -1.0419867608178581},
             {-0.41998288106260934, -0.76093772500932555}})},
      {"needle through a triangle", Ring({{0, 0}, {1, 0}, {0, 1}}),
       Ring({{-0.79264474749051728, -0.74114561724769534},
             {2.6869926659345835, 2.849414711042622},
             {2.6869926659345826, 2.8494147110426229}})},
      {"needle with its tip inside", Ring({{1000, 600}, {1000.01, 600}, {1000.01, 600.00999999999999}}),
       Ring({{1000.0048145280539, 600.00445654867337},
             {1000.0191750700026, 599.97811694284985},
             {1000.0191750700035, 599.97811694285031}})},
      {"spike back 1 ulp",
       Ring({{0.72356733539317497, 0.04380001620382263},
             {0.54695510687567006, 0.21989440946450522},
             {-0.7684943484341239, -0.60039633301893447}}),
       Ring({{-0.55210260427348468, -0.50555671349690201},
             {-1.4884763583330498, -1.7397307647601239},
             {-0.55210260427348457, -0.50555671349690212}})},
      {"two holes 1 ulp apart",
       TSample{{{0, 0}, {4, 0}, {4, 4}, {0, 4},
                {1, 1}, {1, 2}, {3, 2}, {3, 1},
                {1, 2.0000000000000004}, {3, 2.0000000000000004}, {3, 3}, {1, 3}},
               {4, 4, 4}},
       Ring({{1.9, -1}, {2.1, -1}, {2.2, 5}, {1.8, 5}})},
  };
}

TEST(OverlayNearRounding, HandCasesAnswerAsGeosDoes) {
  for (const THandCase& c : HandCases()) {
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      const std::string fault = InChild([&] { return Fault(TGeosOverlay(), c.a, c.b, op); });
      EXPECT_EQ(fault, "") << c.name << ", " << Name(op);
      const std::string mirrored = InChild([&] { return Fault(TGeosOverlay(), c.b, c.a, op); });
      EXPECT_EQ(mirrored, "") << c.name << ", B " << Name(op) << " A";
    }
  }
}

// A random triangle A and a triangle B with a vertex `ulps` units in the
// last place from an edge of A, everything moved by offset.
THandCase TrianglesNearAnEdge(std::mt19937& random, double offset, int ulps) {
  std::uniform_real_distribution<double> coordinate(-1, 1);
  std::uniform_real_distribution<double> along(0.2, 0.8);
  const auto point = [&] { return TDoublePoint{offset + coordinate(random), offset + coordinate(random)}; };
  const TDoublePoint a0 = point();
  const TDoublePoint a1 = point();
  const TDoublePoint a2 = point();
  const double t = along(random);
  TDoublePoint near{a0.x + t * (a1.x - a0.x), a0.y + t * (a1.y - a0.y)};
  near = {Ulps(near.x, ulps * (random() % 2 == 0 ? 1 : -1)), Ulps(near.y, ulps * (random() % 2 == 0 ? 1 : -1))};
  return {"", Ring({a0, a1, a2}), Ring({near, point(), point()})};
}

TEST(OverlayNearRounding, TrianglesWithAVertexUlpsFromAnEdgeAgreeWithGeos) {
  std::mt19937 random(66);
  int checked = 0;
  for (double offset : {0.0, 1e6, 1e9}) {
    for (int ulps = 0; ulps <= 8; ++ulps) {
      for (int sample = 0; sample < 2; ++sample) {
        const THandCase c = TrianglesNearAnEdge(random, offset, ulps);
        EXPECT_EQ(FaultsInChild(c.a, c.b), "") << "offset " << offset << ", " << ulps << " ulps, sample " << sample;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 54);
}

// A square of side 2 round (cx, cy) with `count` thin wedge holes whose tips
// lie within spread of the centre, each on the ray of its wedge, so that the
// holes stay apart: a pencil of wedges.
TSample WedgePencil(std::mt19937& random, double cx, double cy, int count, double turn, double spread) {
  std::uniform_real_distribution<double> unit(0, 1);
  TSample pencil{{{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx + 1, cy + 1}, {cx - 1, cy + 1}}, {4}};
  for (int i = 0; i < count; ++i) {
    const double angle = turn + 2 * std::numbers::pi * i / count;
    const double tip = spread * unit(random);
    const double width = 0.02;
    const auto at = [&](double r, double a) { return TDoublePoint{cx + r * std::cos(a), cy + r * std::sin(a)}; };
    // Clockwise, as a hole.
    pencil.points.push_back(at(tip, angle));
    pencil.points.push_back(at(0.9, angle + width / 2));
    pencil.points.push_back(at(0.9, angle - width / 2));
    pencil.sizes.push_back(3);
  }
  return pencil;
}

TEST(OverlayNearRounding, WedgePencilsAgreeWithGeos) {
  std::mt19937 random(32);
  for (int sample = 0; sample < 2; ++sample) {
    const TSample a = WedgePencil(random, 1e6, 1e6, 32, 0, 1e-9);
    const TSample b = WedgePencil(random, 1e6 + 0.3, 1e6 + 0.2, 32, 0.05, 1e-9);
    EXPECT_EQ(FaultsInChild(a, b), "") << "sample " << sample;
  }
}

// A needle through the triangle (0,0) (1,0) (0,1) scaled by size: from a
// point below-left of it to one beyond its long side and back to `ulps`
// units in the last place from there. A spike: a hexagon round the
// triangle's corner with one vertex v turned into v, a tip across the
// triangle's long side and a point `ulps` from v.
TEST(OverlayNearRounding, NeedlesAndSpikesAgreeWithGeos) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  int checked = 0;
  for (int ulps : {1, 2, 4, 16, 64, 256}) {
    for (int sample = 0; sample < 2; ++sample) {
      const double size = sample == 0 ? 1 : 1000;
      const TSample triangle = Ring({{0, 0}, {size, 0}, {0, size}});
      const TDoublePoint from{-size * (0.2 + unit(random)), -size * (0.2 + unit(random))};
      const TDoublePoint to{size * (0.8 + unit(random)), size * (0.8 + unit(random))};
      const TDoublePoint back{Ulps(to.x, ulps), Ulps(to.y, -ulps)};
      const TSample needle = Ring({from, to, back});
      EXPECT_EQ(FaultsInChild(triangle, needle), "") << "needle, " << ulps << " ulps, sample " << sample;
      std::vector<TDoublePoint> star;
      for (int i = 0; i < 6; ++i) {
        const double angle = 2 * std::numbers::pi * (i + 0.5 * unit(random)) / 6;
        star.push_back({size * (0.2 + 0.15 * std::cos(angle)), size * (0.2 + 0.15 * std::sin(angle))});
      }
      const TDoublePoint v = star[2];
      const TDoublePoint tip{size * (0.6 + unit(random)), size * (0.6 + unit(random))};
      star.insert(star.begin() + 3, {tip, {Ulps(v.x, ulps), Ulps(v.y, -ulps)}});
      EXPECT_EQ(FaultsInChild(triangle, Ring(star)), "") << "spike, " << ulps << " ulps, sample " << sample;
      checked += 2;
    }
  }
  EXPECT_EQ(checked, 24);
}

// The square 0..4 with the holes (1,1)-(3,2) and (1,y)-(3,3), y `ulps`
// units in the last place above 2, all scaled, against a strip across both.
TEST(OverlayNearRounding, HolesUlpsApartAgreeWithGeos) {
  std::mt19937 random(2);
  std::uniform_real_distribution<double> place(0.6, 3.2);
  for (double scale : {1.0, 1000.0}) {
    for (int ulps : {1, 2, 8, 64}) {
      for (int sample = 0; sample < 3; ++sample) {
        const double s = scale;
        const double y = Ulps(2 * s, ulps);
        const TSample a{{{0, 0}, {4 * s, 0}, {4 * s, 4 * s}, {0, 4 * s},
                         {s, s}, {s, 2 * s}, {3 * s, 2 * s}, {3 * s, s},
                         {s, y}, {3 * s, y}, {3 * s, 3 * s}, {s, 3 * s}},
                        {4, 4, 4}};
        const double x = place(random) * s;
        const TSample b = Ring({{x, -s}, {x + 0.2 * s, -s}, {x + 0.3 * s, 5 * s}, {x - 0.1 * s, 5 * s}});
        EXPECT_EQ(FaultsInChild(a, b), "") << "scale " << scale << ", " << ulps << " ulps, sample " << sample;
      }
    }
  }
}

// A map of m x m cells round (offset, offset) on a jittered grid; each cell
// has its own copy of its corners, moved by up to 2 ulps in x and in y.
std::vector<TSample> CellMap(std::mt19937& random, int m, double offset) {
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  std::uniform_int_distribution<int> moved(-2, 2);
  std::vector<std::vector<TDoublePoint>> corner(size_t(m + 1), std::vector<TDoublePoint>(size_t(m + 1)));
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= m; ++j)
      corner[size_t(i)][size_t(j)] = {offset + i + (i % m == 0 ? 0 : jitter(random)),
                                      offset + j + (j % m == 0 ? 0 : jitter(random))};
  std::vector<TSample> cells;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      std::vector<TDoublePoint> ring;
      for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        const TDoublePoint p = corner[size_t(i + di)][size_t(j + dj)];
        ring.push_back({Ulps(p.x, moved(random)), Ulps(p.y, moved(random))});
      }
      cells.push_back(Ring(ring));
    }
  }
  return cells;
}

// Each union's answer is the next union's operand A: where cells moved apart
// leave the union in several polygons, the largest goes on and the others are
// set aside. Every union must agree with GEOS, and the pieces make up the map.
TEST(OverlayNearRounding, DissolvingCellsMovedByUlpsAgreesWithGeos) {
  std::mt19937 random(23);
  for (double offset : {0.0, 1e6}) {
    const std::vector<TSample> cells = CellMap(random, 5, offset);
    const std::string fault = InChild([&] {
      const TGeosOverlay geos;
      TSample dissolved = cells[0];
      double apart = 0;
      double rounding = 0;
      for (size_t i = 1; i < cells.size(); ++i) {
        rounding += RoundingAllowance(dissolved, cells[i]);
        const std::string step = Fault(geos, dissolved, cells[i], TOp::Union);
        if (!step.empty() && step != "skipped") return "step " + std::to_string(i) + ": " + step;
        TCrossPolyPolygonM engine;
        engine.SetA(dissolved.points.data(), dissolved.sizes.data(), dissolved.RingCount());
        engine.SetB(cells[i].points.data(), cells[i].sizes.data(), cells[i].RingCount());
        int32_t code = 0;
        if (!engine.Union(code)) return "step " + std::to_string(i) + " failed with code " + std::to_string(code);
        const std::vector<TSample> results = ResultSamples(engine);
        size_t largest = 0;
        for (size_t r = 1; r < results.size(); ++r)
          if (SampleArea(results[r]) > SampleArea(results[largest])) largest = r;
        for (size_t r = 0; r < results.size(); ++r)
          if (r != largest) apart += SampleArea(results[r]);
        dissolved = results[largest];
      }
      const double area = SampleArea(dissolved) + apart;
      if (std::fabs(area - 25) > 1e-9 * 25 + rounding) return "the pieces cover " + std::to_string(area);
      return std::string();
    });
    EXPECT_EQ(fault, "") << "offset " << offset;
  }
}

// How a shared cut runs: across the wider side of a box (north-south in a
// wide pair), along it, or along the box's diagonal.
enum class TCutDirection { Across, Along, Diagonal };

const char* Name(TCutDirection direction) {
  return direction == TCutDirection::Across ? "across" : direction == TCutDirection::Along ? "along" : "diagonal";
}

// Two halves of a box sharing a wiggly cut of n vertices.
void LoadSharedCut(int n, TCutDirection direction, TAttrMetric& a, TAttrMetric& b) {
  std::mt19937 random(41);
  std::uniform_real_distribution<double> wiggle(-0.5, 0.5);
  std::vector<TDoublePoint> cut;
  for (int i = 0; i < n; ++i) cut.push_back({wiggle(random), 2.0 * i / (n - 1)});
  std::vector<TDoublePoint> west(cut.rbegin(), cut.rend());
  west.insert(west.end(), {{-4, 0}, {-4, 2}});
  std::vector<TDoublePoint> east = cut;
  east.insert(east.end(), {{4, 2}, {4, 0}});
  for (std::vector<TDoublePoint>* ring : {&west, &east}) {
    for (TDoublePoint& p : *ring) {
      if (direction == TCutDirection::Along) p = {p.y, p.x};
      // Turned by 45 degrees (and scaled): each piece of the cut slants.
      if (direction == TCutDirection::Diagonal) p = {p.x - p.y, p.x + p.y};
    }
  }
  const int32_t size = int32_t(west.size());
  a.LoadPoints(west.data(), &size, 1);
  b.LoadPoints(east.data(), &size, 1);
}

// The noding's work, counted as the candidate pairs its box trees hand out,
// grows as n log n along a shared boundary whatever its direction: 8 times
// the vertices cost well under 64 times the work, and no direction much
// more than another. Along a diagonal the pieces' boxes overlap each other
// along the grid's axes (the work grew 16 times for 4 times the vertices).
TEST(OverlayNearRounding, NodingWorkAlongASharedBoundaryGrowsAsNLogN) {
  const auto work = [](int n, TCutDirection direction) {
    TAttrMetric a;
    TAttrMetric b;
    LoadSharedCut(n, direction, a, b);
    TNodedOverlay noded;
    std::vector<std::vector<TAttrVertex>> rings;
    EXPECT_TRUE(noded.Rings(a, b, TOverlayOp::Union, rings));
    EXPECT_EQ(rings.size(), 1u);
    return double(noded.NodingWork());
  };
  const double across = work(16000, TCutDirection::Across);
  for (TCutDirection direction : {TCutDirection::Across, TCutDirection::Along, TCutDirection::Diagonal}) {
    const double small = work(2000, direction);
    const double large = work(16000, direction);
    EXPECT_LT(large / small, 12) << Name(direction);
    EXPECT_LT(large / across, 1.5) << Name(direction);
    EXPECT_GT(large / across, 1 / 1.5) << Name(direction);
  }
}

}  // namespace
