// TCrossPolyPolygonM computes the union, the intersection and the difference
// A minus B of two poly-polygons (ring 1 the outer contour, further rings
// holes) by a vertex walk: the crossing points of A's and B's edges become
// vertices of both, every vertex is tagged against the other operand, and the
// rings of the result are traced along the edges that belong to it, changing
// operand at linked vertices. Every coordinate comparison is exact, but for
// crossings near vertices:
//
// The crossing finder keeps each crossing point once, under a text key of
// both coordinates that tells apart every two doubles (CrossingKey). A
// computed crossing within rounding of an end of its edges is taken for that
// end, so that the other edge passes the vertex and every edge through the
// vertex meets it there; the operands then touch.
//
// Where the operands touch (they share edges or pieces of edges, or a vertex
// of one lies on the boundary of the other), the walk follows labelled
// pieces instead (TPieceWalk): a shared piece is kept once where the result
// has interior on one side of it only, and no ring turns where the operands
// touch without crossing; such operands are not tagged, since the pieces
// carry all the walk reads. Operands that meet only where their edges cross
// inside both take the vertex walk alone; there a whole ring of an operand
// that no crossing meets is an outer ring or a hole by what it bounds (in a
// difference B's outer ring cuts a hole, B's hole leaves an island), and a
// hole that no result holds yet waits for the outer ring around it. A result ring that passes a point
// twice (holes of an operand touching each other or its outer ring) is split
// there. No result holds a ring of fewer than three distinct vertices or of
// no area; a polygon whose outer ring is such a ring is dropped with its
// holes. Areas and orientations are computed from differences to a vertex,
// so operands moved by an offset that keeps their coordinates exact give the
// results moved by it, but for crossing points, which round at the offset.
//
// The operands are changed in place by every operation and the changes stay,
// whether it succeeds or not; a union leaves B empty and A holding the holes of
// the union. An operation answers false with an OverlayFailureCode and keeps
// what it has done up to the failing step. The engine owns everything it
// holds. It is not re-entrant: the message pump that the intersection walk
// calls must not call back into the engine (checked in debug builds).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/ObjectModel.h"
#include "overlay/Containers.h"
#include "overlay/Geometry.h"
#include "overlay/Intersect.h"
#include "overlay/PieceWalk.h"
#include "overlay/PointTypes.h"
#include "overlay/PolyMetric.h"

enum OverlayFailureCode : int32_t {
  OverlayNoVertex = 1,         // a walk started with an operand without vertices
  OverlayNoNeighbours = 2,     // a walk could not find the ring neighbours of its vertex
  OverlayCloseFailed = 11,     // closing the rings: an operand has no vertex or no ring
  OverlayDedupFailed = 12,     // first duplicate removal: no ring or fewer than 2 vertices
  OverlayCrossingFailed = 13,  // finding the crossings: no vertex, or a box of zero area
  OverlayRededupFailed = 14,   // second duplicate removal
  OverlayOpenFailed = 15,      // opening the rings
  OverlayTagFailed = 16,       // tagging the vertices
  OverlayNotSingle = 17,       // the union walk did not leave one result with vertices
  OverlaySplitFailed = 18,     // splitting the union into polygons
};

// The drawing export: one entry per result polygon.
struct TDrawData {
  TPolyPolygonArrays* arrays;
  int32_t count;
};

class TCrossPolyPolygonM {
 public:
  TCrossPolyPolygonM();
  TCrossPolyPolygonM(const TCrossPolyPolygonM&) = delete;
  TCrossPolyPolygonM& operator=(const TCrossPolyPolygonM&) = delete;
  virtual ~TCrossPolyPolygonM();

  // Called by the intersection walk whenever the ring being traced holds a
  // multiple of 10 vertices, so that a window can handle its pending
  // messages; empty by default.
  void SetMessagePump(std::function<void()> pump) { FMessagePump = std::move(pump); }

  void Clear();
  bool SetA(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount);
  bool SetB(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount);
  void ClearB();
  bool ResultsFromBoth();
  bool ResultsFromA() { return ResultsFrom(*FOperandA); }
  bool ResultsFromB() { return ResultsFrom(*FOperandB); }
  bool TakeSingleResult();

  bool Union(int32_t& code) { return Pruned(UnionSteps(code)); }
  bool Intersection(int32_t& code) { return Pruned(IntersectionSteps(code)); }
  bool Difference(int32_t& code) { return Pruned(DifferenceSteps(code)); }

  // Rebuilds the drawing export; it stays valid until the next GetDrawData,
  // Clear or the engine's end. False, with a null out-value, without results.
  bool GetDrawData(const TDrawData*& data);

  const TAttrMetric& OperandA() const { return *FOperandA; }
  const TAttrMetric& OperandB() const { return *FOperandB; }
  const cArrAttrMetric& Results() const { return *FResults; }

  // Steps of the operations, open for tests of the parts.
  bool InsertCrossings(int32_t& count);
  bool TagVertices();
  bool WalkUnion(int32_t& code) { return Walk(TOverlayOp::Union, code); }
  bool WalkIntersection(int32_t& code) { return Walk(TOverlayOp::Intersection, code); }
  bool WalkDifference(int32_t& code) { return Walk(TOverlayOp::Difference, code); }
  bool SplitOuterRings(TAttrMetric& poly, cArrAttrMetric& list);

 protected:
  TAttrMetric& Operand(int32_t op) const { return op == 1 ? *FOperandA : *FOperandB; }
  // Where a point lies against operand op, answered as PointInPolyPolygon
  // answers it; tagging and the walks ask through here.
  virtual RingPosition PositionIn(int32_t op, double x, double y) const;
  // Inserts the crossing points into an operand, each before the vertex at
  // its position, as inserting them one after the other in list order would.
  virtual void InsertCrossingPoints(TAttrMetric& operand, const TDoubleDoubleCont& points,
                                    const TIntCont& positions);

