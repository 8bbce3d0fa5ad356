// The areas that the overlay tests hold the engine to: the area of the
// engine's results, and GEOS's answer for the same operands through its C
// API, an overlay computed independently of the engine.
#pragma once

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "overlay/Geometry.h"
#include "overlay/OverlayEngine.h"
#include "tests/overlay/Samples.h"

enum class TOp { Union, Intersection, Difference };

inline bool Apply(TCrossPolyPolygonM& engine, TOp op, int32_t& code) {
  switch (op) {
    case TOp::Union:
      return engine.Union(code);
    case TOp::Intersection:
      return engine.Intersection(code);
    case TOp::Difference:
      return engine.Difference(code);
  }
  return false;
}

inline double RingArea(const TAttrVertex* ring, int32_t n) { return std::fabs(TwiceSignedArea(ring, n)) / 2; }

// Outer ring minus holes, summed over the results.
inline double ResultArea(const TCrossPolyPolygonM& engine) {
  double area = 0;
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) {
    const TAttrMetric& poly = *engine.Results().GetItem(i);
    for (int32_t k = 1; k <= poly.RingCount(); ++k)
      area += (k == 1 ? 1 : -1) * RingArea(poly.RingVertices(k), poly.RingSize(k));
  }
  return area;
}

// The results of the last operation, one sample per polygon.
inline std::vector<TSample> ResultSamples(const TCrossPolyPolygonM& engine) {
  std::vector<TSample> samples;
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) {
    const TAttrMetric& poly = *engine.Results().GetItem(i);
    TSample& sample = samples.emplace_back();
    for (int32_t k = 1; k <= poly.RingCount(); ++k) {
      const TAttrVertex* ring = poly.RingVertices(k);
      for (int32_t p = 0; p < poly.RingSize(k); ++p) sample.points.push_back({ring[p].x, ring[p].y});
      sample.sizes.push_back(poly.RingSize(k));
    }
  }
  return samples;
}

// GEOS's overlay of two samples, each a polygon of ring 1 as its shell and
// the further rings as holes, every ring closed as the engine closes it.
class TGeosOverlay {
 public:
  TGeosOverlay() : FContext(GEOS_init_r()) {}
  TGeosOverlay(const TGeosOverlay&) = delete;
  TGeosOverlay& operator=(const TGeosOverlay&) = delete;
  virtual ~TGeosOverlay() { GEOS_finish_r(FContext); }

  // The area of a op b; none when GEOS judges a or b no valid polygon.
  std::optional<double> Area(TOp op, const TSample& a, const TSample& b) const {
    const Geometry ga = Polygon(a);
    const Geometry gb = Polygon(b);
    if (!ga || !gb || GEOSisValid_r(FContext, ga.get()) != 1 || GEOSisValid_r(FContext, gb.get()) != 1) return {};
    const Geometry result = Overlay(op, ga.get(), gb.get());
    double area = 0;
    if (!result || GEOSArea_r(FContext, result.get(), &area) != 1) return {};
    return area;
  }

  // Empty when the results of the engine's last operation, taken together,
  // are a valid multipolygon for GEOS; else GEOS's reason.
  std::string Invalid(const TCrossPolyPolygonM& engine) const {
    const Geometry all = Results(engine);
    if (!all) return "a ring of fewer than three points";
    if (GEOSisValid_r(FContext, all.get()) == 1) return {};
    char* reason = GEOSisValidReason_r(FContext, all.get());
    std::string text = reason ? reason : "invalid";
    GEOSFree_r(FContext, reason);
    return text;
  }

  // The area of the symmetric difference of the engine's valid results and
  // GEOS's result of a op b; none where GEOS cannot compute either. Two
  // answers that differ in the last bits of a crossing are apart by no area,
  // but GEOS's floating overlay of them may fail, so the difference is taken
  // on a grid 1e-12 of the largest coordinate wide.
  std::optional<double> SymDifferenceArea(const TCrossPolyPolygonM& engine, TOp op, const TSample& a,
                                          const TSample& b) const {
    const Geometry ga = Polygon(a);
    const Geometry gb = Polygon(b);
    const Geometry mine = Results(engine);
    if (!ga || !gb || !mine) return {};
    const Geometry theirs = Overlay(op, ga.get(), gb.get());
    if (!theirs) return {};
    double largest = 0;
    for (const TSample* sample : {&a, &b})
      for (const TDoublePoint& p : sample->points) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    const Geometry difference(GEOSSymDifferencePrec_r(FContext, mine.get(), theirs.get(), 1e-12 * largest),
                              Destroy{FContext});
    double area = 0;
    if (!difference || GEOSArea_r(FContext, difference.get(), &area) != 1) return {};
    return area;
  }

