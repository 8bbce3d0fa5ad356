// TPieceWalk traces the rings of an overlay whose operands touch: they share
// edges or pieces of edges (in either direction, up to whole rings), or a
// vertex of one lies on an edge or a vertex of the other. Once the crossing
// step has made every point where the operands meet a vertex of both, each
// piece of a ring (a vertex to its ring successor) either runs wholly inside
// or wholly outside the other operand, or coincides with a piece of the
// other operand. Label names the kind of every piece; a shared piece is
// labelled by the sides its two operands' interiors lie on, the same side or
// opposite sides. Trace keeps the pieces that bound the result, a shared one
// once, each directed with the result's interior on its left, and links them
// into rings; where several kept pieces leave one point it takes the
// sharpest left turn, so that rings which only touch there stay apart and a
// ring never turns at a point where the operands touch without crossing.
// A traced ring that comes back to a point it passed is split there, so
// that a hole touching its outer ring at a point comes out as a ring of its
// own. Outer rings come out counter-clockwise, holes clockwise. The walk owns
// copies of what it labelled; it holds no reference to the operands.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "overlay/Geometry.h"
#include "overlay/PointTypes.h"
#include "overlay/PolyMetric.h"

enum class TOverlayOp { Union, Intersection, Difference };

bool PassesAPointTwice(const TAttrVertex* ring, size_t n);
// Appends the ring to rings as rings that each pass a point once, split
// where it comes back to a point it passed; each part runs as the ring ran.
void SplitAtRepeatedPoints(const std::vector<TAttrVertex>& ring, std::vector<std::vector<TAttrVertex>>& rings);

// Where a piece runs against the other operand.
enum class TPieceKind : uint8_t { Inside, Outside, SameSide, OppositeSides };

class TPieceWalk {
 public:
  // Where a point lies against operand op (1 for A, 2 for B).
  using TPosition = std::function<RingPosition(int32_t op, double x, double y)>;

  // Labels every piece of the open rings of a and b.
  void Label(const TAttrMetric& a, const TAttrMetric& b, const TPosition& position);
  // The kind of the piece that starts at global vertex g (1 to the vertex
  // count) of operand op, as the last Label found it; of its first part
  // where Label split it.
  TPieceKind Kind(int32_t op, int32_t g) const;
  // The rings of the result of op over the last labelled operands, each an
  // open list of vertices without flags that passes no point twice.
  // beforeVertex, when given, is called with the size of the ring being
  // traced before each vertex is appended.
  std::vector<std::vector<TAttrVertex>> Trace(TOverlayOp op,
                                              const std::function<void(size_t)>& beforeVertex = {}) const;

 private:
  struct TPiece {
    TDoublePoint from;
    TDoublePoint to;
    int32_t op;
    bool interiorLeft;  // the operand's interior lies left of from->to
    TPieceKind kind;
  };
  // A piece as a hash key: its two ends in order.
  struct TSegmentKey {
    TPointKey from;
    TPointKey to;
    bool operator==(const TSegmentKey& other) const { return from == other.from && to == other.to; }
  };
  struct TSegmentKeyHash {
    size_t operator()(const TSegmentKey& key) const { return TPointKeyHash()(key.from) * 31 + TPointKeyHash()(key.to); }
  };
  using TSegmentIndex = std::unordered_map<TSegmentKey, int32_t, TSegmentKeyHash>;
  struct TDirected {
    TDoublePoint from;
    TDoublePoint to;
  };

  void AddPieces(const TAttrMetric& operand, int32_t op);
  // byEnds[op - 1] finds the pieces of operand op by their ends.
  void IndexPieces(TSegmentIndex (&byEnds)[2]) const;
  // The piece of the other operand with the same ends, along tells whether
  // in the same direction; null for none.
  const TPiece* Twin(const TSegmentIndex& other, const TPiece& piece, bool& along) const;
  // Splits piece i at the vertices of other that lie inside it; the parts
  // after the first are appended.
  void SplitAtVertices(size_t i, const TAttrMetric& other);
  // Whether the result of op keeps the piece, and in which direction.
  static bool Keeps(TOverlayOp op, const TPiece& piece, bool& forward);
  // Of the unused pieces leaving the end of edges[arriving], and first, the
  // one reached first turning clockwise from the way back; -1 for none.
  static int32_t SharpestLeft(const std::vector<TDirected>& edges, const std::vector<int32_t>& leaving,
                              const std::vector<bool>& used, int32_t arriving, int32_t first);

  std::vector<TPiece> FPieces;
  int32_t FCountA = 0;  // the pieces of A come first, one per vertex of A
};