 private:
  TAttrMetric& Other(int32_t op) const { return Operand(3 - op); }
  void CheckNotPumping() const;
  void PumpMessages();
  // The results become a copy of the operand; false when it has no vertex.
  bool ResultsFrom(const TAttrMetric& operand);

  // The first steps of every operation: results emptied, rings closed (11),
  // repeated vertices removed (12).
  bool BeginOperation(int32_t& code);
  // Makes every point where rings of the operand meet (a hole touching
  // another hole or the outer ring inside an edge) a vertex of both rings,
  // so that a result ring passing there passes it as a vertex and is split
  // there.
  void InsertRingTouches(TAttrMetric& operand);
  bool UnionSteps(int32_t& code);
  bool IntersectionSteps(int32_t& code);
  bool DifferenceSteps(int32_t& code);
  // Drops the result rings that are no real rings, and the polygons whose
  // outer ring is none; answers done.
  bool Pruned(bool done);
  // The steps between the crossings and a walk: the second removal of repeated
  // vertices (its answer, 14), opening the rings (15), tagging (16).
  bool PrepareWalk(bool deduplicated, int32_t& code);
  bool CloseOperands();
  bool OpenOperands();
  bool DedupOperands();
  bool DedupBoth();
  int32_t FirstVertexContainment() const;
  int32_t DisjointPreCheck(const TAttrMetric& a, const TAttrMetric& b) const;
  void UnionWithoutCrossings();
  void ContainedUnion(const TAttrMetric& container, const TAttrMetric& contained);
  void ContainedIntersection(const TAttrMetric& inner, const TAttrMetric& outer);
  void CloseResults();

  // The locators answer for the operands as they are when built: at the
  // start of tagging and of every walk, which change no coordinates.
  void BuildLocators();
  RingPosition MidpointIn(int32_t op, const TAttrVertex& a, const TAttrVertex& b) const;
  void TagCoincident(int32_t op);
  void TagInside(int32_t op);
  void ClearTouchingLinks(int32_t op);
  bool RingNeighbours(int32_t op, int32_t i, int32_t& prev, int32_t& next) const;
  bool IsSharedEdge(int32_t op, int32_t a, int32_t b) const;
  bool ChooseNext(TOverlayOp walk, int32_t op, int32_t cur, int32_t& next);
  bool StartsRing(TOverlayOp walk, int32_t op, const TAttrVertex& v) const;
  bool Walk(TOverlayOp walk, int32_t& code);
  // The walk over labelled pieces, for operands that touch.
  void WalkPieces(TOverlayOp walk);
  // The results become the outer rings (counter-clockwise) with the holes
  // (clockwise) that each holds, a hole in the smallest outer ring around it.
  void AssemblePolygons(const std::vector<std::vector<TAttrVertex>>& rings);
  // After a union over labelled pieces: A keeps the union's one ring, or else
  // its holes.
  void KeepUnionHoles();
  // Traces a ring of the result from vertex v of operand op into WorkRing;
  // linked tells whether it passed a vertex linked to the other operand.
  bool TraceRing(TOverlayOp walk, int32_t op, int32_t v, bool& linked, int32_t& code);
  // What a traced ring that is a whole ring of an operand, met by no
  // crossing, bounds: Traced for a ring that changed operand.
  enum class TRingRole { Traced, Outer, Hole };
  TRingRole WholeRingRole(TOverlayOp walk, int32_t op, int32_t v) const;
  // Files the traced ring (WorkRing) as an outer ring or a hole; a ring
  // that passes a point twice is split there first. A hole that no result
  // holds yet waits in LateHoles for the outer ring around it.
  void FinishRing(TOverlayOp walk, bool secondPass, TRingRole role);
  void FinishPinchedRing(TOverlayOp walk, bool secondPass, const std::vector<std::vector<TAttrVertex>>& parts);
  void AddHole(const std::vector<TAttrVertex>& ring);
  // The first polygon of list whose outer ring holds the ring's first vertex
  // in or on it; outerBoxes, when given, are the boxes of those outer rings.
  bool FindContainingResult(const TAttrMetric& ring, const cArrAttrMetric& list, int32_t& index,
                            const std::vector<TRingBox>* outerBoxes = nullptr) const;
  bool ResultsAsPolyMetrics();
  void SetRingAlone(const TAttrMetric& poly, int32_t k);
  // WorkRing := the ring alone.
  void SetRing(const std::vector<TAttrVertex>& ring);

  TPtr<TAttrMetric> FOperandA;
  TPtr<TAttrMetric> FOperandB;
  TPtr<cArrAttrMetric> FResults;
  std::vector<TPolyPolygonArrays> FDrawArrays;
  TDrawData FDrawData{nullptr, 0};
  TPtr<TAttrMetric> FWorkRing;
  TPtr<TPolyMetric> FPolyA;
  TPtr<TPolyMetric> FPolyB;
  TPtr<TIntersect> FFinder;
  TPtr<cArrPolyMetric> FDrawPolys;
  TPtr<TIntCont> FMovedRings;
  std::vector<std::vector<TAttrVertex>> FLateHoles;
  TPtr<TPointLocator> FLocatorA;
  TPtr<TPointLocator> FLocatorB;
  TPtr<TPieceWalk> FPieceWalk;
  bool FTouching = false;  // the last crossing step found the operands touching
  std::function<void()> FMessagePump;
  bool FPumping = false;
};
