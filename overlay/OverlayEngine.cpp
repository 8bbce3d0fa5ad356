#include "overlay/OverlayEngine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

#include "overlay/BoxIndex.h"
#include "overlay/Geometry.h"

namespace {

bool Fail(int32_t& code, OverlayFailureCode failure) {
  code = failure;
  return false;
}

TPointKey KeyOf(const TAttrVertex& v) { return TPointKey(v.x, v.y); }

RingPosition FirstVertexIn(const TAttrMetric& poly, const TAttrMetric& of) {
  return PointInPolyPolygon(poly, of.Vertices()[0].x, of.Vertices()[0].y);
}

// Appends to target the holes of from whose first vertex lies inside or on
// against (keepInside) or strictly outside it.
void AppendHoles(TAttrMetric& target, const TAttrMetric& from, const TAttrMetric& against, bool keepInside) {
  for (int32_t k = 2; k <= from.RingCount(); ++k) {
    const TAttrVertex* ring = from.RingVertices(k);
    if (from.RingSize(k) < 1) continue;
    const bool inside = PointInPolyPolygon(against, ring[0].x, ring[0].y) >= RingOnBoundary;
    if (inside == keepInside) target.AddRing(ring, from.RingSize(k));
  }
}

// Whether a ring lies in or on another, whose positions locate(point)
// answers as PointInRingExactly. The rings of one result do not cross but
// may touch, so a point of the ring that is not on the other decides: a
// vertex, or else the middle of an edge; a ring lying wholly on the other
// counts as within it. A first vertex beyond the other's box decides at
// once, as the ray test would.
template <class Locate>
bool RingWithinRing(const TAttrVertex* ring, int32_t n, Locate locate, const TRingBox& otherBox) {
  if (n > 0 && RayMissesBox(otherBox, ring[0].x, ring[0].y)) return false;
  for (int32_t p = 0; p < n; ++p) {
    const RingPosition position = locate(TDoublePoint{ring[p].x, ring[p].y});
    if (position != RingOnBoundary) return position == RingInside;
  }
  for (int32_t p = 0; p < n; ++p) {
    const TAttrVertex& v = ring[p];
    const TAttrVertex& w = ring[(p + 1) % n];
    const RingPosition position = locate(TDoublePoint{(v.x + w.x) * 0.5, (v.y + w.y) * 0.5});
    if (position != RingOnBoundary) return position == RingInside;
  }
  return true;
}

// Which rings of a list lie around a ring: each ring's box is kept, and the
// rings whose boxes hold the ring's first vertex are the only candidates,
// since a point outside a ring's box lies outside the ring. Rings with a
// coordinate that is not finite, and rings added since the boxes were last
// filed, are tested every time; the boxes are filed again once those
// outnumber the filed ones, so that rings added one at a time cost log n
// each.
class TRingsAround {
 public:
  // The rings are numbered from 1; ring(i) answers ring i's vertices and size.
  using TRingOf = std::function<std::pair<const TAttrVertex*, int32_t>(int32_t)>;
  explicit TRingsAround(TRingOf ring) : FRing(std::move(ring)) {}

  // Appends to candidates, ascending, the numbers among 1..count of the
  // rings that may lie around the ring of n vertices, or all of them for a
  // ring without a finite first vertex.
  void Candidates(const TAttrVertex* ring, int32_t n, int32_t count, std::vector<int32_t>& candidates) {
    candidates.clear();
    Refresh(count);
    if (n < 1 || !std::isfinite(ring[0].x) || !std::isfinite(ring[0].y)) {
      for (int32_t i = 1; i <= count; ++i) candidates.push_back(i);
      return;
    }
    FIndex.Holding(ring[0].x, ring[0].y, candidates);
    for (int32_t& i : candidates) i = FFiled[size_t(i)];
    for (int32_t i : FUnfiled)
      if (i <= count) candidates.push_back(i);
    std::sort(candidates.begin(), candidates.end());
  }

  // Whether the ring of n vertices lies in or on ring i (RingWithinRing).
  // A long ring asked more than once is asked through an index of its
  // edges, so that many rings tested against one long ring cost log n each.
  bool Holds(int32_t i, const TAttrVertex* ring, int32_t n) {
    const auto [vertices, size] = FRing(i);
    if (FLocated.size() < size_t(i)) FLocated.resize(size_t(i));
    TLocated& located = FLocated[size_t(i - 1)];
    if (!located.index && size > IndexedRingSize && located.asked) {
      located.index = std::make_unique<TIndexedRing>();
      located.index->ring.AddRing(vertices, size);
      located.index->locator.Build(located.index->ring);
    }
    located.asked = true;
    if (located.index)
      return RingWithinRing(ring, n, [&](const TDoublePoint& p) { return located.index->locator.InOuterRingExactly(p); }, Box(i));
    return RingWithinRing(ring, n, [&](const TDoublePoint& p) { return PointInRingExactly(vertices, size, p); }, Box(i));
  }

 private:
  // Ring i's box, filed with those before it when not yet known.
  const TRingBox& Box(int32_t i) {
    if (FBoxes.size() < size_t(i)) Refresh(i);
    return FBoxes[size_t(i - 1)];
  }

  // Rings of fewer vertices are scanned: their index would cost more.
  static constexpr int32_t IndexedRingSize = 64;
  struct TIndexedRing {
    TAttrMetric ring;
    TPointLocator locator;
  };

  void Refresh(int32_t count) {
    const int32_t known = int32_t(FBoxes.size());
    for (int32_t i = known + 1; i <= count; ++i) {
      const auto [vertices, size] = FRing(i);
      FBoxes.push_back(RingBox(vertices, size));
      FUnfiled.push_back(i);
    }
    if (int32_t(FUnfiled.size()) - FInfinite <= std::max<int32_t>(16, int32_t(FFiled.size()))) return;
    FFiled.clear();
    FUnfiled.clear();
    std::vector<TDoubleRect> boxes;
    for (int32_t i = 1; i <= int32_t(FBoxes.size()); ++i) {
      if (Box(i).finite) {
        FFiled.push_back(i);
        boxes.push_back(Box(i).box);
      } else {
        FUnfiled.push_back(i);
      }
    }
    FInfinite = int32_t(FUnfiled.size());
    FIndex.Build(boxes);
  }

