/*
 * Turns the rings of two touching operands into labelled pieces and traces the result's rings from
 * them. Label makes one piece per vertex, A's first, then B's, and finds each piece's twin in the
 * other operand by its ends. A piece without a twin is tested at its midpoint, and one whose
 * midpoint lands on the other's boundary is split at the other's vertices, with the parts
 * appended. Kind and Trace read what the last Label left. Trace keeps, directs and links pieces by
 * sharpest left turn, then splits rings at repeated points.
 */
#include "overlay/PieceWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace {

// Where a piece that is no piece of the other operand, and was not split
// along it, runs. Its midpoint lies on the other's boundary only where
// rounding put it there; a point a quarter along then decides, and outside
// is the answer when that too lies on the boundary.
TPieceKind RunsWhere(const TDoublePoint& from, const TDoublePoint& to, int32_t other,
                     const TPieceWalk::TPosition& position) {
  // The quarter point is asked only when the midpoint reports RingOnBoundary; a second boundary
  // answer falls through to Outside.
  RingPosition r = position(other, (from.x + to.x) * 0.5, (from.y + to.y) * 0.5);
  if (r == RingOnBoundary) r = position(other, from.x + (to.x - from.x) * 0.25, from.y + (to.y - from.y) * 0.25);
  return r == RingInside ? TPieceKind::Inside : TPieceKind::Outside;
}

}  // namespace

void TPieceWalk::AddPieces(const TAttrMetric& operand, int32_t op) {
  for (int32_t k = 1; k <= operand.RingCount(); ++k) {
    const TAttrVertex* ring = operand.RingVertices(k);
    const int32_t n = operand.RingSize(k);
    // A ring of zero area gives interiorLeft false for the outer ring and for holes alike.
    const double twice = TwiceSignedArea(ring, n);
    // The interior lies left of a counter-clockwise outer ring and right of a
    // counter-clockwise hole.
    const bool interiorLeft = k == 1 ? twice > 0 : twice < 0;
    for (int32_t p = 0; p < n; ++p) {
      const TAttrVertex& v = ring[p];
      // Rings are open, so the modulo makes the last vertex's piece end at the ring's first
      // vertex.
      const TAttrVertex& w = ring[(p + 1) % n];
      FPieces.push_back(TPiece{{v.x, v.y}, {w.x, w.y}, op, interiorLeft, TPieceKind::Outside});
    }
  }
}

void TPieceWalk::IndexPieces(TSegmentIndex (&byEnds)[2]) const {
  for (TSegmentIndex& index : byEnds) index.clear();
  for (int32_t i = 0; i < int32_t(FPieces.size()); ++i) {
    const TPiece& piece = FPieces[size_t(i)];
    // emplace keeps the first piece filed under a pair of ends, so Twin answers that one where
    // several pieces share ends.
    byEnds[piece.op - 1].emplace(TSegmentKey{{piece.from.x, piece.from.y}, {piece.to.x, piece.to.y}}, i);
  }
}

const TPieceWalk::TPiece* TPieceWalk::Twin(const TSegmentIndex& other, const TPiece& piece, bool& along) const {
  const TPointKey from(piece.from.x, piece.from.y);
  const TPointKey to(piece.to.x, piece.to.y);
  // The same direction is tried first; along stays false when only the reversed piece, or none, is
  // found.
  auto found = other.find(TSegmentKey{from, to});
  along = found != other.end();
  if (!along) found = other.find(TSegmentKey{to, from});
  return found == other.end() ? nullptr : &FPieces[size_t(found->second)];
}

