// Union, intersection and difference through the overlay engine and, when
// the build found them, through GEOS's C API and through Clipper
// (coordinates scaled by 10^6 to integers) on the same inputs: two random
// star-shaped polygons of 10^3, 10^4 and 10^5 vertices (two families, fixed
// seeds); two neighbouring regions sharing a boundary of 5,000 to 20,000
// vertices; a square with m x m holes against a box over its lower half and
// against its own outer box; the halves of a box, wide or tall, sharing a
// cut of 16,000 to 64,000 vertices along an axis, or of 4,000 to 64,000
// turned onto a diagonal; a comb of N teeth 100 units long against a shifted copy (union
// only); and a comb of 1,000 to 16,000 teeth and a slab with as many holes
// in a row, each crossed by a thin box. Each timing covers one operation;
// the engine's includes loading its two operands, since every operation
// changes them in place. The counter "area" is the area of the result, to
// compare the two. Arguments: size, op 0 union, 1 intersection, 2
// difference (A minus B), kind of operands below.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>
#include <random>
#include <vector>

#include "overlay/Geometry.h"
#include "overlay/OverlayEngine.h"
#include "tests/overlay/DiagonalHalves.h"
#include "tests/overlay/GrowthOperands.h"
#include "tests/overlay/Samples.h"

#ifdef VELM_HAVE_GEOS
#include <geos_c.h>
#endif

#ifdef VELM_HAVE_CLIPPER
#include <clipper.hpp>
#endif

namespace {

// A star around (cx, cy): n vertices at evenly spaced angles, each jittered
// within its sector. Family 0, "band": radii at random between 0.9 and 1.1;
// at 10^3 vertices and more the edges run nearly radially, every spike of one
// star crosses several of the other's, and the crossings and the result grow
// faster than n. Family 1, "smooth": radius 1 + 0.2 sin(3 angle) with a random
// part as small as the vertex spacing, so the boundaries cross a few times and
// the result grows with n.
std::vector<TDoublePoint> Star(int n, double cx, double cy, uint32_t seed, int family) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double spacing = 2 * std::numbers::pi / n;
  std::vector<TDoublePoint> points;
  for (int i = 0; i < n; ++i) {
    const double angle = spacing * (i + 0.05 + 0.9 * unit(random));
    const double r = family == 0 ? 0.9 + 0.2 * unit(random) : 1 + 0.2 * std::sin(3 * angle) + spacing * (unit(random) - 0.5);
    points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
  }
  return points;
}

struct TOperands {
  TSample a;
  TSample b;
};

TSample OneRing(std::vector<TDoublePoint> points) {
  const int32_t n = int32_t(points.size());
  return TSample{std::move(points), {n}};
}

// The operands of a benchmark's arguments, made once per run: make(n, kind)
// makes them, and made keeps them by (n, kind).
template <class Make>
const TOperands& MadeOnce(std::map<std::pair<int, int>, TOperands>& made, int n, int kind, Make make) {
  auto found = made.find({n, kind});
  if (found == made.end()) found = made.emplace(std::pair(n, kind), make(n, kind)).first;
  return found->second;
}

const TOperands& Operands(int n, int family) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, n, family, [](int size, int kind) {
    return TOperands{OneRing(Star(size, 0, 0, 17, kind)), OneRing(Star(size, 0.3, 0.2, 29, kind))};
  });
}

double ResultArea(const TCrossPolyPolygonM& engine) {
  double area = 0;
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) {
    const TAttrMetric& poly = *engine.Results().GetItem(i);
    for (int32_t k = 1; k <= poly.RingCount(); ++k) {
      area += (k == 1 ? 1 : -1) * std::fabs(TwiceSignedArea(poly.RingVertices(k), poly.RingSize(k))) / 2;
    }
  }
  return area;
}

enum Operation { UnionOp, IntersectionOp, DifferenceOp };

void RunEngine(benchmark::State& state, const TOperands& operands) {
  TCrossPolyPolygonM engine;
  bool ok = true;
  for (auto _ : state) {
    engine.SetA(operands.a.points.data(), operands.a.sizes.data(), operands.a.RingCount());
    engine.SetB(operands.b.points.data(), operands.b.sizes.data(), operands.b.RingCount());
    int32_t code = 0;
    switch (state.range(1)) {
      case UnionOp:
        ok = engine.Union(code) && ok;
        break;
      case IntersectionOp:
        ok = engine.Intersection(code) && ok;
        break;
      default:
        ok = engine.Difference(code) && ok;
        break;
    }
  }
  if (!ok) state.SkipWithError("the operation failed");
  state.counters["area"] = ResultArea(engine);
  state.counters["results"] = engine.Results().Count();
}