  TRingOf FRing;
  std::vector<TRingBox> FBoxes;  // of rings 1 up
  TBoxIndex FIndex;
  std::vector<int32_t> FFiled;    // ring numbers of the filed boxes
  std::vector<int32_t> FUnfiled;  // rings tested every time, ascending
  int32_t FInfinite = 0;          // of them, the rings whose boxes are not finite
  struct TLocated {
    bool asked = false;
    std::unique_ptr<TIndexedRing> index;  // null until built
  };
  std::vector<TLocated> FLocated;  // of rings 1 up
};

// The polygon of a list with the smallest outer ring that holds a ring,
// judged by a point of the ring off that outer ring; 0 for none. The list
// may grow between questions; the polygons in it keep their outer rings.
class TSmallestAround {
 public:
  explicit TSmallestAround(const cArrAttrMetric& list)
      : FList(list), FOuterRings([&list](int32_t i) {
          const TAttrMetric& poly = *list.GetItem(i);
          return std::pair(poly.RingVertices(1), poly.RingSize(1));
        }) {}

  int32_t Find(const TAttrVertex* ring, int32_t n) {
    FOuterRings.Candidates(ring, n, FList.Count(), FCandidates);
    int32_t around = 0;
    double least = 0;
    for (int32_t i : FCandidates) {
      if (!FOuterRings.Holds(i, ring, n)) continue;
      const double twice = TwiceArea(i);
      if (around == 0 || twice < least) {
        around = i;
        least = twice;
      }
    }
    return around;
  }

 private:
  double TwiceArea(int32_t i) {
    if (FTwiceAreas.size() < size_t(i)) FTwiceAreas.resize(size_t(i), -1);
    double& twice = FTwiceAreas[size_t(i - 1)];
    if (twice < 0) {
      const TAttrMetric& poly = *FList.GetItem(i);
      twice = std::fabs(TwiceSignedArea(poly.RingVertices(1), poly.RingSize(1)));
    }
    return twice;
  }

