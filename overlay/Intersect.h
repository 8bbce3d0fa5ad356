// TIntersect finds the points where the edges of several poly-polygons cross
// or touch. Callers add poly-polygons one by one, each with an edge tag and an
// id; Run files vertices and edges into a uniform grid sized from the data,
// compares the edges that share a cell and keeps each point found once,
// through a text key of its coordinates in the library's string index.
// CollectCrossings then hands out, for one poly-polygon, its crossing points
// in an order in which they can be inserted one after the other, each before
// the point at its insert position. Sides are decided exactly; a computed
// crossing that lies within 64 units in the last place of the largest
// coordinate of its two edges from an end of either is taken for that end,
// so that every edge through the vertex meets the other edge there. Failures
// are answered with false; only running out of memory throws. The finder is
// used by one caller at a time.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "core/ObjectModel.h"
#include "include/velmapi.h"
#include "overlay/Containers.h"
#include "overlay/PointTypes.h"

struct TIntersectVertex {
  int32_t index;  // own position in the vertex list
  double x;
  double y;
  int32_t tag1;    // caller's tags, kept and not read
  int32_t tag2;
  int32_t source;  // 1-based position in the caller's point array
};

struct TIntersectEdge {
  int32_t from;
  int32_t to;
  int32_t endFlag;  // 1 for the first and the last edge of a ring
  int32_t tag;
  double id;
};

struct TCrossingRecord {
  int32_t tag;
  int32_t id;
  int32_t position;
  double x;
  double y;
};

// Optional output of Run: one record per crossing point found.
struct TCrossingRecordList {
  std::vector<TCrossingRecord> records;
};

void ClearRecList(TCrossingRecordList& list);
// Appends a record; when the list cannot grow the record is dropped.
void AddToRecList(TCrossingRecordList& list, const TCrossingRecord& record);

// The key under which a crossing point is kept unique: both coordinates as
// the shortest decimal texts that read back as the same doubles, joined by
// "_"; -0 is "0". Points that differ in any bit have different keys: two
// crossings that read the same to 15 digits are still two, each a vertex of
// its own edges.
std::string CrossingKey(double x, double y);

class TIntersect {
 public:
  static constexpr int32_t GridCellTarget = 20;
  static constexpr double BoxSentinel = 1.7e308;
  static constexpr int32_t GridCap = 3000;

  TIntersect();
  TIntersect(const TIntersect&) = delete;
  TIntersect& operator=(const TIntersect&) = delete;
  virtual ~TIntersect();

  void Clear();

  // Adds the rings of a poly-polygon: a ring of fewer than 2 points adds
  // nothing, a ring whose last point repeats its first gets a closing edge,
  // one that does not gets none. False for no ring or a negative ring size.
  bool AddPolyPolygon(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount, int32_t vertexTag1,
                      int32_t vertexTag2, int32_t edgeTag, int32_t id);
  // Mode 0 compares every pair of edges, 1 only edges of equal ids, 2 and
  // above only edges of different ids. False for no vertex, a box of zero
  // area or no string index.
  bool Run(int32_t mode, bool skipVertexFinders, TCrossingRecordList* records);
  bool CollectCrossings(int32_t tag, double id);
  const TDoubleDoubleCont& OrderedPoints() const { return *FOrderedPoints; }
  const TIntCont& OrderedPositions() const { return *FOrderedPositions; }

  bool FindEdgeCrossings(int32_t mode, int32_t& count, TCrossingRecordList* records);
  bool FindVerticesOnEdges(int32_t& count);
  bool FindCoincidentVertices(int32_t& count);

