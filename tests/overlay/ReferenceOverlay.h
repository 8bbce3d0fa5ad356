// A subclass of the overlay engine that replaces only two of its steps by the
// plain shared ones they speed up: PositionIn, the point test of tagging and
// the walks, asks PointInPolyPolygon against every edge of the other operand
// instead of the engine's locators, and InsertCrossingPoints inserts the
// crossing points one at a time with InsertVertex instead of all at once.
// Everything else is the engine's own code, so comparing the two checks only
// those two steps, vertex for vertex; it is no independent answer (GEOS is).
#pragma once

#include "overlay/OverlayEngine.h"

class TReferenceOverlay : public TCrossPolyPolygonM {
 protected:
  RingPosition PositionIn(int32_t op, double x, double y) const override {
    return PointInPolyPolygon(Operand(op), x, y);
  }

  // The finder hands the points out from the highest position down, so each
  // insertion leaves the positions still to come valid.
  void InsertCrossingPoints(TAttrMetric& operand, const TDoubleDoubleCont& points,
                            const TIntCont& positions) override {
    for (int32_t i = 1; i <= points.Count(); ++i) {
      const TDoublePoint p = points.GetItem(i);
      operand.InsertVertex(positions.GetItem(i), TAttrVertex{p.x, p.y, 0, 0, 0});
    }
  }
};