void TPieceWalk::SplitAtVertices(size_t i, const TAttrMetric& other) {
  const TDoublePoint from = FPieces[i].from;
  const TDoublePoint to = FPieces[i].to;
  std::vector<TDoublePoint> on;
  for (int32_t g = 0; g < other.VertexCount(); ++g) {
    const TAttrVertex& v = other.Vertices()[g];
    if (ClassifyPoint(v.x, v.y, from.x, from.y, to.x, to.y) == PointBetween) on.push_back({v.x, v.y});
  }
  const auto distance = [from](const TDoublePoint& p) {
    return (p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y);
  };
  // Sorting by squared distance from the start orders the vertices along the piece, which brings
  // equal points together for unique.
  std::sort(on.begin(), on.end(), [&](const TDoublePoint& p, const TDoublePoint& q) { return distance(p) < distance(q); });
  on.erase(std::unique(on.begin(), on.end(), [](const TDoublePoint& p, const TDoublePoint& q) { return SamePlace(p, q); }),
           on.end());
  if (on.empty()) return;
  // With on = {u, v}, piece P→Q becomes P→u, and u→v and v→Q are appended, so the original piece
  // keeps its index for Kind.
  on.push_back(to);
  FPieces[i].to = on[0];
  for (size_t k = 0; k + 1 < on.size(); ++k) {
    TPiece part = FPieces[i];
    part.from = on[k];
    part.to = on[k + 1];
    FPieces.push_back(part);
  }
}

void TPieceWalk::Label(const TAttrMetric& a, const TAttrMetric& b, const TPosition& position) {
  FPieces.clear();
  AddPieces(a, 1);
  FCountA = int32_t(FPieces.size());
  AddPieces(b, 2);
  const TAttrMetric* operands[2] = {&a, &b};
  TSegmentIndex byEnds[2];
  IndexPieces(byEnds);
  // A piece without a twin runs inside or outside the other operand, unless
  // it runs along the other's boundary past one of its vertices: the
  // crossing step makes a point a vertex only of the two edges that first
  // found it. Such a piece is split at those vertices.
  const size_t original = FPieces.size();
  std::vector<bool> decided(original, false);
  for (size_t i = 0; i < original; ++i) {
    TPiece& piece = FPieces[i];
    bool along = false;
    // A piece with a twin is labelled in the second pass by the sides of the two interiors.
    if (Twin(byEnds[2 - piece.op], piece, along)) continue;
    const RingPosition r = position(3 - piece.op, (piece.from.x + piece.to.x) * 0.5, (piece.from.y + piece.to.y) * 0.5);
    decided[i] = r != RingOnBoundary;
    piece.kind = r == RingInside ? TPieceKind::Inside : TPieceKind::Outside;
    // operands[2 - op] is the other operand: index 1 (b) for A's pieces, 0 (a) for B's.
    if (!decided[i]) SplitAtVertices(i, *operands[2 - piece.op]);
  }
  // The appended parts must be indexed before the second pass can find their twins.
  if (FPieces.size() > original) IndexPieces(byEnds);
  for (size_t i = 0; i < FPieces.size(); ++i) {
    TPiece& piece = FPieces[i];
    bool along = false;
    if (const TPiece* twin = Twin(byEnds[2 - piece.op], piece, along)) {
      // Example: both interiorLeft true and along gives SameSide; both true but reversed gives
      // OppositeSides.
      const bool same = (piece.interiorLeft == twin->interiorLeft) == along;
      piece.kind = same ? TPieceKind::SameSide : TPieceKind::OppositeSides;
    } else if (i >= original || !decided[i]) {
      piece.kind = RunsWhere(piece.from, piece.to, 3 - piece.op, position);
    }
  }
}

TPieceKind TPieceWalk::Kind(int32_t op, int32_t g) const {
  // g counts from 1, and B's pieces start at FCountA.
  return FPieces[size_t((op == 1 ? 0 : FCountA) + g - 1)].kind;
}

bool TPieceWalk::Keeps(TOverlayOp op, const TPiece& piece, bool& forward) {
  forward = piece.interiorLeft;
  switch (op) {
    case TOverlayOp::Union:
      // A shared piece with the interiors on the same side is kept once, as A's copy, so the
      // result has no doubled edge.
      return piece.kind == TPieceKind::Outside || (piece.kind == TPieceKind::SameSide && piece.op == 1);
    case TOverlayOp::Intersection:
      return piece.kind == TPieceKind::Inside || (piece.kind == TPieceKind::SameSide && piece.op == 1);
    case TOverlayOp::Difference:
      // A's shared pieces with the interiors on opposite sides bound A minus B; A's same-side
      // pieces and B's outside pieces do not.
      if (piece.op == 1) return piece.kind == TPieceKind::Outside || piece.kind == TPieceKind::OppositeSides;
      forward = !piece.interiorLeft;  // the result lies outside B
      return piece.kind == TPieceKind::Inside;
  }
  return false;
}

