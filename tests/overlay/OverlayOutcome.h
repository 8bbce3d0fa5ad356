// What one operation of a fresh engine on two operands answers, in the
// figures the tests compare: whether it succeeded and its code, how many
// polygons and rings it left, and their area.
#pragma once

#include <cstdint>

#include "overlay/OverlayEngine.h"
#include "tests/overlay/OverlayAreas.h"
#include "tests/overlay/Samples.h"

struct TOverlayOutcome {
  bool done;
  int32_t code;  // 0 when done
  int32_t polygons;
  int32_t rings;
  double area;
};

inline TOverlayOutcome OverlayOutcome(TOp op, const TSample& a, const TSample& b) {
  TCrossPolyPolygonM engine;
  engine.SetA(a.points.data(), a.sizes.data(), a.RingCount());
  engine.SetB(b.points.data(), b.sizes.data(), b.RingCount());
  int32_t code = 0;
  const bool done = Apply(engine, op, code);
  int32_t rings = 0;
  for (int32_t i = 1; i <= engine.Results().Count(); ++i) rings += engine.Results().GetItem(i)->RingCount();
  return {done, done ? 0 : code, engine.Results().Count(), rings, ResultArea(engine)};
}
