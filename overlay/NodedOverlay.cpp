#include "overlay/NodedOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "overlay/Geometry.h"
#include "overlay/Orientation.h"

namespace {

// The grid's step in x (in y) is this power of two times the power of two
// above the largest x (y): the spacing of doubles at that coordinate, so that
// rounding moves a point by at most half of it, and leaves the points as
// large as it where they are. Each axis has its own step, so that a shape
// thin in x but long in y keeps its width; scaling one axis by a power of
// two changes no side or crossing.
constexpr int GridStepExponent = -53;

// By how much the edge a->b of weight w adds to the winding number at p, a
// point on no edge (Sunday's crossing rule, decided exactly).
int32_t WindingStep(const TDoublePoint& a, const TDoublePoint& b, int32_t w, const TDoublePoint& p) {
  if (a.y <= p.y) return b.y > p.y && Orient2d(a, b, p) > 0 ? w : 0;
  return b.y <= p.y && Orient2d(a, b, p) < 0 ? -w : 0;
}

bool Lower(const TDoublePoint& p, const TDoublePoint& q) { return p.y < q.y || (p.y == q.y && p.x < q.x); }

// The planar graph of the cut pieces: nodes, edges that coincide merged,
// half-edges 2e (from the lower-numbered node) and 2e + 1 around every
// node counter-clockwise, and the faces they bound.
class TPlanarGraph {
 public:
  // Room for about the given number of pieces.
  explicit TPlanarGraph(size_t pieces);
  void AddPiece(const TDoublePoint& from, const TDoublePoint& to, const int32_t (&winding)[2]);
  // Drops the edges across which no winding number changes, orders the
  // half-edges around their nodes and finds the faces with their winding
  // numbers.
  void Build();
  bool InResult(TOverlayOp op, int32_t face) const;
  // Whether an edge still bounds operand op once built: snap rounding may
  // reduce an operand narrower than the grid to nothing.
  bool Bounds(int32_t op) const {
    return std::any_of(FEdges.begin(), FEdges.end(), [op](const TEdge& e) { return e.winding[op] != 0; });
  }
  std::vector<std::vector<TAttrVertex>> Boundary(TOverlayOp op, const std::function<void(size_t)>& beforeVertex) const;

 private:
  struct TEdge {
    int32_t lo;
    int32_t hi;
    int32_t winding[2];  // across lo->hi
  };
  int32_t Node(const TDoublePoint& point);
  int32_t Origin(int32_t h) const { return h % 2 == 0 ? FEdges[size_t(h / 2)].lo : FEdges[size_t(h / 2)].hi; }
  int32_t Destination(int32_t h) const { return Origin(h ^ 1); }
  int32_t Winding(int32_t h, int32_t op) const {
    const int32_t w = FEdges[size_t(h / 2)].winding[op];
    return h % 2 == 0 ? w : -w;
  }
  // The half-edge that follows h round the face on its left.
  int32_t Next(int32_t h) const;
  void OrderAroundNodes();
  void FindFaces();
  // The winding numbers at each part's lowest node (the map's values, keyed
  // by the part) against the edges of the other parts.
  std::unordered_map<int32_t, std::array<int32_t, 2>> WindingAround(
      const std::unordered_map<int32_t, int32_t>& lowest, const std::function<int32_t(int32_t)>& partOf) const;
  void WindFaces();