int32_t TPieceWalk::SharpestLeft(const std::vector<TDirected>& edges, const std::vector<int32_t>& leaving,
                                 const std::vector<bool>& used, int32_t arriving, int32_t first) {
  const TDirected& in = edges[size_t(arriving)];
  // back points from the arriving edge's end to its start; turn runs in (0, 2π], so leaving
  // straight back (turn 2π) is chosen last.
  const double back = std::atan2(in.from.y - in.to.y, in.from.x - in.to.x);
  int32_t chosen = -1;
  double least = 0;
  for (int32_t e : leaving) {
    // first is allowed even though used, so that the ring can close on its starting piece.
    if (used[size_t(e)] && e != first) continue;
    const TDirected& out = edges[size_t(e)];
    double turn = back - std::atan2(out.to.y - out.from.y, out.to.x - out.from.x);
    while (turn <= 0) turn += 2 * std::numbers::pi;
    while (turn > 2 * std::numbers::pi) turn -= 2 * std::numbers::pi;
    if (chosen < 0 || turn < least) {
      chosen = e;
      least = turn;
    }
  }
  return chosen;
}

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
    // Example: P,Q,R,Q,S: at the second Q, start is 1, [Q,R] becomes a ring, open shrinks to
    // [P,Q], and S gives the last ring [P,Q,S].
    const auto [found, isNew] = at.emplace(TPointKey(v.x, v.y), open.size());
    if (isNew) {
      open.push_back(v);
      continue;
    }
    // The loop since the earlier visit closes on v, which stays in open.
    const size_t start = found->second;
    rings.emplace_back(open.begin() + std::ptrdiff_t(start), open.end());
    // The points dropped from open are dropped from the map too, so a later visit to one of them
    // starts a new entry.
    for (size_t i = start + 1; i < open.size(); ++i) at.erase(TPointKey(open[i].x, open[i].y));
    open.resize(start + 1);
  }
  rings.push_back(std::move(open));
}

std::vector<std::vector<TAttrVertex>> TPieceWalk::Trace(TOverlayOp op,
                                                        const std::function<void(size_t)>& beforeVertex) const {
  std::vector<TDirected> edges;
  for (const TPiece& piece : FPieces) {
    bool forward = true;
    // Pieces whose ends coincide are dropped, so no edge of zero length joins a ring.
    if (!Keeps(op, piece, forward) || SamePlace(piece.from, piece.to)) continue;
    edges.push_back(forward ? TDirected{piece.from, piece.to} : TDirected{piece.to, piece.from});
  }
  std::unordered_map<TPointKey, std::vector<int32_t>, TPointKeyHash> leaving;
  for (int32_t e = 0; e < int32_t(edges.size()); ++e)
    leaving[TPointKey(edges[size_t(e)].from.x, edges[size_t(e)].from.y)].push_back(e);
  std::vector<bool> used(edges.size(), false);
  std::vector<std::vector<TAttrVertex>> rings;
  for (int32_t first = 0; first < int32_t(edges.size()); ++first) {
    if (used[size_t(first)]) continue;
    std::vector<TAttrVertex> ring;
    // Each step uses a piece not used before, so the ring ends.
    for (int32_t e = first; e >= 0 && !used[size_t(e)];) {
      used[size_t(e)] = true;
      // Calls beforeVertex with the ring's current size before each vertex is appended, as the
      // header describes.
      if (beforeVertex) beforeVertex(ring.size());
      ring.push_back(TAttrVertex{edges[size_t(e)].from.x, edges[size_t(e)].from.y, 0, 0, 0});
      const TDirected& edge = edges[size_t(e)];
      e = SharpestLeft(edges, leaving[TPointKey(edge.to.x, edge.to.y)], used, e, first);
    }
    SplitAtRepeatedPoints(ring, rings);
  }
  return rings;
}
