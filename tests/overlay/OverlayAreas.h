// The areas that the overlay tests hold the engine to: the area of the
// engine's results, and GEOS's answer for the same operands through its C
// API, an overlay computed independently of the engine.
#pragma once

#include <geos_c.h>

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
    const Geometry result(op == TOp::Union          ? GEOSUnion_r(FContext, ga.get(), gb.get())
                          : op == TOp::Intersection ? GEOSIntersection_r(FContext, ga.get(), gb.get())
                                                    : GEOSDifference_r(FContext, ga.get(), gb.get()),
                          Destroy{FContext});
    double area = 0;
    if (!result || GEOSArea_r(FContext, result.get(), &area) != 1) return {};
    return area;
  }

  // Empty when the results of the engine's last operation, taken together,
  // are a valid multipolygon for GEOS; else GEOS's reason.
  std::string Invalid(const TCrossPolyPolygonM& engine) const {
    std::vector<GEOSGeometry*> polygons;
    for (const TSample& sample : ResultSamples(engine)) {
      Geometry polygon = Polygon(sample);
      if (!polygon) {
        for (GEOSGeometry* made : polygons) GEOSGeom_destroy_r(FContext, made);
        return "a ring of fewer than three points";
      }
      polygons.push_back(polygon.release());
    }
    // The collection takes the polygons.
    const Geometry all(GEOSGeom_createCollection_r(FContext, GEOS_MULTIPOLYGON, polygons.data(), unsigned(polygons.size())),
                       Destroy{FContext});
    if (GEOSisValid_r(FContext, all.get()) == 1) return {};
    char* reason = GEOSisValidReason_r(FContext, all.get());
    std::string text = reason ? reason : "invalid";
    GEOSFree_r(FContext, reason);
    return text;
  }

 private:
  struct Destroy {
    GEOSContextHandle_t context;
    void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(context, geometry); }
  };
  using Geometry = std::unique_ptr<GEOSGeometry, Destroy>;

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