  std::vector<TDoublePoint> FNodes;
  std::unordered_map<TPointKey, int32_t, TPointKeyHash> FNodeAt;
  std::vector<TEdge> FEdges;
  std::unordered_map<uint64_t, int32_t> FEdgeAt;
  std::vector<std::vector<int32_t>> FLeaving;  // per node, counter-clockwise
  std::vector<int32_t> FPlace;                 // a half-edge's place in FLeaving of its origin
  std::vector<int32_t> FFace;                  // per half-edge, the face on its left
  std::vector<int32_t> FFaceStart;             // per face, a half-edge of it
  std::vector<std::array<int32_t, 2>> FFaceWinding;
};

TPlanarGraph::TPlanarGraph(size_t pieces) {
  FNodes.reserve(pieces);
  FNodeAt.reserve(pieces);
  FEdges.reserve(pieces);
  FEdgeAt.reserve(pieces);
}

int32_t TPlanarGraph::Node(const TDoublePoint& point) {
  const auto [found, added] = FNodeAt.emplace(TPointKey(point.x, point.y), int32_t(FNodes.size()));
  if (added) FNodes.push_back(point);
  return found->second;
}

void TPlanarGraph::AddPiece(const TDoublePoint& from, const TDoublePoint& to, const int32_t (&winding)[2]) {
  const int32_t a = Node(from);
  const int32_t b = Node(to);
  if (a == b) return;
  const int32_t lo = std::min(a, b);
  const int32_t hi = std::max(a, b);
  const uint64_t key = uint64_t(uint32_t(lo)) << 32 | uint32_t(hi);
  const auto [found, added] = FEdgeAt.emplace(key, int32_t(FEdges.size()));
  if (added) FEdges.push_back(TEdge{lo, hi, {0, 0}});
  TEdge& edge = FEdges[size_t(found->second)];
  const int32_t sign = a == lo ? 1 : -1;
  for (int32_t op = 0; op < 2; ++op) edge.winding[op] += sign * winding[op];
}

void TPlanarGraph::Build() {
  std::erase_if(FEdges, [](const TEdge& e) { return e.winding[0] == 0 && e.winding[1] == 0; });
  FEdgeAt.clear();
  OrderAroundNodes();
  FindFaces();
  WindFaces();
}

void TPlanarGraph::OrderAroundNodes() {
  FLeaving.assign(FNodes.size(), {});
  for (int32_t h = 0; h < int32_t(2 * FEdges.size()); ++h) FLeaving[size_t(Origin(h))].push_back(h);
  FPlace.assign(2 * FEdges.size(), 0);
  for (size_t node = 0; node < FNodes.size(); ++node) {
    const TDoublePoint& p = FNodes[node];
    // Directions from p: the upper half-plane (and along +x) first, each
    // half counter-clockwise; no two half-edges leave p the same way.
    const auto lowerHalf = [&](int32_t h) { return Lower(FNodes[size_t(Destination(h))], p); };
    std::vector<int32_t>& leaving = FLeaving[node];
    std::sort(leaving.begin(), leaving.end(), [&](int32_t g, int32_t h) {
      const bool gLower = lowerHalf(g);
      const bool hLower = lowerHalf(h);
      if (gLower != hLower) return hLower;
      return Orient2d(p, FNodes[size_t(Destination(g))], FNodes[size_t(Destination(h))]) > 0;
    });
    for (size_t i = 0; i < leaving.size(); ++i) FPlace[size_t(leaving[i])] = int32_t(i);
  }
}

int32_t TPlanarGraph::Next(int32_t h) const {
  const std::vector<int32_t>& around = FLeaving[size_t(Destination(h))];
  const size_t back = size_t(FPlace[size_t(h ^ 1)]);
  return around[(back + around.size() - 1) % around.size()];
}

void TPlanarGraph::FindFaces() {
  FFace.assign(2 * FEdges.size(), -1);
  FFaceStart.clear();
  for (int32_t h = 0; h < int32_t(FFace.size()); ++h) {
    if (FFace[size_t(h)] >= 0) continue;
    const int32_t face = int32_t(FFaceStart.size());
    FFaceStart.push_back(h);
    for (int32_t g = h; FFace[size_t(g)] < 0; g = Next(g)) FFace[size_t(g)] = face;
  }
}

// Only an edge whose ends lie on both sides of a node's y (its lower end at
// or below it) can add to the node's winding numbers: the nodes are taken
// upwards, and each is counted against the edges that span its y then, which
// a sweep keeps, rather than against every edge of the graph.
std::unordered_map<int32_t, std::array<int32_t, 2>> TPlanarGraph::WindingAround(
    const std::unordered_map<int32_t, int32_t>& lowest, const std::function<int32_t(int32_t)>& partOf) const {
  std::unordered_map<int32_t, std::array<int32_t, 2>> windings;
  std::vector<std::pair<int32_t, int32_t>> nodes(lowest.begin(), lowest.end());  // part, node
  const auto y = [this](int32_t node) { return FNodes[size_t(node)].y; };
  std::sort(nodes.begin(), nodes.end(), [&](const auto& m, const auto& n) { return y(m.second) < y(n.second); });
  std::vector<int32_t> rising(FEdges.size());
  std::iota(rising.begin(), rising.end(), 0);
  const auto bottom = [&](int32_t e) { return std::min(y(FEdges[size_t(e)].lo), y(FEdges[size_t(e)].hi)); };
  const auto top = [&](int32_t e) { return std::max(y(FEdges[size_t(e)].lo), y(FEdges[size_t(e)].hi)); };
  std::sort(rising.begin(), rising.end(), [&](int32_t e, int32_t f) { return bottom(e) < bottom(f); });
  std::vector<int32_t> spanning;
  size_t next = 0;
  for (const auto& [part, node] : nodes) {
    const TDoublePoint& p = FNodes[size_t(node)];
    while (next < rising.size() && bottom(rising[next]) <= p.y) spanning.push_back(rising[next++]);
    std::erase_if(spanning, [&](int32_t e) { return top(e) <= p.y; });
    std::array<int32_t, 2> around{0, 0};
    for (const int32_t e : spanning) {
      const TEdge& edge = FEdges[size_t(e)];
      if (partOf(edge.lo) == part) continue;
      for (int32_t op = 0; op < 2; ++op)
        around[size_t(op)] += WindingStep(FNodes[size_t(edge.lo)], FNodes[size_t(edge.hi)], edge.winding[op], p);
    }
    windings[part] = around;
  }
  return windings;
}

// Each connected part of the graph is wound from the face around it: its
// winding numbers are those of the part's lowest node against the edges of
// every other part (which pass through none of its nodes), and stepping
// across an edge changes them by the edge's winding.
void TPlanarGraph::WindFaces() {
  std::vector<int32_t> part(FNodes.size());
  std::iota(part.begin(), part.end(), 0);
  const auto root = [&part](int32_t node) {
    while (part[size_t(node)] != node) node = part[size_t(node)] = part[size_t(part[size_t(node)])];
    return node;
  };
  for (const TEdge& e : FEdges) part[size_t(root(e.lo))] = root(e.hi);
  std::unordered_map<int32_t, int32_t> lowest;  // part root -> its lowest node
  for (int32_t node = 0; node < int32_t(FNodes.size()); ++node) {
    if (FLeaving[size_t(node)].empty()) continue;
    const auto [found, added] = lowest.emplace(root(node), node);
    if (!added && Lower(FNodes[size_t(node)], FNodes[size_t(found->second)])) found->second = node;
  }
  const std::unordered_map<int32_t, std::array<int32_t, 2>> windings = WindingAround(lowest, root);
  FFaceWinding.assign(FFaceStart.size(), {0, 0});
  std::vector<bool> known(FFaceStart.size(), false);
  std::vector<int32_t> queue;
  for (const auto& [partRoot, node] : lowest) {
    // Every half-edge leaves the lowest node upwards or along +x; the face
    // below the node lies left of the last of them.
    const int32_t outside = FFace[size_t(FLeaving[size_t(node)].back())];
    FFaceWinding[size_t(outside)] = windings.at(partRoot);
    known[size_t(outside)] = true;
    queue.push_back(outside);
  }
  while (!queue.empty()) {
    const int32_t face = queue.back();
    queue.pop_back();
    const int32_t start = FFaceStart[size_t(face)];
    int32_t h = start;
    do {
      const int32_t beyond = FFace[size_t(h ^ 1)];
      if (!known[size_t(beyond)]) {
        for (int32_t op = 0; op < 2; ++op)
          FFaceWinding[size_t(beyond)][size_t(op)] = FFaceWinding[size_t(face)][size_t(op)] - Winding(h, op);
        known[size_t(beyond)] = true;
        queue.push_back(beyond);
      }
      h = Next(h);
    } while (h != start);
  }
}

bool TPlanarGraph::InResult(TOverlayOp op, int32_t face) const {
  const bool inA = FFaceWinding[size_t(face)][0] > 0;
  const bool inB = FFaceWinding[size_t(face)][1] > 0;
  switch (op) {
    case TOverlayOp::Union:
      return inA || inB;
    case TOverlayOp::Intersection:
      return inA && inB;
    case TOverlayOp::Difference:
      return inA && !inB;
  }
  return false;
}

std::vector<std::vector<TAttrVertex>> TPlanarGraph::Boundary(TOverlayOp op,
                                                             const std::function<void(size_t)>& beforeVertex) const {
  const int32_t halfEdges = int32_t(FFace.size());
  std::vector<bool> bounding(size_t(halfEdges), false);
  for (int32_t h = 0; h < halfEdges; ++h)
    bounding[size_t(h)] = InResult(op, FFace[size_t(h)]) && !InResult(op, FFace[size_t(h ^ 1)]);
  std::vector<bool> used(size_t(halfEdges), false);
  std::vector<std::vector<TAttrVertex>> rings;
  for (int32_t first = 0; first < halfEdges; ++first) {
    if (!bounding[size_t(first)] || used[size_t(first)]) continue;
    std::vector<TAttrVertex> ring;
    // The result lies left of the half-edge arriving at a node and fills
    // the turn clockwise from the way back up to the next bounding edge.
    for (int32_t h = first; !used[size_t(h)];) {
      used[size_t(h)] = true;
      if (beforeVertex) beforeVertex(ring.size());
      const TDoublePoint& p = FNodes[size_t(Origin(h))];
      ring.push_back(TAttrVertex{p.x, p.y, 0, 0, 0});
      const std::vector<int32_t>& around = FLeaving[size_t(Destination(h))];
      size_t place = size_t(FPlace[size_t(h ^ 1)]);
      do {
        place = (place + around.size() - 1) % around.size();
      } while (!bounding[size_t(around[place])]);
      h = around[place];
    }
    SplitAtRepeatedPoints(ring, rings);
  }
  return rings;
}

}  // namespace

