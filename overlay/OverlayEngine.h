// TCrossPolyPolygonM computes the union, the intersection and the difference
// A minus B of two poly-polygons (ring 1 the outer contour, further rings
// holes) by a vertex walk: the crossing points of A's and B's edges become
// vertices of both, every vertex is tagged against the other operand, and the
// rings of the result are traced along the edges that belong to it, changing
// operand at linked vertices. Every side and orientation test is decided
// exactly (Orient2d), so no two decisions contradict each other.
//
// The vertex walk labels the pieces next to a crossing by their midpoints,
// which is sound where every crossing lies inside both edges, apart from the
// others, and no vertex comes near the other operand's boundary. Operands
// that touch or come within rounding of each other are overlaid by nodes and
// faces instead (TNodedOverlay): where they share edges or pieces of edges,
// a vertex of one lies on or within the finder's reach (TouchUlps) of the
// boundary of the other, two crossings on one edge lie within that reach of
// each other, or rings of one operand touch or come within that reach of
// each other or of themselves (needles, out-and-back spikes). There every
// vertex and crossing is rounded once to a grid of 1 unit in the last place
// of the largest x and y, and every edge is split at each rounded point it
// passes (snap rounding), so the noding ends by construction; the noding is
// checked exactly, and the result is read from winding numbers of faces;
// such operands are not tagged. In the vertex walk a whole ring of an
// operand that no crossing meets is an outer ring or a hole by what it
// bounds (in a difference B's outer ring cuts a hole, B's hole leaves an
// island), and a traced ring is an outer ring where it turns round the
// result, a hole otherwise (an island inside a hole of another result is an
// outer ring). Every hole
// waits until the outer rings are known and goes into the smallest one
// around it, judged by a point of the hole that is not on that outer ring.
// A result ring that passes a point twice (holes of an operand touching each
// other or its outer ring) is split there, so a polygon whose interior a
// touching hole cuts in two comes out as two polygons. No result holds a
// ring of fewer than three distinct vertices or of no area; a polygon whose
// outer ring is such a ring is dropped with its holes. Areas and
// orientations are computed from differences to a vertex, so operands moved
// by an offset that keeps their coordinates exact give the results moved by
// it, but for crossing points, which round at the offset. How far a point of
// the result may lie from where exact arithmetic puts it: in the vertex walk
// a crossing of A and B, or a point where rings of one operand meet, by at
// most the finder's reach for ends (64 units in the last place of the
// largest coordinate); over nodes and faces every point, vertices included,
// by at most half a unit in the last place of the largest x of both
// operands in x, and of the largest y in y. An operand narrower than that
// grid everywhere, which snap rounding reduces to nothing, counts as empty
// there: a union answers the other operand as given, an intersection
// nothing, a difference A as given or nothing (where both are reduced, the
// one of less area counts as empty).
//
// The operands are changed in place by every operation and the changes stay,
// whether it succeeds or not; a union leaves B empty and A holding the holes of
// the union. An operation answers false with an OverlayFailureCode and keeps
// what it has done up to the failing step. An operand with a coordinate
// that is not finite (NaN or an infinity, anywhere in either operand)
// answers OverlayNodingFailed before any step, its operands unchanged; so
// does an operand with a hole that its outer ring does not hold, and an
// overlay by nodes and faces whose noding still crosses after snap
// rounding, or whose rings leave a hole outside every outer ring, rather
// than a result. The engine owns everything it holds. It is not re-entrant: the
// message pump that the intersection walk calls must not call back into the
// engine (checked in debug builds).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/ObjectModel.h"
#include "overlay/Containers.h"
#include "overlay/Geometry.h"
#include "overlay/Intersect.h"
#include "overlay/NodedOverlay.h"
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
  // A coordinate of either operand that is not finite (checked before any
  // other step, changing nothing but emptying the results); a hole of an
  // operand outside its outer ring; in the overlay by nodes and faces, edges
  // that still cross after snap rounding or a hole that no outer ring holds
  OverlayNodingFailed = 19,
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

  // The first steps of every operation: results emptied, every coordinate
  // finite (19), rings closed (11), repeated vertices removed (12).
  bool BeginOperation(int32_t& code);
  // Makes every point where rings of the operand meet (a hole touching
  // another hole or the outer ring inside an edge) a vertex of both rings,
  // so that a result ring passing there passes it as a vertex and is split
  // there.
  void InsertRingTouches(TAttrMetric& operand);
  // False, with OverlayNodingFailed, when a hole of either operand lies
  // outside its outer ring: the operand bounds no area there.
  bool HolesHeld(int32_t& code) const;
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
  // The overlay by nodes and faces, for operands that touch; false when the
  // noding or the assembly fails (OverlayNodingFailed).
  bool WalkNoded(TOverlayOp walk);
  // The results when snap rounding reduced an operand to nothing.
  void AnswerWithoutReduced(TOverlayOp walk);
  // The results become the outer rings (counter-clockwise) with the holes
  // (clockwise) that each holds, a hole in the smallest outer ring around it;
  // false for a hole that no outer ring holds.
  bool AssemblePolygons(const std::vector<std::vector<TAttrVertex>>& rings);
  // After a union over nodes and faces: A keeps the union's one ring, or else
  // its holes.
  void KeepUnionHoles();
  // Traces a ring of the result from vertex v of operand op into WorkRing;
  // linked tells whether it passed a vertex linked to the other operand.
  bool TraceRing(TOverlayOp walk, int32_t op, int32_t v, bool& linked, int32_t& code);
  // What a traced ring that is a whole ring of an operand, met by no
  // crossing, bounds: Traced for a ring that changed operand.
  enum class TRingRole { Traced, Outer, Hole };
  TRingRole WholeRingRole(TOverlayOp walk, int32_t op, int32_t v) const;
  // Whether the result lies left of the first piece of the traced ring.
  bool ResultLeftOfFirstPiece(TOverlayOp walk) const;
  // Files the traced ring (WorkRing) by what it bounds, split first where it
  // passes a point twice: a part that turns round the result is an outer
  // ring, any other part a hole, which waits in LateHoles until every outer
  // ring is known.
  void FinishRing(TOverlayOp walk, TRingRole role);
  // Files WorkRing as one ring that passes no point twice.
  void FileWorkRing(TOverlayOp walk, TRingRole role, bool resultLeft);
  // Each hole of LateHoles goes into the result with the smallest outer ring
  // around it, or becomes a result of its own where none lies around it.
  void AddLateHoles();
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
  TPtr<TNodedOverlay> FNoded;
  bool FTouching = false;    // the last crossing step found the operands touching
  bool FRingsTouch = false;  // rings of one operand touch each other
  // The first piece of the ring being traced: from vertex from to its ring
  // neighbour to, in operand op.
  struct TFirstPiece {
    bool found = false;
    int32_t op = 0;
    int32_t from = 0;
    int32_t to = 0;
  };
  TFirstPiece FFirstPiece;
  std::vector<bool> FCounterClockwise[2];  // per operand and ring, as the walk starts
  std::function<void()> FMessagePump;
  bool FPumping = false;
};
