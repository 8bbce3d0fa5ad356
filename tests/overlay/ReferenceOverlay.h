// The overlay engine as it first answered: every point tested against every
// edge of the other operand, and every crossing point inserted into the
// vertex array one at a time. The engine's results must stay identical to
// these, vertex for vertex.
#pragma once

#include "overlay/Dop_Unit.h"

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