bool PassesAPointTwice(const TAttrVertex* ring, size_t n) {
  std::unordered_set<TPointKey, TPointKeyHash> passed;
  passed.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (!passed.emplace(ring[i].x, ring[i].y).second) return true;
  return false;
}

void SplitAtRepeatedPoints(const std::vector<TAttrVertex>& ring, std::vector<std::vector<TAttrVertex>>& rings) {
  if (!PassesAPointTwice(ring.data(), ring.size())) {
    rings.push_back(ring);
    return;
  }
  std::vector<TAttrVertex> open;
  std::unordered_map<TPointKey, size_t, TPointKeyHash> at;  // a point of open and its place there
  for (const TAttrVertex& v : ring) {
    const auto [found, isNew] = at.emplace(TPointKey(v.x, v.y), open.size());
    if (isNew) {
      open.push_back(v);
      continue;
    }
    // The loop since the earlier visit closes on v, which stays in open.
    const size_t start = found->second;
    rings.emplace_back(open.begin() + std::ptrdiff_t(start), open.end());
    for (size_t i = start + 1; i < open.size(); ++i) at.erase(TPointKey(open[i].x, open[i].y));
    open.resize(start + 1);
  }
  rings.push_back(std::move(open));
}

int RingOrientation(const TAttrVertex* ring, int32_t n) {
  while (n > 1 && SamePlace(ring[n - 1].x, ring[n - 1].y, ring[0].x, ring[0].y)) --n;
  if (n < 3) return 0;
  const auto at = [ring](int32_t i) { return TDoublePoint{ring[i].x, ring[i].y}; };
  int32_t low = 0;
  for (int32_t i = 1; i < n; ++i)
    if (Lower(at(i), at(low))) low = i;
  return Orient2d(at((low + n - 1) % n), at(low), at((low + 1) % n));
}