 private:
  struct Destroy {
    GEOSContextHandle_t context;
    void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(context, geometry); }
  };
  using Geometry = std::unique_ptr<GEOSGeometry, Destroy>;

  Geometry Overlay(TOp op, const GEOSGeometry* a, const GEOSGeometry* b) const {
    return Geometry(op == TOp::Union          ? GEOSUnion_r(FContext, a, b)
                    : op == TOp::Intersection ? GEOSIntersection_r(FContext, a, b)
                                              : GEOSDifference_r(FContext, a, b),
                    Destroy{FContext});
  }

  // The results of the engine's last operation as one multipolygon; null
  // when a ring has fewer than 4 points once closed.
  Geometry Results(const TCrossPolyPolygonM& engine) const {
    std::vector<GEOSGeometry*> polygons;
    for (const TSample& sample : ResultSamples(engine)) {
      Geometry polygon = Polygon(sample);
      if (!polygon) {
        for (GEOSGeometry* made : polygons) GEOSGeom_destroy_r(FContext, made);
        return Geometry(nullptr, Destroy{FContext});
      }
      polygons.push_back(polygon.release());
    }
    // The collection takes the polygons.
    return Geometry(GEOSGeom_createCollection_r(FContext, GEOS_MULTIPOLYGON, polygons.data(), unsigned(polygons.size())),
                    Destroy{FContext});
  }

  // Null when a ring has fewer than 4 points once closed.
  Geometry Polygon(const TSample& sample) const {
    std::vector<GEOSGeometry*> rings;
    const TSample closed = Closed(sample);
    const TDoublePoint* point = closed.points.data();
    for (int32_t size : closed.sizes) {
      GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(FContext, unsigned(size), 2);
      for (int32_t i = 0; i < size; ++i, ++point) GEOSCoordSeq_setXY_r(FContext, sequence, unsigned(i), point->x, point->y);
      GEOSGeometry* ring = GEOSGeom_createLinearRing_r(FContext, sequence);  // takes the sequence, also on failure
      if (!ring) {
        for (GEOSGeometry* made : rings) GEOSGeom_destroy_r(FContext, made);
        return Geometry(nullptr, Destroy{FContext});
      }
      rings.push_back(ring);
    }
    if (rings.empty()) return Geometry(nullptr, Destroy{FContext});
    // The polygon takes the rings.
    return Geometry(GEOSGeom_createPolygon_r(FContext, rings[0], rings.data() + 1, unsigned(rings.size() - 1)),
                    Destroy{FContext});
  }

  GEOSContextHandle_t FContext;
};

// The area of the sample: outer ring minus holes.
inline double SampleArea(const TSample& sample) {
  double area = 0;
  size_t start = 0;
  for (size_t k = 0; k < sample.sizes.size(); start += size_t(sample.sizes[k]), ++k) {
    std::vector<TAttrVertex> ring;
    for (size_t p = start; p < start + size_t(sample.sizes[k]); ++p) ring.push_back({sample.points[p].x, sample.points[p].y, 0, 0, 0});
    area += (k == 0 ? 1 : -1) * RingArea(ring.data(), int32_t(ring.size()));
  }
  return area;
}

// Runs a op b through a new engine and judges it against GEOS: empty when
// it succeeds with GEOS's area and a symmetric difference with GEOS's result
// both within 1e-9 of the operands' area plus rounding, and valid results.
// GEOS's refusal of the operands is answered as "skipped".
inline std::string GeosFault(const TGeosOverlay& geos, const TSample& a, const TSample& b, TOp op,
                             double rounding = 0) {
  const std::optional<double> want = geos.Area(op, a, b);
  if (!want) return "skipped";
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  if (!Apply(engine, op, code)) return "failed with code " + std::to_string(code);
  const double reach = 1e-9 * std::max(SampleArea(a) + SampleArea(b), 1e-300) + rounding;
  const double got = ResultArea(engine);
  if (std::fabs(got - *want) > reach) return "area " + std::to_string(got) + ", GEOS " + std::to_string(*want);
  const std::string invalid = geos.Invalid(engine);
  if (!invalid.empty()) return "invalid: " + invalid;
  const std::optional<double> apart = geos.SymDifferenceArea(engine, op, a, b);
  if (apart && *apart > reach) return "symmetric difference with GEOS " + std::to_string(*apart);
  return {};
}
