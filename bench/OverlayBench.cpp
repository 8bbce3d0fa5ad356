// Union, intersection and difference of two random star-shaped polygons of
// 10^3, 10^4 and 10^5 vertices (two families, fixed seeds), and of two
// neighbouring regions sharing a boundary of 5,000 to 20,000 vertices, through the
// overlay engine and, when the build found them, through GEOS's C API and
// through Clipper (coordinates scaled by 10^6 to integers) on the same inputs. Each
// timing covers one operation; the engine's includes loading its two
// operands, since every operation changes them in place. The counter "area"
// is the area of the result, to compare the two. Arguments: vertices per
// star, op 0 union, 1 intersection, 2 difference (A minus B), family below.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>
#include <random>
#include <vector>

#include "overlay/Geometry.h"
#include "overlay/OverlayEngine.h"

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
  std::vector<TDoublePoint> a;
  std::vector<TDoublePoint> b;
};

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
    return TOperands{Star(size, 0, 0, 17, kind), Star(size, 0.3, 0.2, 29, kind)};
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
  const int32_t sizeA[] = {int32_t(operands.a.size())};
  const int32_t sizeB[] = {int32_t(operands.b.size())};
  TCrossPolyPolygonM engine;
  bool ok = true;
  for (auto _ : state) {
    engine.SetA(operands.a.data(), sizeA, 1);
    engine.SetB(operands.b.data(), sizeB, 1);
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

GEOSGeometry* GeosPolygon(const std::vector<TDoublePoint>& points) {
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(Geos(), unsigned(points.size() + 1), 2);
  for (size_t i = 0; i <= points.size(); ++i) {
    const TDoublePoint& p = points[i % points.size()];
    GEOSCoordSeq_setXY_r(Geos(), sequence, unsigned(i), p.x, p.y);
  }
  return GEOSGeom_createPolygon_r(Geos(), GEOSGeom_createLinearRing_r(Geos(), sequence), nullptr, 0);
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

// Two neighbouring regions sharing a wiggly boundary of n vertices: A south
// of it, B north of it, the boundary running east-west (direction 0) or,
// turned by 90 degrees, north-south (direction 1). Every piece of the
// boundary is a piece of both operands.
TOperands Neighbours(int n, int direction) {
  std::mt19937 random(41);
  std::uniform_real_distribution<double> wiggle(-1.0, 1.0);
  std::vector<TDoublePoint> boundary;
  for (int i = 0; i < n; ++i) boundary.push_back({double(i), wiggle(random)});
  TOperands made;
  made.a = boundary;
  made.a.push_back({double(n - 1), -50});
  made.a.push_back({0, -50});
  made.b.assign(boundary.rbegin(), boundary.rend());
  made.b.push_back({0, 50});
  made.b.push_back({double(n - 1), 50});
  if (direction == 1) {
    for (std::vector<TDoublePoint>* ring : {&made.a, &made.b})
      for (TDoublePoint& p : *ring) p = {-p.y, p.x};
  }
  return made;
}

const TOperands& NeighbourOperands(int n, int direction) {
  static std::map<std::pair<int, int>, TOperands> made;
  return MadeOnce(made, n, direction, Neighbours);
}

void NeighbourArguments(benchmark::internal::Benchmark* benchmark) {
  ArgumentTable(benchmark, "direction", {5000, 10000, 20000});
}

void NeighbourEngine(benchmark::State& state) {
  RunEngine(state, NeighbourOperands(int(state.range(0)), int(state.range(2))));
}
BENCHMARK(NeighbourEngine)->Apply(NeighbourArguments);

#ifdef VELM_HAVE_GEOS
void NeighbourGeos(benchmark::State& state) {
  RunGeos(state, NeighbourOperands(int(state.range(0)), int(state.range(2))));
}
BENCHMARK(NeighbourGeos)->Apply(NeighbourArguments);
#endif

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
  const ClipperLib::Path a = ClipperPath(operands.a);
  const ClipperLib::Path b = ClipperPath(operands.b);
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
