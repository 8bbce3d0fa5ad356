// The overlay far from the origin: operands moved by 1e6 to 1e9 (projected
// maps reach such coordinates), on cells of a power of two so that every
// coordinate stays exact, give the results at the origin moved by the
// offset, with GEOS's areas, and every result is valid for GEOS.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/OverlayOperands.h"
#include "tests/overlay/Samples.h"

namespace {

constexpr double Offsets[] = {0, 1e6, 5e6, 1e8, 1e9};

const char* Name(TOp op) {
  return op == TOp::Union ? "union" : op == TOp::Intersection ? "intersection" : "difference";
}

// Every coordinate moved by the offset and back gives itself.
bool StaysExact(const TSample& sample, double offset) {
  for (const TDoublePoint& p : sample.points)
    if ((p.x + offset) - offset != p.x || (p.y + offset) - offset != p.y) return false;
  return true;
}

// Each point snapped to the nearest multiple of cell.
TSample Snapped(TSample sample, double cell) {
  for (TDoublePoint& p : sample.points) p = {std::round(p.x / cell) * cell, std::round(p.y / cell) * cell};
  return sample;
}

TSample Scaled(TSample sample, double factor) {
  for (TDoublePoint& p : sample.points) p = {p.x * factor, p.y * factor};
  return sample;
}

struct TRun {
  bool done;
  int32_t code;
  std::vector<TSample> results;
  double area;
  std::string invalid;
};

TRun Run(const TGeosOverlay& geos, const TSample& a, const TSample& b, TOp op) {
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  const bool done = Apply(engine, op, code);
  return {done, code, ResultSamples(engine), ResultArea(engine), geos.Invalid(engine)};
}

// Empty when moved holds the polygons of at, rings and ring sizes alike,
// each point moved by the offset. A crossing point that the offset does not
// keep exact is rounded once more there, so a point may differ by the
// spacing of doubles at the moved point.
std::string NotMoved(const std::vector<TSample>& moved, const std::vector<TSample>& at, double offset) {
  if (moved.size() != at.size()) return "result counts " + std::to_string(moved.size()) + " and " + std::to_string(at.size());
  for (size_t i = 0; i < at.size(); ++i) {
    if (moved[i].sizes != at[i].sizes) return "ring sizes of result " + std::to_string(i + 1) + " differ";
    for (size_t p = 0; p < at[i].points.size(); ++p) {
      const TDoublePoint& m = moved[i].points[p];
      const TDoublePoint want{at[i].points[p].x + offset, at[i].points[p].y + offset};
      const auto near = [](double got, double want) {
        return std::fabs(got - want) <= std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
      };
      if (!near(m.x, want.x) || !near(m.y, want.y)) {
        std::ostringstream text;
        text << std::setprecision(17) << "result " << i + 1 << " point " << p + 1 << ": " << m.x << " " << m.y
             << ", want " << want.x << " " << want.y;
        return text.str();
      }
    }
  }
  return {};
}

// Runs the pair through all three operations at every offset that keeps its
// coordinates exact and counts the faults: results not those at the origin
// moved and, where GEOS judges both operands valid, results GEOS calls
// invalid or areas not GEOS's to 1e-9 relative.
int CheckAtOffsets(const TGeosOverlay& geos, const std::string& name, const TSample& a, const TSample& b,
                   int& checked) {
  int faults = 0;
  for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
    const TRun origin = Run(geos, a, b, op);
    for (double offset : Offsets) {
      if (!StaysExact(a, offset) || !StaysExact(b, offset)) continue;
      const TSample movedA = Shifted(a, offset, offset);
      const TSample movedB = Shifted(b, offset, offset);
      const TRun moved = offset == 0 ? origin : Run(geos, movedA, movedB, op);
      const std::optional<double> want = geos.Area(op, movedA, movedB);
      ++checked;
      std::string fault;
      if (moved.done != origin.done || moved.code != origin.code)
        fault = "answers " + std::to_string(moved.done) + "/" + std::to_string(moved.code) + ", at the origin " +
                std::to_string(origin.done) + "/" + std::to_string(origin.code);
      else if (std::string d = NotMoved(moved.results, origin.results, offset); !d.empty())
        fault = d;
      else if (want && !moved.invalid.empty())
        fault = "invalid: " + moved.invalid;
      else if (want && std::fabs(moved.area - *want) > 1e-9 * std::max(1.0, *want)) {
        std::ostringstream text;
        text << std::setprecision(17) << "area " << moved.area << ", GEOS " << *want;
        fault = text.str();
      }
      if (fault.empty()) continue;
      ADD_FAILURE() << name << ", " << Name(op) << " at " << offset << ": " << fault;
      ++faults;
    }
  }
  return faults;
}

// The hand cases of touching operands and the window's samples, the
// samples on a cell of 2^-4 (their coordinates are whole numbers already).
TEST(OverlayOffsets, HandCasesMoveWithTheOffset) {
  const TGeosOverlay geos;
  int checked = 0;
  for (const TCase& c : TouchingCases()) CheckAtOffsets(geos, c.name, c.a, c.b, checked);
  CheckAtOffsets(geos, "samples", SampleA(), SampleB(), checked);
  CheckAtOffsets(geos, "samples, mirrored", SampleB(), SampleA(), checked);
  CheckAtOffsets(geos, "squares overlapping", Rect(0, 0, 2, 2), Rect(1, 1, 3, 3), checked);
  EXPECT_GE(checked, 250);
}

// Stars snapped to cells of 1/128 and of 1: shared vertices, collinear runs
// and vertices on edges. Every third A has a star hole.
TEST(OverlayOffsets, GridPairsMoveWithTheOffset) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> vertices(8, 30);
  std::uniform_int_distribution<int> shift(-3, 3);
  const TGeosOverlay geos;
  int checked = 0;
  int faults = 0;
  for (int pair = 0; pair < 160 && faults < 10; ++pair) {
    const double cell = pair % 2 == 0 ? 1.0 / 128 : 1;
    const double r = 4 + pair % 7;
    const TSample a = GridStarA(random, vertices, r, pair % 3 == 0);
    const TSample b = GridStar(random, vertices(random), shift(random), shift(random), r);
    faults += CheckAtOffsets(geos, "grid pair " + std::to_string(pair), Scaled(a, cell), Scaled(b, cell), checked);
  }
  std::cout << checked << " grid results checked at offsets\n";
  EXPECT_GE(checked, 2000);
}

// Stars of about 1000 units snapped to cells of 2^-10: the edges cross in
// general position, and a crossing point rounds at the offset by far less
// than 1e-9 of the area.
TEST(OverlayOffsets, GeneralPositionPairsMoveWithTheOffset) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> vertices(5, 60);
  const TGeosOverlay geos;
  int checked = 0;
  int faults = 0;
  for (int pair = 0; pair < 120 && faults < 10; ++pair) {
    const bool band = pair % 2 == 0;
    TSample a{Star(random, vertices(random), 0, 0, 1000, band), {}};
    a.sizes.push_back(int32_t(a.points.size()));
    TSample b{Star(random, vertices(random), 300, 200, 1000, !band), {}};
    b.sizes.push_back(int32_t(b.points.size()));
    faults += CheckAtOffsets(geos, "star pair " + std::to_string(pair), Snapped(a, 0x1p-10), Snapped(b, 0x1p-10), checked);
  }
  std::cout << checked << " general-position results checked at offsets\n";
  EXPECT_GE(checked, 1800);
}

}  // namespace
