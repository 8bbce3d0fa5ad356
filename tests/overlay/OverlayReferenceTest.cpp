#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/OverlayOperands.h"
#include "tests/overlay/ReferenceOverlay.h"
#include "tests/overlay/Samples.h"

namespace {

// ---- Random operands -------------------------------------------------------

void AddRing(TSample& sample, const std::vector<TDoublePoint>& ring) {
  sample.points.insert(sample.points.end(), ring.begin(), ring.end());
  sample.sizes.push_back(int32_t(ring.size()));
}

// Integer coordinates on a small grid: shared vertices, shared and overlapping
// edges, vertices on edges and repeated points are common.
std::vector<TDoublePoint> GridRing(std::mt19937& random, int n, int grid) {
  std::uniform_int_distribution<int> coordinate(0, grid);
  std::vector<TDoublePoint> ring;
  for (int i = 0; i < n; ++i) ring.push_back({double(coordinate(random)), double(coordinate(random))});
  return ring;
}

// Rectangles on the grid; neighbours share or overlap edges and corners.
std::vector<TDoublePoint> GridBox(std::mt19937& random, int grid) {
  std::uniform_int_distribution<int> coordinate(0, grid);
  const double x0 = coordinate(random), y0 = coordinate(random);
  const double x1 = x0 + 1 + coordinate(random), y1 = y0 + 1 + coordinate(random);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A random operand of one of several kinds; kind is the case number's rest.
TSample Operand(std::mt19937& random, int kind, double cx, double cy) {
  std::uniform_int_distribution<int> vertices(3, 120);
  TSample sample;
  switch (kind) {
    case 0:
    case 1:
      AddRing(sample, Star(random, vertices(random), cx, cy, 1, kind == 0));
      break;
    case 2: {  // a star with star holes
      AddRing(sample, Star(random, vertices(random), cx, cy, 1, false));
      const int holes = 1 + int(random() % 3);
      for (int h = 0; h < holes; ++h) {
        const double angle = 2 * std::numbers::pi * h / holes;
        AddRing(sample, Star(random, 3 + int(random() % 20), cx + 0.45 * std::cos(angle), cy + 0.45 * std::sin(angle),
                             0.25, random() % 2 == 0));
      }
      break;
    }
    case 3:
      AddRing(sample, GridRing(random, 3 + int(random() % 8), 6));
      break;
    case 4:
      AddRing(sample, GridBox(random, 4));
      if (random() % 2 == 0) AddRing(sample, GridBox(random, 4));
      break;
    default: {  // a star with repeated points
      std::vector<TDoublePoint> ring = Star(random, vertices(random), cx, cy, 1, random() % 2 == 0);
      std::vector<TDoublePoint> repeated;
      for (const TDoublePoint& p : ring) {
        repeated.push_back(p);
        if (random() % 5 == 0) repeated.push_back(p);
      }
      AddRing(sample, repeated);
      break;
    }
  }
  return sample;
}

// ---- Comparison ------------------------------------------------------------

struct TOutcome {
  bool done;
  int32_t code;
};

TOutcome RunOperation(TCrossPolyPolygonM& engine, const TSample& a, const TSample& b, TOp op) {
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  const bool done = Apply(engine, op, code);
  return {done, code};
}

// Empty when the two are equal, else where they first differ.
std::string Difference(const TAttrMetric& got, const TAttrMetric& want) {
  if (got.RingCount() != want.RingCount()) return "ring counts differ";
  for (int32_t k = 1; k <= want.RingCount(); ++k)
    if (got.RingSize(k) != want.RingSize(k)) return "size of ring " + std::to_string(k) + " differs";
  for (int32_t i = 0; i < want.VertexCount(); ++i) {
    const TAttrVertex& g = got.Vertices()[i];
    const TAttrVertex& w = want.Vertices()[i];
    if (g.x != w.x || g.y != w.y || g.link != w.link || g.inside != w.inside || g.visited != w.visited)
      return "vertex " + std::to_string(i + 1) + " differs";
  }
  return {};
}

std::string Difference(const TCrossPolyPolygonM& got, const TCrossPolyPolygonM& want) {
  if (got.Results().Count() != want.Results().Count()) return "result counts differ";
  for (int32_t i = 1; i <= want.Results().Count(); ++i) {
    const std::string d = Difference(*got.Results().GetItem(i), *want.Results().GetItem(i));
    if (!d.empty()) return "result " + std::to_string(i) + ": " + d;
  }
  if (std::string d = Difference(got.OperandA(), want.OperandA()); !d.empty()) return "operand A: " + d;
  if (std::string d = Difference(got.OperandB(), want.OperandB()); !d.empty()) return "operand B: " + d;
  return {};
}

// 2,400 random pairs (fixed seed), each through union, intersection and
// difference. The engine answers exactly as the reference does, results and
// operands vertex for vertex, flags included, with the same failure codes.
// Where GEOS judges both operands valid, the results are valid for GEOS and
// their area is GEOS's, also where their edges run along each other: 4,833 of the 7,200 results
// (random grid rings and star holes often cross themselves or their shells).
TEST(OverlayReference, RandomOperandsGiveTheReferenceResults) {
  std::mt19937 random(20261214);
  TCrossPolyPolygonM engine;
  TReferenceOverlay reference;
  const TGeosOverlay geos;
  int failures = 0;
  int areasChecked = 0;
  for (int pair = 0; pair < 2400 && failures < 5; ++pair) {
    const int kind = pair % 6;
    const TSample a = Operand(random, kind, 0, 0);
    const bool overlap = random() % 8 != 0;  // some pairs lie apart or one within the other
    const TSample b = Operand(random, (kind + int(random() % 2)) % 6, overlap ? 0.3 : 3, overlap ? 0.2 : 0);
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      const TOutcome want = RunOperation(reference, a, b, op);
      const TOutcome got = RunOperation(engine, a, b, op);
      const std::string d = Difference(engine, reference);
      if (got.done != want.done || got.code != want.code || !d.empty()) {
        ADD_FAILURE() << "pair " << pair << " operation " << int(op) << ": answers " << got.done << "/" << got.code
                      << " want " << want.done << "/" << want.code << " " << d;
        ++failures;
      }
      const std::optional<double> area = geos.Area(op, a, b);
      if (!area) continue;
      ++areasChecked;
      const std::string invalid = geos.Invalid(engine);
      if (!got.done || std::fabs(ResultArea(engine) - *area) > 1e-9 * (1 + *area) || !invalid.empty()) {
        ADD_FAILURE() << "pair " << pair << " operation " << int(op) << ": answers " << got.done << "/" << got.code
                      << std::setprecision(17) << ", area " << ResultArea(engine) << ", GEOS " << *area << " "
                      << invalid;
        ++failures;
      }
    }
  }
  std::cout << areasChecked << " areas checked against GEOS\n";
  EXPECT_GE(areasChecked, 4800);
}

// The window's own operands, both ways round.
TEST(OverlayReference, TheSampleOperandsGiveTheReferenceResults) {
  TCrossPolyPolygonM engine;
  TReferenceOverlay reference;
  for (const auto& [a, b] : {std::pair(SampleA(), SampleB()), std::pair(SampleB(), SampleA())}) {
    for (TOp op : {TOp::Union, TOp::Intersection, TOp::Difference}) {
      const TOutcome want = RunOperation(reference, a, b, op);
      const TOutcome got = RunOperation(engine, a, b, op);
      EXPECT_EQ(got.done, want.done);
      EXPECT_EQ(got.code, want.code);
      EXPECT_EQ(Difference(engine, reference), "") << "operation " << int(op);
    }
  }
}

}  // namespace