  int32_t GridCols() const { return FGridCols; }
  int32_t GridRows() const { return FGridRows; }
  int32_t VertexCount() const { return int32_t(FVertices.size()); }
  int32_t EdgeCount() const { return int32_t(FEdges.size()); }
  int32_t CrossingCount() const { return FCrossingCount; }
  // Places met by the last FindEdgeCrossings where edges touch rather than
  // cross, or meet within rounding of each other, "within reach" meaning
  // within 4096 units in the last place of the largest coordinate involved:
  // pairs of edges of different ids that share an end, where an end of one
  // lies on the other or within reach of it, or that run along each other;
  // where none of these is met, two meetings on one edge with edges of other
  // ids within reach of each other (two crossings rounding together, a
  // needle through the edge, an out-and-back spike across it). Zero when
  // the poly-polygons meet only where their edges cross well inside both,
  // apart from each other.
  int32_t TouchCount() const { return FTouchCount; }
  int32_t OnEdgeCount() const { return FOnEdgeCount; }
  // The pairs of long edges whose boxes met in the last Run: the work of
  // pairing them, each pair looked for in the cells both cross.
  int64_t LongBoxesMet() const { return FLongBoxesMet; }
  const TDoubleDoubleCont& Crossings() const { return *FCrossings; }
  const TDoubleDoubleCont& VerticesOnEdges() const { return *FVerticesOnEdges; }
  const TDoubleDoubleCont& CoincidentVertices() const { return *FCoincidentVertices; }

 private:
  // Only together: edges name their vertices by index, so edges left over
  // from cleared vertices would name vertices that do not exist.
  void ClearVertices();
  void ClearEdges();

  // Cells of both grids hold indices into the vertex or the edge list, in the
  // order they were filed, one cell after another; cells are numbered
  // (row - 1) * GridCols + column and kept from 0.
  class TGrid {
   public:
    void Clear();
    // The grid becomes cells cells holding the filed (cell, index) pairs.
    void Assign(size_t cells, const std::vector<std::pair<int32_t, int32_t>>& filed);
    size_t Size() const { return FStarts.empty() ? 0 : FStarts.size() - 1; }
    std::span<const int32_t> Cell(size_t cell) const {
      return {FItems.data() + FStarts[cell], size_t(FStarts[cell + 1] - FStarts[cell])};
    }

   private:
    std::vector<int32_t> FStarts;
    std::vector<int32_t> FItems;
  };
  // The columns c1..c2 and rows r1..r2 between the cells of an edge's ends.
  struct TCellRange {
    int32_t c1;
    int32_t c2;
    int32_t r1;
    int32_t r2;
  };
  // A pair of edges, e1 < e2, of which one is long, and the first cell both
  // are filed in.
  struct TLongPair {
    int32_t cell;  // from 0, as the cells of the grids
    int32_t e1;
    int32_t e2;
    bool operator<(const TLongPair& other) const {
      return cell != other.cell ? cell < other.cell : e1 != other.e1 ? e1 < other.e1 : e2 < other.e2;
    }
  };
  // A block of 2^level x 2^level cells: column block x, row block y, from 0.
  struct TBlock {
    int32_t level;
    int32_t x;
    int32_t y;
  };
  // The pair of edges under test and what a crossing found on it records.
  struct TEdgePair {
    const TIntersectEdge* e1;
    const TIntersectEdge* e2;
    int32_t position1;
    int32_t position2;
  };

  void AddVertex(const TDoublePoint& point, int32_t tag1, int32_t tag2, int32_t source);
  bool AddEdge(int32_t from, int32_t to, int32_t endFlag, int32_t tag, int32_t id);
  void SizeGrid(double side);
  void BuildVertexGrid();
  bool AverageCellLoad(double& mean) const;
  void BuildEdgeGrid();
  void PlaceEdge(int32_t edge);
  TCellRange CellRange(const TDoublePoint& p, const TDoublePoint& q) const;
  // Whether the edge p-q within its range is filed in the cell.
  bool Meets(const TDoublePoint& p, const TDoublePoint& q, int32_t row, int32_t column) const;
  // The cells of a block that lie within range, or false for none.
  bool Clip(const TBlock& block, const TCellRange& range, TCellRange& cells) const;
  // False when the segment p-q cannot meet the closed box of the cells.
  bool MayMeet(const TDoublePoint& p, const TDoublePoint& q, const TCellRange& cells) const;
  void BuildOccupancy();
  // Appends (edge, cell) for each edge of the grid in each cell the long
  // edge p-q is filed in, descending only into blocks that hold edges.
  void ShortEdgesMet(const TDoublePoint& p, const TDoublePoint& q, const TCellRange& range, const TBlock& block,
                     std::vector<std::pair<int32_t, int32_t>>& met) const;
  // The first cell, from 0, that both long edges would be filed in; -1 for none.
  int32_t FirstCommonCell(int32_t a, int32_t b) const;
  void PairLongEdges();
  void File(int32_t row, int32_t column, int32_t index);
  int32_t CellColumn(double x) const;
  int32_t CellRow(double y) const;
  int32_t CellNumber(double x, double y) const;
  int32_t InsertPosition(const TIntersectEdge& edge) const;
  TDoublePoint Point(int32_t vertex) const;
  void TestPair(int32_t mode, const TEdgePair& pair, int32_t& count, TCrossingRecordList* records);
  void RecordCrossing(const TEdgePair& pair, const TDoublePoint& point, int32_t& count,
                      TCrossingRecordList* records);
  bool KeyIsNew(const TDoublePoint& point);
  // Of the meetings filed by RecordCrossing, the pairs on one edge within
  // reach of each other (the same point met by two other edges included).
  int32_t CrowdedEdges();
  void EmptyResultLists();