  const cArrAttrMetric& FList;
  TRingsAround FOuterRings;
  std::vector<double> FTwiceAreas;  // -1 until computed
  std::vector<int32_t> FCandidates;
};

// No step of an operation is defined for a coordinate that is not finite:
// boxes, grids and point tests would each answer something else.
bool AllFinite(const TAttrMetric& operand) {
  const TAttrVertex* v = operand.Vertices();
  return std::all_of(v, v + operand.VertexCount(),
                     [](const TAttrVertex& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// The outer ring's area less the holes', doubled.
double TwiceOperandArea(const TAttrMetric& operand) {
  double twice = 0;
  for (int32_t k = 1; k <= operand.RingCount(); ++k)
    twice += (k == 1 ? 1 : -1) * std::fabs(TwiceSignedArea(operand.RingVertices(k), operand.RingSize(k)));
  return twice;
}

// Rings of the operand that pass one point touch there.
bool RingsShareAPoint(const TAttrMetric& operand) {
  std::unordered_map<TPointKey, int32_t, TPointKeyHash> ringAt;
  const TAttrVertex* v = operand.Vertices();
  for (int32_t k = 1; k <= operand.RingCount(); ++k) {
    for (int32_t p = 0; p < operand.RingSize(k); ++p, ++v) {
      const auto [found, added] = ringAt.emplace(KeyOf(*v), k);
      if (!added && found->second != k) return true;
    }
  }
  return false;
}

// Every hole of the operand (a real ring from ring 2 on) lies in or on its
// outer ring. An outer ring of no area holds nothing, and the operand's
// polygon goes with its holes as the results do.
bool OuterRingHoldsItsHoles(const TAttrMetric& operand) {
  if (operand.RingCount() < 2 || !IsRealRing(operand.RingVertices(1), operand.RingSize(1))) return true;
  TRingsAround outer([&operand](int32_t) { return std::pair(operand.RingVertices(1), operand.RingSize(1)); });
  for (int32_t k = 2; k <= operand.RingCount(); ++k) {
    const TAttrVertex* hole = operand.RingVertices(k);
    const int32_t n = operand.RingSize(k);
    if (IsRealRing(hole, n) && !outer.Holds(1, hole, n)) return false;
  }
  return true;
}

// Sets a flag for the lifetime of a scope, also when the scope is left by an exception.
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  virtual ~TFlagScope() { FFlag = false; }

 private:
  bool& FFlag;
};

}  // namespace

TCrossPolyPolygonM::TCrossPolyPolygonM()
    : FOperandA(new TAttrMetric),
      FOperandB(new TAttrMetric),
      FResults(new cArrAttrMetric),
      FWorkRing(new TAttrMetric),
      FPolyA(new TPolyMetric),
      FPolyB(new TPolyMetric),
      FFinder(new TIntersect),
      FDrawPolys(new cArrPolyMetric),
      FMovedRings(new TIntCont),
      FLocatorA(new TPointLocator),
      FLocatorB(new TPointLocator),
      FNoded(new TNodedOverlay) {
  Clear();
}

TCrossPolyPolygonM::~TCrossPolyPolygonM() { Clear(); }

void TCrossPolyPolygonM::CheckNotPumping() const {
  assert(!FPumping && "the message pump of a walk must not call back into the overlay engine");
}

void TCrossPolyPolygonM::PumpMessages() {
  if (!FMessagePump) return;
  TFlagScope pumping(FPumping);
  FMessagePump();
}

void TCrossPolyPolygonM::Clear() {
  CheckNotPumping();
  FOperandA->Clear();
  FOperandB->Clear();
  FResults->Clear();
  FWorkRing->Clear();
  std::vector<TPolyPolygonArrays>().swap(FDrawArrays);
  FDrawData = TDrawData{nullptr, 0};
  FPolyA->Clear();
  FPolyB->Clear();
  FDrawPolys->Clear();
  FFinder->Clear();
}

bool TCrossPolyPolygonM::SetA(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount) {
  CheckNotPumping();
  return FOperandA->LoadPoints(points, ringSizes, ringCount);
}

bool TCrossPolyPolygonM::SetB(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount) {
  CheckNotPumping();
  return FOperandB->LoadPoints(points, ringSizes, ringCount);
}

void TCrossPolyPolygonM::ClearB() {
  CheckNotPumping();
  FOperandB->Clear();
}

bool TCrossPolyPolygonM::ResultsFromBoth() {
  CheckNotPumping();
  FResults->Clear();
  bool added = false;
  for (const TAttrMetric* operand : {FOperandA.Get(), FOperandB.Get()}) {
    if (operand->VertexCount() > 0) added = FResults->AddCopy(*operand) || added;
  }
  return added;
}

bool TCrossPolyPolygonM::ResultsFrom(const TAttrMetric& operand) {
  CheckNotPumping();
  FResults->Clear();
  return operand.VertexCount() > 0 && FResults->AddCopy(operand);
}

bool TCrossPolyPolygonM::TakeSingleResult() {
  CheckNotPumping();
  if (FResults->Count() != 1 || FResults->GetItem(1)->VertexCount() < 1) return false;
  return FOperandA->Assign(*FResults->GetItem(1));
}

bool TCrossPolyPolygonM::CloseOperands() { return FOperandA->CloseRings() && FOperandB->CloseRings(); }

bool TCrossPolyPolygonM::OpenOperands() { return FOperandA->OpenRings() && FOperandB->OpenRings(); }

bool TCrossPolyPolygonM::DedupBoth() { return FOperandA->RemoveDuplicates(0) && FOperandB->RemoveDuplicates(0); }

bool TCrossPolyPolygonM::DedupOperands() {
  bool any = false;
  for (TAttrMetric* operand : {FOperandA.Get(), FOperandB.Get()}) {
    if (operand->VertexCount() > 0) {
      operand->RemoveDuplicates(0);
      any = true;
    }
  }
  return any;
}

void TCrossPolyPolygonM::CloseResults() {
  for (int32_t i = 1; i <= FResults->Count(); ++i) FResults->GetItem(i)->CloseRings();
}

int32_t TCrossPolyPolygonM::FirstVertexContainment() const {
  if (FOperandA->VertexCount() < 1 || FOperandB->VertexCount() < 1) return 0;
  if (FirstVertexIn(*FOperandB, *FOperandA) >= RingOnBoundary) return 1;
  if (FirstVertexIn(*FOperandA, *FOperandB) >= RingOnBoundary) return 2;
  return 0;
}

int32_t TCrossPolyPolygonM::DisjointPreCheck(const TAttrMetric& a, const TAttrMetric& b) const {
  if (a.RingCount() > 1 || a.VertexCount() < 2 || b.VertexCount() < 2) return 0;
  TDoubleRect box{};
  b.GetBounds(box);
  const TAttrVertex* v = a.Vertices();
  for (int32_t i = 0; i + 1 < a.VertexCount(); ++i) {
    const TDoubleRect edge{std::min(v[i].x, v[i + 1].x), std::min(v[i].y, v[i + 1].y), std::max(v[i].x, v[i + 1].x),
                           std::max(v[i].y, v[i + 1].y)};
    if (edge.xmin <= box.xmax && edge.xmax >= box.xmin && edge.ymin <= box.ymax && edge.ymax >= box.ymin) return 0;
  }
  return FirstVertexIn(a, b) >= RingOnBoundary ? 1 : -1;
}

// The union of a contained operand that lies within the outer ring of its
// container, their edges not meeting: the container's outer ring, and the
// holes of either operand that the other does not cover.
void TCrossPolyPolygonM::ContainedUnion(const TAttrMetric& container, const TAttrMetric& contained) {
  FWorkRing->Clear();
  FWorkRing->AddRing(container.RingVertices(1), container.RingSize(1));
  AppendHoles(*FWorkRing, container, contained, false);
  AppendHoles(*FWorkRing, contained, container, false);
  FResults->AddCopy(*FWorkRing);
  FWorkRing->Clear();
}

// The intersection of an inner operand with an outer one whose edges it does
// not meet: the inner operand, and the outer one's holes that lie in it.
void TCrossPolyPolygonM::ContainedIntersection(const TAttrMetric& inner, const TAttrMetric& outer) {
  FWorkRing->Assign(inner);
  AppendHoles(*FWorkRing, outer, inner, true);
  FResults->AddCopy(*FWorkRing);
  FWorkRing->Clear();
}

void TCrossPolyPolygonM::UnionWithoutCrossings() {
  FResults->Clear();
  if (FirstVertexIn(*FOperandA, *FOperandB) >= RingOnBoundary) {
    ContainedUnion(*FOperandA, *FOperandB);
  } else if (FirstVertexIn(*FOperandB, *FOperandA) >= RingOnBoundary) {
    ContainedUnion(*FOperandB, *FOperandA);
  } else {
    ResultsFromBoth();
  }
}

bool TCrossPolyPolygonM::BeginOperation(int32_t& code) {
  FResults->Clear();
  if (!AllFinite(*FOperandA) || !AllFinite(*FOperandB)) return Fail(code, OverlayNodingFailed);
  if (!CloseOperands()) return Fail(code, OverlayCloseFailed);
  if (!DedupBoth()) return Fail(code, OverlayDedupFailed);
  FRingsTouch = false;
  for (TAttrMetric* operand : {FOperandA.Get(), FOperandB.Get()}) InsertRingTouches(*operand);
  return true;
}

// Each ring goes to the finder as a poly-polygon of its own, its number its
// tag and id, so the finder meets only edges of different rings. The rings
// are taken from the last down, so that the insert positions descend.
void TCrossPolyPolygonM::InsertRingTouches(TAttrMetric& operand) {
  if (operand.RingCount() < 2) return;
  FRingsTouch = FRingsTouch || RingsShareAPoint(operand);
  operand.ExportPolyMetric(*FPolyA);
  FFinder->Clear();
  std::vector<int32_t> firsts(size_t(FPolyA->RingCount()) + 1, 0);  // points before each ring
  for (int32_t k = 1; k <= FPolyA->RingCount(); ++k) {
    firsts[size_t(k)] = firsts[size_t(k - 1)] + (k > 1 ? FPolyA->RingSizes()[k - 2] : 0);
    FFinder->AddPolyPolygon(FPolyA->Points() + firsts[size_t(k)], FPolyA->RingSizes() + k - 1, 1, 0, 0, k, k);
  }
  TDoubleDoubleCont points;
  TIntCont positions;
  if (FFinder->Run(2, true, nullptr)) {
    // Rings within rounding of each other are noded with the operands.
    FRingsTouch = FRingsTouch || FFinder->TouchCount() > 0;
    for (int32_t k = FPolyA->RingCount(); k >= 1; --k) {
      if (!FFinder->CollectCrossings(k, double(k))) continue;
      for (int32_t i = 1; i <= FFinder->OrderedPoints().Count(); ++i) {
        points.Add(FFinder->OrderedPoints().GetItem(i));
        positions.Add(firsts[size_t(k)] + FFinder->OrderedPositions().GetItem(i));
      }
    }
  }
  FFinder->Clear();
  if (points.Count() == 0) return;
  FRingsTouch = true;
  InsertCrossingPoints(operand, points, positions);
  operand.RemoveDuplicates(0);
}

bool TCrossPolyPolygonM::HolesHeld(int32_t& code) const {
  if (!OuterRingHoldsItsHoles(*FOperandA) || !OuterRingHoldsItsHoles(*FOperandB)) return Fail(code, OverlayNodingFailed);
  return true;
}

// The walk over labelled pieces reads no tag, so operands that touch are
// not tagged; they are only held to having vertices, as tagging would.
bool TCrossPolyPolygonM::PrepareWalk(bool deduplicated, int32_t& code) {
  if (!deduplicated) return Fail(code, OverlayRededupFailed);
  if (!OpenOperands()) return Fail(code, OverlayOpenFailed);
  const bool tagged = FTouching ? FOperandA->VertexCount() > 0 && FOperandB->VertexCount() > 0 : TagVertices();
  if (!tagged) return Fail(code, OverlayTagFailed);
  return true;
}

bool TCrossPolyPolygonM::Pruned(bool done) {
  for (int32_t i = FResults->Count(); i >= 1; --i) {
    TAttrMetric& poly = *FResults->GetItem(i);
    if (poly.RingCount() < 1 || !IsRealRing(poly.RingVertices(1), poly.RingSize(1))) {
      FResults->Delete(i);
      continue;
    }
    for (int32_t k = poly.RingCount(); k >= 2; --k)
      if (!IsRealRing(poly.RingVertices(k), poly.RingSize(k))) poly.DeleteRing(k);
  }
  return done;
}

bool TCrossPolyPolygonM::UnionSteps(int32_t& code) {
  CheckNotPumping();
  if (!BeginOperation(code) || !HolesHeld(code)) return false;
  if (SameAttrMetric(FOperandA.Get(), FOperandB.Get())) {
    ResultsFromA();
    return true;
  }
  int32_t count = 0;
  if (!InsertCrossings(count)) return Fail(code, OverlayCrossingFailed);
  if (count == 0 && !FTouching) {
    UnionWithoutCrossings();
    return true;
  }
  if (!PrepareWalk(DedupBoth(), code) || !WalkUnion(code)) return false;
  if (FTouching) {
    if (FResults->Count() == 0) return Fail(code, OverlayNotSingle);
    KeepUnionHoles();
    ClearB();
    return true;
  }
  if (!TakeSingleResult()) return Fail(code, OverlayNotSingle);
  FOperandA->RemoveDuplicates(0);
  ClearB();
  FResults->Clear();
  if (!SplitOuterRings(*FOperandA, *FResults)) return Fail(code, OverlaySplitFailed);
  return true;
}

bool TCrossPolyPolygonM::DifferenceSteps(int32_t& code) {
  CheckNotPumping();
  if (!BeginOperation(code) || !HolesHeld(code)) return false;
  if (SameAttrMetric(FOperandA.Get(), FOperandB.Get())) return true;
  int32_t count = 0;
  if (!InsertCrossings(count)) return Fail(code, OverlayCrossingFailed);
  return PrepareWalk(DedupBoth(), code) && WalkDifference(code);
}

bool TCrossPolyPolygonM::IntersectionSteps(int32_t& code) {
  CheckNotPumping();
  if (!BeginOperation(code) || !HolesHeld(code)) return false;
  if (SameAttrMetric(FOperandA.Get(), FOperandB.Get())) {
    ResultsFromA();
    return true;
  }
  const int32_t disjoint = DisjointPreCheck(*FOperandA, *FOperandB);
  if (disjoint == -1) return true;
  if (disjoint == 1) {
    FResults->AddCopy(*FOperandB);
    CloseResults();
    return true;
  }
  int32_t count = 0;
  if (!InsertCrossings(count)) return Fail(code, OverlayCrossingFailed);
  if (count == 0 && !FTouching && FOperandB->RingCount() == 1) {
    FResults->Clear();
    const int32_t inner = FirstVertexContainment();
    if (inner == 1) ContainedIntersection(*FOperandA, *FOperandB);
    if (inner == 2) ContainedIntersection(*FOperandB, *FOperandA);
    CloseResults();
    return true;
  }
  return PrepareWalk(DedupOperands(), code) && WalkIntersection(code);
}

bool TCrossPolyPolygonM::InsertCrossings(int32_t& count) {
  count = 0;
  FTouching = false;
  if (FOperandA->VertexCount() < 1 || FOperandB->VertexCount() < 1) return false;
  for (TAttrMetric* operand : {FOperandA.Get(), FOperandB.Get()}) {
    for (int32_t i = 0; i < operand->VertexCount(); ++i) {
      TAttrVertex& v = operand->Vertices()[i];
      v.link = 0;
      v.inside = 0;
      v.visited = 0;
    }
  }
  FOperandA->ExportPolyMetric(*FPolyA);
  FOperandB->ExportPolyMetric(*FPolyB);
  FFinder->Clear();
  FFinder->AddPolyPolygon(FPolyA->Points(), FPolyA->RingSizes(), FPolyA->RingCount(), 0, 0, 1, 1);
  FFinder->AddPolyPolygon(FPolyB->Points(), FPolyB->RingSizes(), FPolyB->RingCount(), 0, 0, 2, 2);
  if (!FFinder->Run(2, true, nullptr)) {
    FFinder->Clear();
    return false;
  }
  // Operands that touch, or whose rings touch each other, are overlaid by
  // nodes and faces, which cut their edges themselves.
  FTouching = FFinder->TouchCount() > 0 || FRingsTouch;
  if (FTouching) {
    FFinder->Clear();
    return true;
  }
  const auto insert = [this](TAttrMetric& operand) {
    InsertCrossingPoints(operand, FFinder->OrderedPoints(), FFinder->OrderedPositions());
    return FFinder->OrderedPoints().Count();
  };
  if (!FFinder->CollectCrossings(1, 1.0)) {
    FFinder->Clear();
    return true;
  }
  count = insert(*FOperandA);
  if (FFinder->CollectCrossings(2, 2.0)) insert(*FOperandB);
  FFinder->Clear();
  return true;
}

// The finder hands the points out from the highest position down.
void TCrossPolyPolygonM::InsertCrossingPoints(TAttrMetric& operand, const TDoubleDoubleCont& points,
                                              const TIntCont& positions) {
  operand.InsertPoints(points, positions);
}

void TCrossPolyPolygonM::BuildLocators() {
  FLocatorA->Build(*FOperandA);
  FLocatorB->Build(*FOperandB);
}

RingPosition TCrossPolyPolygonM::PositionIn(int32_t op, double x, double y) const {
  return (op == 1 ? *FLocatorA : *FLocatorB).Locate(x, y);
}

RingPosition TCrossPolyPolygonM::MidpointIn(int32_t op, const TAttrVertex& a, const TAttrVertex& b) const {
  return PositionIn(op, (a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

void TCrossPolyPolygonM::TagCoincident(int32_t op) {
  const TAttrMetric& other = Other(op);
  std::unordered_map<TPointKey, int32_t, TPointKeyHash> firstAt;
  for (int32_t k = other.VertexCount(); k >= 1; --k) firstAt[KeyOf(other.Vertices()[k - 1])] = k;
  TAttrMetric& operand = Operand(op);
  for (int32_t i = 0; i < operand.VertexCount(); ++i) {
    TAttrVertex& v = operand.Vertices()[i];
    v.link = 0;
    v.visited = 0;
    v.inside = 0;
    const auto found = firstAt.find(KeyOf(v));
    if (found != firstAt.end()) {
      v.inside = 1;
      v.link = found->second;
    }
  }
}

void TCrossPolyPolygonM::TagInside(int32_t op) {
  TAttrMetric& operand = Operand(op);
  for (int32_t i = 0; i < operand.VertexCount(); ++i) {
    TAttrVertex& v = operand.Vertices()[i];
    v.inside = PositionIn(3 - op, v.x, v.y) >= RingOnBoundary ? 1 : 0;
  }
}

// A linked vertex where the operands only touch is no place to change
// operand: both of its edges run inside, or both outside, the other operand.
void TCrossPolyPolygonM::ClearTouchingLinks(int32_t op) {
  TAttrMetric& operand = Operand(op);
  for (int32_t g = 1; g <= operand.VertexCount(); ++g) {
    TAttrVertex& v = operand.Vertices()[g - 1];
    int32_t prev = 0;
    int32_t next = 0;
    if (v.link == 0 || !RingNeighbours(op, g, prev, next)) continue;
    const TAttrVertex& before = operand.Vertices()[prev - 1];
    const TAttrVertex& after = operand.Vertices()[next - 1];
    if (before.inside != after.inside) continue;
    const RingPosition a = MidpointIn(3 - op, before, v);
    const RingPosition b = MidpointIn(3 - op, after, v);
    if (a == b && a != RingOnBoundary) {
      v.link = 0;
      if (a == RingOutside) v.inside = 0;
    }
  }
}

bool TCrossPolyPolygonM::TagVertices() {
  if (FOperandA->VertexCount() < 1 || FOperandB->VertexCount() < 1) return false;
  BuildLocators();
  for (int32_t op : {1, 2}) TagCoincident(op);
  for (int32_t op : {1, 2}) TagInside(op);
  for (int32_t op : {1, 2}) ClearTouchingLinks(op);
  return true;
}

bool TCrossPolyPolygonM::RingNeighbours(int32_t op, int32_t i, int32_t& prev, int32_t& next) const {
  prev = 0;
  next = 0;
  const TAttrMetric& operand = Operand(op);
  int32_t ring = 0;
  int32_t position = 0;
  if (!operand.LocateVertex(i, ring, position)) return false;
  const int32_t size = operand.RingSize(ring);
  int32_t first = 0;
  operand.GlobalIndex(ring, 1, first);
  prev = position == 1 ? first + size - 1 : i - 1;
  next = position == size ? first : i + 1;
  return true;
}

bool TCrossPolyPolygonM::IsSharedEdge(int32_t op, int32_t a, int32_t b) const {
  const TAttrVertex& va = Operand(op).Vertices()[a - 1];
  const TAttrVertex& vb = Operand(op).Vertices()[b - 1];
  if (va.link == 0 || vb.link == 0) return false;
  const int32_t otherOp = 3 - op;
  int32_t prev = 0;
  int32_t next = 0;
  if (!RingNeighbours(otherOp, va.link, prev, next)) return false;
  const TAttrVertex* otherVertices = Operand(otherOp).Vertices();
  return otherVertices[prev - 1].link == b || otherVertices[next - 1].link == b;
}

bool TCrossPolyPolygonM::ChooseNext(TOverlayOp walk, int32_t op, int32_t cur, int32_t& next) {
  next = 0;
  int32_t neighbours[2] = {0, 0};
  if ((op != 1 && op != 2) || !RingNeighbours(op, cur, neighbours[0], neighbours[1])) return false;
  TAttrMetric& operand = Operand(op);
  for (int32_t c : neighbours) {
    TAttrVertex& candidate = operand.Vertices()[c - 1];
    if (candidate.visited) continue;
    candidate.visited = 1;
    if (walk == TOverlayOp::Union && ((candidate.inside == 1 && candidate.link <= 0) || IsSharedEdge(op, c, cur))) continue;
    if (walk == TOverlayOp::Intersection && candidate.inside == 0) continue;
    const RingPosition r = MidpointIn(3 - op, candidate, operand.Vertices()[cur - 1]);
    bool accepted = false;
    switch (walk) {
      case TOverlayOp::Union:
        accepted = r <= RingOnBoundary;
        break;
      case TOverlayOp::Intersection:
        accepted = r >= RingOnBoundary;
        break;
      case TOverlayOp::Difference:
        accepted = op == 1 ? r < RingOnBoundary : r > RingOnBoundary;
        break;
    }
    if (accepted) {
      next = c;
      return true;
    }
    candidate.visited = 0;
  }
  return false;
}

bool TCrossPolyPolygonM::StartsRing(TOverlayOp walk, int32_t op, const TAttrVertex& v) const {
  switch (walk) {
    case TOverlayOp::Union:
      return !(v.inside == 1 && v.link <= 0);  // outside the other operand, or linked
    case TOverlayOp::Intersection:
      return v.inside == 1;
    case TOverlayOp::Difference:
      return op == 1 ? v.inside == 0 || v.link > 0 : v.inside == 1;
  }
  return false;
}

bool TCrossPolyPolygonM::TraceRing(TOverlayOp walk, int32_t op, int32_t v, bool& linked, int32_t& code) {
  FWorkRing->Clear();
  FFirstPiece = TFirstPiece{};
  linked = false;
  const auto step = [this](int32_t from, int32_t piecesOp, int32_t to) {
    if (!FFirstPiece.found) FFirstPiece = TFirstPiece{true, piecesOp, from, to};
    return to;
  };
  for (;;) {
    if (walk == TOverlayOp::Intersection && FWorkRing->VertexCount() % 10 == 0) PumpMessages();
    const TAttrVertex current = Operand(op).Vertices()[v - 1];
    FWorkRing->AppendVertex(current);
    int32_t next = 0;
    if (current.link > Other(op).VertexCount()) {
      code = OverlayNoNeighbours;
      return false;
    }
    if (current.link > 0) {
      linked = true;
      Other(op).Vertices()[current.link - 1].visited = 1;
      if (ChooseNext(walk, op, v, next)) {
        v = step(v, op, next);
        continue;
      }
      op = 3 - op;
      v = current.link;
    }
    int32_t prev = 0;
    if (!RingNeighbours(op, v, prev, next)) {
      code = OverlayNoNeighbours;
      return false;
    }
    const TAttrVertex* vertices = Operand(op).Vertices();
    if (vertices[prev - 1].visited && vertices[next - 1].visited) return true;
    if (!ChooseNext(walk, op, v, next)) return true;
    v = step(v, op, next);
  }
}

// A whole ring of an operand that the walk keeps lies wholly in the result's
// boundary: an outer ring of A, or one of B in the intersection, bounds the
// result from outside and a hole from inside; in the difference B's rings
// bound it the other way round (B's outer ring cuts a hole, B's hole leaves
// an island).
TCrossPolyPolygonM::TRingRole TCrossPolyPolygonM::WholeRingRole(TOverlayOp walk, int32_t op, int32_t v) const {
  int32_t ring = 0;
  int32_t position = 0;
  if (!Operand(op).LocateVertex(v, ring, position)) return TRingRole::Traced;
  const bool outer = (ring == 1) != (walk == TOverlayOp::Difference && op == 2);
  return outer ? TRingRole::Outer : TRingRole::Hole;
}

// The piece that the trace took first bounds the result on the side of its
// operand's interior, but for a piece of B in a difference, which bounds it
// on the side away from B's interior.
bool TCrossPolyPolygonM::ResultLeftOfFirstPiece(TOverlayOp walk) const {
  if (!FFirstPiece.found) return true;
  const TAttrMetric& operand = Operand(FFirstPiece.op);
  int32_t ring = 0;
  int32_t position = 0;
  int32_t prev = 0;
  int32_t next = 0;
  if (!operand.LocateVertex(FFirstPiece.from, ring, position) || !RingNeighbours(FFirstPiece.op, FFirstPiece.from, prev, next))
    return true;
  const bool counterClockwise = FCounterClockwise[size_t(FFirstPiece.op - 1)][size_t(ring - 1)];
  // The interior lies left of a counter-clockwise outer ring and right of a
  // counter-clockwise hole, as the ring runs.
  const bool interiorLeft = (ring == 1) == counterClockwise;
  const bool alongRing = FFirstPiece.to == next;
  return (interiorLeft == alongRing) != (walk == TOverlayOp::Difference && FFirstPiece.op == 2);
}

// A traced ring keeps the result on one side all along; split where it
// passes a point twice, each part bounds the result from outside where it
// turns round the result (counter-clockwise with the result on its left),
// and is a hole otherwise, an island in a hole of another result included.
void TCrossPolyPolygonM::FinishRing(TOverlayOp walk, TRingRole role) {
  const bool resultLeft = role == TRingRole::Traced && ResultLeftOfFirstPiece(walk);
  const int32_t n = FWorkRing->VertexCount();
  if (PassesAPointTwice(FWorkRing->Vertices(), size_t(n))) {
    const std::vector<TAttrVertex> traced(FWorkRing->Vertices(), FWorkRing->Vertices() + n);
    std::vector<std::vector<TAttrVertex>> parts;
    SplitAtRepeatedPoints(traced, parts);
    std::erase_if(parts, [](const std::vector<TAttrVertex>& part) { return !IsRealRing(part.data(), int32_t(part.size())); });
    if (parts.size() > 1) {
      for (const std::vector<TAttrVertex>& part : parts) {
        SetRing(part);
        FileWorkRing(walk, role, resultLeft);
      }
      return;
    }
    SetRing(traced);
  }
  FileWorkRing(walk, role, resultLeft);
}

void TCrossPolyPolygonM::FileWorkRing(TOverlayOp walk, TRingRole role, bool resultLeft) {
  const TAttrVertex* ring = FWorkRing->Vertices();
  const int32_t n = FWorkRing->VertexCount();
  if (walk == TOverlayOp::Union) {
    // The union sorts its rings into outer rings and holes by nesting.
    if (FResults->Count() == 0) {
      FResults->AddCopy(*FWorkRing);
    } else if (n > 2) {
      FResults->GetItem(1)->AddRing(ring, n);
    }
    return;
  }
  const bool outer = role == TRingRole::Outer || (role == TRingRole::Traced && (RingOrientation(ring, n) > 0) == resultLeft);
  if (outer) {
    FResults->AddCopy(*FWorkRing);
  } else {
    FLateHoles.emplace_back(ring, ring + n);
  }
}

void TCrossPolyPolygonM::AddLateHoles() {
  TSmallestAround smallest(*FResults);
  for (const std::vector<TAttrVertex>& hole : FLateHoles) {
    const int32_t around = smallest.Find(hole.data(), int32_t(hole.size()));
    if (around > 0) {
      FResults->GetItem(around)->AddRing(hole.data(), int32_t(hole.size()));
      continue;
    }
    SetRing(hole);
    FResults->AddCopy(*FWorkRing);
  }
  FLateHoles.clear();
}

bool TCrossPolyPolygonM::Walk(TOverlayOp walk, int32_t& code) {
  code = 0;
  FResults->Clear();
  if (FOperandA->VertexCount() < 1 || FOperandB->VertexCount() < 1) {
    code = OverlayNoVertex;
    return false;
  }
  if (FTouching) {
    if (!WalkNoded(walk)) return Fail(code, OverlayNodingFailed);
    CloseResults();
    return true;
  }
  BuildLocators();
  for (int32_t op : {1, 2}) {
    const TAttrMetric& operand = Operand(op);
    std::vector<bool>& counterClockwise = FCounterClockwise[size_t(op - 1)];
    counterClockwise.clear();
    for (int32_t k = 1; k <= operand.RingCount(); ++k)
      counterClockwise.push_back(TwiceSignedArea(operand.RingVertices(k), operand.RingSize(k)) > 0);
  }
  bool secondPass = false;
  FWorkRing->Clear();
  FLateHoles.clear();
  // Each scan begins again at an operand's first vertex, but every vertex
  // before scanFrom is visited and so passed over: the scan marks each
  // vertex it examines, and a choice that takes a mark back takes it from a
  // vertex that had none. Scanning from there keeps a walk of many rings
  // from passing over all vertices again for each ring.
  int32_t scanFrom[2] = {1, 1};
  for (;;) {
    bool started = false;
    for (int32_t op = 1; op <= 2 && !started; ++op) {
      const int32_t limit = secondPass ? Operand(op).VertexCount() : Operand(op).RingSize(1);
      int32_t& from = scanFrom[size_t(op - 1)];
      for (int32_t v = from; v <= limit && !started; ++v) {
        TAttrVertex& vertex = Operand(op).Vertices()[v - 1];
        if (v == from) ++from;
        if (vertex.visited) continue;
        vertex.visited = 1;
        if (!StartsRing(walk, op, vertex)) continue;
        started = true;
        if (walk == TOverlayOp::Difference && op == 2) secondPass = true;
        bool linked = false;
        if (!TraceRing(walk, op, v, linked, code)) return false;
        FinishRing(walk, linked || walk == TOverlayOp::Union ? TRingRole::Traced : WholeRingRole(walk, op, v));
      }
    }
    if (started) continue;
    if (secondPass) break;
    secondPass = true;
  }
  AddLateHoles();
  FWorkRing->Clear();
  CloseResults();
  code = 0;
  return true;
}

bool TCrossPolyPolygonM::WalkNoded(TOverlayOp walk) {
  const auto pump = [this](size_t ringSize) {
    if (ringSize % 10 == 0) PumpMessages();
  };
  std::vector<std::vector<TAttrVertex>> rings;
  const bool noded =
      FNoded->Rings(*FOperandA, *FOperandB, walk, rings, walk == TOverlayOp::Intersection ? pump : std::function<void(size_t)>());
  for (int32_t op : {1, 2}) {
    for (int32_t i = 0; i < Operand(op).VertexCount(); ++i) Operand(op).Vertices()[i].visited = 1;
  }
  if (!noded) return false;
  if (FNoded->Reduced(0) || FNoded->Reduced(1)) {
    AnswerWithoutReduced(walk);
    return true;
  }
  return AssemblePolygons(rings);
}

// An operand that snap rounding reduces to nothing is narrower than the
// grid's step everywhere, so the exact answer lies within the grid's reach
// of the answer without it: the other operand as given, or nothing. Where
// both are reduced, the one of less area counts as nothing.
void TCrossPolyPolygonM::AnswerWithoutReduced(TOverlayOp walk) {
  const bool reducedA = FNoded->Reduced(0);
  const bool reducedB = FNoded->Reduced(1);
  const bool withoutA = reducedA && (!reducedB || TwiceOperandArea(*FOperandA) <= TwiceOperandArea(*FOperandB));
  FResults->Clear();
  if (walk == TOverlayOp::Union) FResults->AddCopy(withoutA ? *FOperandB : *FOperandA);
  if (walk == TOverlayOp::Difference && !withoutA) FResults->AddCopy(*FOperandA);
}

// Rings that turn counter-clockwise bound a result from outside; each of
// the others is a hole of the smallest of them around it. A hole that no
// outer ring holds means the rings contradict each other: false.
bool TCrossPolyPolygonM::AssemblePolygons(const std::vector<std::vector<TAttrVertex>>& rings) {
  FResults->Clear();
  std::vector<int> turns;
  for (const std::vector<TAttrVertex>& ring : rings) {
    const int32_t n = int32_t(ring.size());
    turns.push_back(IsRealRing(ring.data(), n) ? RingOrientation(ring.data(), n) : 0);
  }
  for (size_t i = 0; i < rings.size(); ++i) {
    if (turns[i] <= 0) continue;
    SetRing(rings[i]);
    FResults->AddCopy(*FWorkRing);
  }
  FWorkRing->Clear();
  TSmallestAround smallest(*FResults);
  for (size_t i = 0; i < rings.size(); ++i) {
    if (turns[i] >= 0) continue;
    const std::vector<TAttrVertex>& hole = rings[i];
    const int32_t around = smallest.Find(hole.data(), int32_t(hole.size()));
    if (around == 0) return false;
    FResults->GetItem(around)->AddRing(hole.data(), int32_t(hole.size()));
  }
  return true;
}

void TCrossPolyPolygonM::SetRing(const std::vector<TAttrVertex>& ring) {
  FWorkRing->Clear();
  FWorkRing->AddRing(ring.data(), int32_t(ring.size()));
}

void TCrossPolyPolygonM::KeepUnionHoles() {
  FOperandA->Clear();
  const bool oneRing = FResults->Count() == 1 && FResults->GetItem(1)->RingCount() == 1;
  for (int32_t i = 1; i <= FResults->Count(); ++i) {
    const TAttrMetric& poly = *FResults->GetItem(i);
    for (int32_t k = oneRing ? 1 : 2; k <= poly.RingCount(); ++k) FOperandA->AddRing(poly.RingVertices(k), poly.RingSize(k));
  }
}

void TCrossPolyPolygonM::SetRingAlone(const TAttrMetric& poly, int32_t k) {
  FWorkRing->Clear();
  FWorkRing->AddRing(poly.RingVertices(k), poly.RingSize(k));
}

bool TCrossPolyPolygonM::SplitOuterRings(TAttrMetric& poly, cArrAttrMetric& list) {
  FMovedRings->Reset();
  list.Clear();
  if (poly.RingCount() < 1 || poly.VertexCount() < 3) return false;
  if (poly.RingCount() == 1) {
    list.AddCopy(poly);
    return true;
  }
  TRingsAround rings([&poly](int32_t k) { return std::pair(poly.RingVertices(k), poly.RingSize(k)); });
  std::vector<int32_t> candidates;
  for (int32_t i = poly.RingCount(); i >= 1; --i) {
    if (poly.RingSize(i) < 1) continue;
    rings.Candidates(poly.RingVertices(i), poly.RingSize(i), poly.RingCount(), candidates);
    const bool contained = std::any_of(candidates.begin(), candidates.end(),
                                       [&](int32_t k) { return k != i && rings.Holds(k, poly.RingVertices(i), poly.RingSize(i)); });
    if (contained) continue;
    SetRingAlone(poly, i);
    list.AddCopy(*FWorkRing);
    FMovedRings->Add(i);
  }
  if (list.Count() == 0) return false;
  poly.DeleteRings({FMovedRings->Items(), size_t(FMovedRings->Count())});
  TSmallestAround smallest(list);
  for (int32_t k = poly.RingCount(); k >= 1; --k) {
    SetRingAlone(poly, k);
    const int32_t container = smallest.Find(FWorkRing->Vertices(), FWorkRing->VertexCount());
    if (container > 0) list.GetItem(container)->AddRing(FWorkRing->Vertices(), FWorkRing->VertexCount());
  }
  FWorkRing->Clear();
  return true;
}

bool TCrossPolyPolygonM::ResultsAsPolyMetrics() {
  FDrawPolys->Clear();
  if (FResults->Count() == 0) return false;
  FDrawPolys->AddNew(FResults->Count());
  for (int32_t i = 1; i <= FResults->Count(); ++i) FResults->GetItem(i)->ExportPolyMetric(*FDrawPolys->GetItem(i));
  return true;
}

bool TCrossPolyPolygonM::GetDrawData(const TDrawData*& data) {
  CheckNotPumping();
  data = nullptr;
  std::vector<TPolyPolygonArrays>().swap(FDrawArrays);
  FDrawData = TDrawData{nullptr, 0};
  if (!ResultsAsPolyMetrics()) return false;
  for (int32_t i = 1; i <= FDrawPolys->Count(); ++i) {
    const TPolyMetric& poly = *FDrawPolys->GetItem(i);
    FDrawArrays.push_back(TPolyPolygonArrays{poly.Points(), poly.RingSizes(), poly.PointCount(), poly.RingCount()});
  }
  FDrawData = TDrawData{FDrawArrays.data(), int32_t(FDrawArrays.size())};
  data = &FDrawData;
  return true;
}