// Every size through every operation, for the kinds 0 and 1 of operands.
void ArgumentTable(benchmark::internal::Benchmark* benchmark, const char* kindName, std::initializer_list<int> sizes) {
  benchmark->ArgNames({"vertices", "op", kindName});
  for (int kind : {0, 1})
    for (int op : {UnionOp, IntersectionOp, DifferenceOp})
      for (int n : sizes) benchmark->Args({n, op, kind});
  benchmark->Unit(benchmark::kMillisecond);
}

void Arguments(benchmark::internal::Benchmark* benchmark) { ArgumentTable(benchmark, "family", {1000, 10000, 100000}); }

void Engine(benchmark::State& state) { RunEngine(state, Operands(int(state.range(0)), int(state.range(2)))); }
BENCHMARK(Engine)->Apply(Arguments);

#ifdef VELM_HAVE_GEOS
// One GEOS context for the whole run.
GEOSContextHandle_t Geos() {
  static GEOSContextHandle_t context = GEOS_init_r();
  return context;
}

GEOSGeometry* GeosRing(const TDoublePoint* points, int32_t n) {
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(Geos(), unsigned(n + 1), 2);
  for (int32_t i = 0; i <= n; ++i) {
    const TDoublePoint& p = points[i % n];
    GEOSCoordSeq_setXY_r(Geos(), sequence, unsigned(i), p.x, p.y);
  }
  return GEOSGeom_createLinearRing_r(Geos(), sequence);
}

// Ring 1 the shell, every further ring a hole.
GEOSGeometry* GeosPolygon(const TSample& sample) {
  std::vector<GEOSGeometry*> rings;
  const TDoublePoint* ring = sample.points.data();
  for (int32_t size : sample.sizes) {
    rings.push_back(GeosRing(ring, size));
    ring += size;
  }
  return GEOSGeom_createPolygon_r(Geos(), rings[0], rings.data() + 1, unsigned(rings.size() - 1));
}

void RunGeos(benchmark::State& state, const TOperands& operands) {
  GEOSGeometry* a = GeosPolygon(operands.a);
  GEOSGeometry* b = GeosPolygon(operands.b);
  double area = 0;
  for (auto _ : state) {
    GEOSGeometry* result = state.range(1) == UnionOp          ? GEOSUnion_r(Geos(), a, b)
                           : state.range(1) == IntersectionOp ? GEOSIntersection_r(Geos(), a, b)
                                                              : GEOSDifference_r(Geos(), a, b);
    if (!result) {
      state.SkipWithError("GEOS failed");
      break;
    }
    GEOSArea_r(Geos(), result, &area);
    GEOSGeom_destroy_r(Geos(), result);
  }
  state.counters["area"] = area;
  GEOSGeom_destroy_r(Geos(), a);
  GEOSGeom_destroy_r(Geos(), b);
}

void Geos(benchmark::State& state) { RunGeos(state, Operands(int(state.range(0)), int(state.range(2)))); }
BENCHMARK(Geos)->Apply(Arguments);
#endif

// The engine's and GEOS's benchmark over one family of operands.
#ifdef VELM_HAVE_GEOS
#define VELM_OVERLAY_CASE(Name, Maker, ArgumentList)                                                             \
  void Name##Engine(benchmark::State& state) { RunEngine(state, Maker(int(state.range(0)), int(state.range(2)))); } \
  BENCHMARK(Name##Engine)->Apply(ArgumentList);                                                                  \
  void Name##Geos(benchmark::State& state) { RunGeos(state, Maker(int(state.range(0)), int(state.range(2)))); }     \
  BENCHMARK(Name##Geos)->Apply(ArgumentList);
#else
#define VELM_OVERLAY_CASE(Name, Maker, ArgumentList)                                                             \
  void Name##Engine(benchmark::State& state) { RunEngine(state, Maker(int(state.range(0)), int(state.range(2)))); } \
  BENCHMARK(Name##Engine)->Apply(ArgumentList);
#endif

// Two neighbouring regions sharing a wiggly boundary of n vertices: A south
// of it, B north of it, the boundary running east-west (direction 0) or,
// turned by 90 degrees, north-south (direction 1). Every piece of the
// boundary is a piece of both operands.
TOperands Neighbours(int n, int direction) {
  std::mt19937 random(41);
  std::uniform_real_distribution<double> wiggle(-1.0, 1.0);
  std::vector<TDoublePoint> boundary;
  for (int i = 0; i < n; ++i) boundary.push_back({double(i), wiggle(random)});
  std::vector<TDoublePoint> a = boundary;
  a.push_back({double(n - 1), -50});
  a.push_back({0, -50});
  std::vector<TDoublePoint> b(boundary.rbegin(), boundary.rend());
  b.push_back({0, 50});
  b.push_back({double(n - 1), 50});
  if (direction == 1) {
    for (std::vector<TDoublePoint>* ring : {&a, &b})
      for (TDoublePoint& p : *ring) p = {-p.y, p.x};
  }
  return TOperands{OneRing(std::move(a)), OneRing(std::move(b))};
}

const TOperands& NeighbourOperands(int n, int direction) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, n, direction, Neighbours);
}

void NeighbourArguments(benchmark::internal::Benchmark* benchmark) {
  ArgumentTable(benchmark, "direction", {5000, 10000, 20000});
}

VELM_OVERLAY_CASE(Neighbour, NeighbourOperands, NeighbourArguments)

// Kind 0: HoledSquare(m) against the box over its lower half; kind 1:
// against its own outer box, which it touches all round.
const TOperands& HoleOperands(int m, int kind) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, m, kind, [](int size, int against) {
    return TOperands{HoledSquare(size), against == 0 ? LowerHalfBox(size) : Rect(0, 0, size, size)};
  });
}