void TNodedOverlay::AddSegments(const TAttrMetric& operand, int32_t op) {
  for (int32_t k = 1; k <= operand.RingCount(); ++k) {
    const TAttrVertex* ring = operand.RingVertices(k);
    const int32_t n = operand.RingSize(k);
    const double twice = TwiceSignedArea(ring, n);
    if (twice == 0) continue;
    // The operand's interior lies left of a counter-clockwise outer ring and
    // right of a counter-clockwise hole.
    const int32_t w = (k == 1) == (twice > 0) ? 1 : -1;
    for (int32_t p = 0; p < n; ++p) {
      const TAttrVertex& v = ring[p];
      const TAttrVertex& u = ring[(p + 1) % n];
      if (SamePlace(v.x, v.y, u.x, u.y)) continue;
      TDoubleSegment segment{{v.x, v.y}, {u.x, u.y}, {0, 0}};
      segment.winding[op] = w;
      FSegments.push_back(segment);
    }
  }
}

bool TNodedOverlay::ChooseGrid() {
  double largest[2] = {0, 0};
  for (const TDoubleSegment& s : FSegments) {
    largest[0] = std::max({largest[0], std::fabs(s.from.x), std::fabs(s.to.x)});
    largest[1] = std::max({largest[1], std::fabs(s.from.y), std::fabs(s.to.y)});
  }
  for (int axis = 0; axis < 2; ++axis) {
    if (!std::isfinite(largest[axis])) return false;
    int exponent = 0;
    std::frexp(largest[axis], &exponent);  // largest < 2^exponent
    FStepExponent[axis] = exponent + GridStepExponent;
  }
  return true;
}

TDoublePoint TNodedOverlay::FromGrid(const TGridPoint& point) const {
  return TDoublePoint{std::ldexp(double(point.x), FStepExponent[0]), std::ldexp(double(point.y), FStepExponent[1])};
}

bool TNodedOverlay::Rings(const TAttrMetric& a, const TAttrMetric& b, TOverlayOp op,
                          std::vector<std::vector<TAttrVertex>>& rings, const std::function<void(size_t)>& beforeVertex) {
  rings.clear();
  FReduced[0] = FReduced[1] = false;
  FSegments.clear();
  FSegments.reserve(size_t(a.VertexCount()) + size_t(b.VertexCount()));
  AddSegments(a, 0);
  AddSegments(b, 1);
  if (!ChooseGrid()) return false;
  std::vector<TGridSegment> pieces;
  const bool noded = FRounding.Node(FSegments, FStepExponent, pieces);
  FSegments.clear();
  if (!noded) return false;
  TPlanarGraph graph(pieces.size());
  for (const TGridSegment& s : pieces) graph.AddPiece(FromGrid(s.from), FromGrid(s.to), s.winding);
  graph.Build();
  for (int32_t k = 0; k < 2; ++k) FReduced[k] = !graph.Bounds(k);
  rings = graph.Boundary(op, beforeVertex);
  return true;
}