  std::vector<TIntersectVertex> FVertices;
  std::vector<TIntersectEdge> FEdges;
  TGrid FVertexGrid;
  TGrid FEdgeGrid;
  // Edges whose ends lie many cells apart are not filed in the edge grid:
  // filing such an edge in every cell it crosses, and meeting every edge
  // of those cells there, would cost in proportion to its length. Each
  // pair of edges that a long edge would have met in a cell is found once,
  // through the blocks of cells that hold edges (FOccupied, level by
  // level), or between long edges through their boxes in the frame where
  // those cover least (TSegmentFrame), and is tested at the first cell the
  // two share, in the order the grid would have met it.
  std::vector<int32_t> FLongEdges;
  std::vector<TLongPair> FLongPairs;  // sorted
  int64_t FLongBoxesMet = 0;
  std::vector<std::vector<uint8_t>> FOccupied;  // per level, per block: whether its cells hold edges
  std::vector<std::pair<int32_t, int32_t>> FOccupiedSize;  // per level: blocks across and up
  std::vector<std::pair<int32_t, int32_t>> FFiled;  // (cell, index) pairs of the grid being built
  // A point where an edge met an edge of another id (0-based edge numbers).
  struct TMeeting {
    int32_t edge;
    int32_t other;
    TDoublePoint point;
  };
  std::vector<TMeeting> FMet;
  int32_t FGridCols = 0;
  int32_t FGridRows = 0;
  int32_t FCurrentId = 0;
  HSTRINGINDEX FStringIndex = nullptr;
  double FCellWidth = 0;
  double FCellHeight = 0;
  TDoubleRect FBox{BoxSentinel, BoxSentinel, -BoxSentinel, -BoxSentinel};
  int32_t FOnEdgeCount = 0;
  int32_t FCrossingCount = 0;
  int32_t FTouchCount = 0;
  TPtr<TDoubleDoubleCont> FCrossings;
  TPtr<TDoubleDoubleCont> FTagId1;
  TPtr<TDoubleDoubleCont> FTagId2;
  TPtr<TIntCont> FEndVertex1;
  TPtr<TIntCont> FEndVertex2;
  TPtr<TIntCont> FPosition1;
  TPtr<TIntCont> FPosition2;
  TPtr<TDoubleDoubleCont> FVerticesOnEdges;
  TPtr<TDoubleDoubleCont> FCoincidentVertices;
  TPtr<TDoubleDoubleCont> FOrderedPoints;
  TPtr<TIntCont> FOrderedPositions;
  // A crossing on an edge of a poly-polygon, as CollectCrossings hands it
  // out; distance is the squared distance from the edge's end vertex.
  struct TCollected {
    TDoublePoint tagId;
    int32_t position;
    int32_t endVertex;
    double distance;
    int32_t crossing;  // from 1
  };
  static const TDoublePoint& TagIdOf(const TCollected& c) { return c.tagId; }
  static const TDoublePoint& TagIdOf(const TDoublePoint& tagId) { return tagId; }
  void FileCollected();
  std::vector<TCollected> FCollected;  // filed at the first CollectCrossings of a run
  bool FCollectedValid = false;
};