void HoleArguments(benchmark::internal::Benchmark* benchmark) { ArgumentTable(benchmark, "against", {40, 80, 113}); }

// Kind 0: the halves of a box 2 wide and 1 tall; kind 1: 2 wide and 8 tall.
const TOperands& HalvesOperands(int n, int kind) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, n, kind, [](int size, int shape) {
    auto [west, east] = Halves(size, 2, shape == 0 ? 1 : 8);
    return TOperands{std::move(west), std::move(east)};
  });
}

void HalvesArguments(benchmark::internal::Benchmark* benchmark) {
  ArgumentTable(benchmark, "tall", {16000, 32000, 64000});
}

const TOperands& CombOperands(int teeth, int) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, teeth, 0, [](int size, int) {
    auto [comb, shifted] = CombPair(size);
    return TOperands{std::move(comb), std::move(shifted)};
  });
}

void CombArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"teeth", "op", "kind"});
  for (int teeth : {1000, 2000, 4000, 8000}) benchmark->Args({teeth, UnionOp, 0});
  benchmark->Unit(benchmark::kMillisecond);
}

// Many crossings on one edge: kind 0, a comb of N teeth crossed by a thin
// box; kind 1, a slab with N holes in a row crossed by a thin box.
const TOperands& CrossedOperands(int n, int kind) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, n, kind, [](int size, int shape) {
    auto [a, b] = shape == 0 ? CombCrossedByBox(size) : HolesCrossedByBox(size);
    return TOperands{std::move(a), std::move(b)};
  });
}

void CrossedArguments(benchmark::internal::Benchmark* benchmark) { ArgumentTable(benchmark, "holes", {1000, 4000, 16000}); }

// The halves of a box (kind 0: 2 wide and 1 tall; kind 1: 2 wide and 8
// tall) turned so that their shared cut runs along a diagonal.
const TOperands& DiagonalOperands(int n, int kind) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, n, kind, [](int size, int shape) {
    auto [west, east] = DiagonalHalves(size, 2, shape == 0 ? 1 : 8);
    return TOperands{std::move(west), std::move(east)};
  });
}

void DiagonalArguments(benchmark::internal::Benchmark* benchmark) {
  ArgumentTable(benchmark, "tall", {4000, 16000, 64000});
}

VELM_OVERLAY_CASE(Holes, HoleOperands, HoleArguments)
VELM_OVERLAY_CASE(Halves, HalvesOperands, HalvesArguments)
VELM_OVERLAY_CASE(Comb, CombOperands, CombArguments)
VELM_OVERLAY_CASE(Crossed, CrossedOperands, CrossedArguments)
VELM_OVERLAY_CASE(Diagonal, DiagonalOperands, DiagonalArguments)

#ifdef VELM_HAVE_CLIPPER
constexpr double ClipperScale = 1e6;

ClipperLib::Path ClipperPath(const std::vector<TDoublePoint>& points) {
  ClipperLib::Path path;
  path.reserve(points.size());
  for (const TDoublePoint& p : points)
    path.emplace_back(ClipperLib::cInt(std::llround(p.x * ClipperScale)), ClipperLib::cInt(std::llround(p.y * ClipperScale)));
  return path;
}

void Clipper(benchmark::State& state) {
  const TOperands& operands = Operands(int(state.range(0)), int(state.range(2)));
  const ClipperLib::Path a = ClipperPath(operands.a.points);
  const ClipperLib::Path b = ClipperPath(operands.b.points);
  const ClipperLib::ClipType type = state.range(1) == UnionOp          ? ClipperLib::ctUnion
                                    : state.range(1) == IntersectionOp ? ClipperLib::ctIntersection
                                                                       : ClipperLib::ctDifference;
  ClipperLib::Paths result;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    if (!clipper.Execute(type, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
      state.SkipWithError("Clipper failed");
      break;
    }
  }
  double area = 0;
  for (const ClipperLib::Path& path : result) area += ClipperLib::Area(path);
  state.counters["area"] = area / (ClipperScale * ClipperScale);
}

BENCHMARK(Clipper)->Apply(Arguments);
#endif

}  // namespace

BENCHMARK_MAIN();
