#include "overlay/Intersect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>

#include "overlay/BoxIndex.h"
#include "overlay/Geometry.h"
#include "overlay/Orientation.h"
#include "overlay/SegmentFrame.h"

namespace {

// Appends to a list of the finder, growing it geometrically (factor 1.0,
// steps of 10 to 100000 elements).
template <class T>
void Append(std::vector<T>& list, const T& item) {
  if (list.size() == list.capacity()) {
    if (list.size() >= size_t(INT32_MAX)) throw std::bad_alloc();
    int32_t grown = 0;
    NewCapacity(int32_t(list.size()) + 1, int32_t(list.capacity()), grown, 1.0, 100000, 10);
    list.reserve(size_t(grown));
  }
  list.push_back(item);
}

// How many units in the last place of the largest coordinate of two edges a
// computed crossing may lie from an end and still be taken for it.
constexpr double NearEndUlps = 64;
// How near, in units in the last place of the largest coordinate of two
// edges of different ids, an end of one must come to the other for the pair
// to count as touching: a vertex walk decides the pieces next to a crossing
// by their midpoints, which must lie farther than rounding from the other
// edge.
constexpr double TouchUlps = 4096;
// An edge between whose ends lie more cells than this is long.
constexpr int64_t LongEdgeCells = 16;

void AppendNumber(std::string& text, double value) {
  if (value == 0) value = 0.0;  // -0 gives the key of 0, as == does
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest text that reads back as value
  text.append(buffer, result.ptr);
}

// A cell column or row from its unclamped value; a coordinate that is not a
// number has no place in the grid and goes to the first.
int32_t CellIndex(double index, int32_t count) {
  return std::isnan(index) ? 1 : int32_t(std::clamp(index, 1.0, double(count)));
}

// The largest absolute coordinate of the points.
double LargestCoordinate(std::initializer_list<TDoublePoint> points) {
  double largest = 0;
  for (const TDoublePoint& p : points) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  return largest;
}

// The point lies within reach of the segment a-b (of its ends included).
// Squares that overflow answer no.
bool WithinReach(const TDoublePoint& point, const TDoublePoint& a, const TDoublePoint& b, double reach) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double ex = point.x - a.x;
  const double ey = point.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double along = ex * dx + ey * dy;
  const double reach2 = reach * reach;
  if (!std::isfinite(reach2)) return false;
  if (along <= 0) return ex * ex + ey * ey <= reach2;
  if (along >= length2) return (point.x - b.x) * (point.x - b.x) + (point.y - b.y) * (point.y - b.y) <= reach2;
  const double across = ex * dy - ey * dx;
  return std::isfinite(length2) && across * across <= reach2 * length2;
}

// An end of either segment comes within TouchUlps of the other.
bool NearlyTouch(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& q1, const TDoublePoint& q2) {
  const double reach = TouchUlps * std::numeric_limits<double>::epsilon() * LargestCoordinate({p1, p2, q1, q2});
  return WithinReach(p1, q1, q2, reach) || WithinReach(p2, q1, q2, reach) || WithinReach(q1, p1, p2, reach) ||
         WithinReach(q2, p1, p2, reach);
}

// A computed crossing is rounded; where it falls within that rounding of an
// end of either edge, the edges meet at the end itself: a vertex that lies
// on the other edge but for rounding. The end then becomes the crossing, so
// the other edge is rerouted through it, and every edge through the vertex
// meets the other edge there rather than at points rounded apart.
bool SnapToNearEnd(TDoublePoint& crossing, std::initializer_list<TDoublePoint> ends) {
  const double reach = NearEndUlps * std::numeric_limits<double>::epsilon() * LargestCoordinate(ends);
  for (const TDoublePoint& end : ends) {
    if (std::fabs(end.x - crossing.x) <= reach && std::fabs(end.y - crossing.y) <= reach) {
      crossing = end;
      return true;
    }
  }
  return false;
}

}  // namespace

void ClearRecList(TCrossingRecordList& list) { std::vector<TCrossingRecord>().swap(list.records); }

void AddToRecList(TCrossingRecordList& list, const TCrossingRecord& record) {
  try {
    if (list.records.size() == list.records.capacity()) list.records.reserve(list.records.size() + 100);
    list.records.push_back(record);
  } catch (const std::bad_alloc&) {
    // The record is dropped; the list stays as it was.
  } catch (const std::length_error&) {
  }
}

std::string CrossingKey(double x, double y) {
  std::string key;
  AppendNumber(key, x);
  key += '_';
  AppendNumber(key, y);
  return key;
}

TIntersect::TIntersect()
    : FStringIndex(CreateSI()),
      FCrossings(new TDoubleDoubleCont),
      FTagId1(new TDoubleDoubleCont),
      FTagId2(new TDoubleDoubleCont),
      FEndVertex1(new TIntCont),
      FEndVertex2(new TIntCont),
      FPosition1(new TIntCont),
      FPosition2(new TIntCont),
      FVerticesOnEdges(new TDoubleDoubleCont),
      FCoincidentVertices(new TDoubleDoubleCont),
      FOrderedPoints(new TDoubleDoubleCont),
      FOrderedPositions(new TIntCont) {
  Clear();
}

TIntersect::~TIntersect() { FreeSI(FStringIndex); }

void TIntersect::Clear() {
  ClearVertices();
  ClearEdges();
}

void TIntersect::ClearVertices() {
  FVertices.clear();  // the capacity stays for the next run
  FBox = TDoubleRect{BoxSentinel, BoxSentinel, -BoxSentinel, -BoxSentinel};
  FCurrentId = 0;
  FVertexGrid.Clear();
  FOnEdgeCount = 0;
  FCrossingCount = 0;
  FTouchCount = 0;
}

void TIntersect::ClearEdges() {
  FEdges.clear();
  FEdgeGrid.Clear();
  FFiled.clear();
  FLongEdges.clear();
  FLongPairs.clear();
  FLongBoxesMet = 0;
  FOccupied.clear();
  FOccupiedSize.clear();
  EmptyResultLists();
}

void TIntersect::EmptyResultLists() {
  for (TDoubleDoubleCont* list : {FCrossings.Get(), FTagId1.Get(), FTagId2.Get(), FVerticesOnEdges.Get(),
                                  FCoincidentVertices.Get(), FOrderedPoints.Get()})
    list->Clear();
  for (TIntCont* list :
       {FEndVertex1.Get(), FEndVertex2.Get(), FPosition1.Get(), FPosition2.Get(), FOrderedPositions.Get()})
    list->Clear();
  std::vector<TCollected>().swap(FCollected);
  FCollectedValid = false;
}

void TIntersect::AddVertex(const TDoublePoint& point, int32_t tag1, int32_t tag2, int32_t source) {
  Append(FVertices, TIntersectVertex{VertexCount() + 1, point.x, point.y, tag1, tag2, source});
  FBox.xmin = std::min(FBox.xmin, point.x);
  FBox.xmax = std::max(FBox.xmax, point.x);
  FBox.ymin = std::min(FBox.ymin, point.y);
  FBox.ymax = std::max(FBox.ymax, point.y);
}

bool TIntersect::AddEdge(int32_t from, int32_t to, int32_t endFlag, int32_t tag, int32_t id) {
  if (from < 1 || from > VertexCount() || to < 1 || to > VertexCount() || from == to) return false;
  Append(FEdges, TIntersectEdge{from, to, endFlag, tag, double(id)});
  return true;
}

bool TIntersect::AddPolyPolygon(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount,
                                int32_t vertexTag1, int32_t vertexTag2, int32_t edgeTag, int32_t id) {
  if (!points || !ringSizes || ringCount < 1) return false;
  if (std::any_of(ringSizes, ringSizes + ringCount, [](int32_t n) { return n < 0; })) return false;
  FCurrentId = id != 0 ? id : FCurrentId + 1;
  int64_t d = 0;
  for (int32_t ring = 0; ring < ringCount; d += ringSizes[ring], ++ring) {
    const int32_t n = ringSizes[ring];
    if (n < 2) continue;
    const int32_t source = int32_t(d);  // 0-based index of the ring's first point
    AddVertex(points[source], vertexTag1, vertexTag2, source + 1);
    const int32_t first = VertexCount();
    for (int32_t j = 2; j <= n; ++j) {
      const int32_t endFlag = j == 2 || j == n ? 1 : 0;
      if (j == n && SamePlace(points[source + n - 1], points[source])) {
        AddEdge(VertexCount(), first, endFlag, edgeTag, FCurrentId);
      } else {
        AddVertex(points[source + j - 1], vertexTag1, vertexTag2, source + j);
        AddEdge(VertexCount() - 1, VertexCount(), endFlag, edgeTag, FCurrentId);
      }
    }
  }
  return true;
}

void TIntersect::SizeGrid(double side) {
  const double width = FBox.xmax - FBox.xmin;
  const double height = FBox.ymax - FBox.ymin;
  FGridCols = int32_t(std::min(double(GridCap), std::trunc(width / side) + 1));
  FGridRows = int32_t(std::min(double(GridCap), std::trunc(height / side) + 1));
  FCellWidth = width / FGridCols;
  FCellHeight = height / FGridRows;
}

int32_t TIntersect::CellColumn(double x) const {
  return CellIndex(std::trunc((x - FBox.xmin) / FCellWidth) + 1, FGridCols);
}

int32_t TIntersect::CellRow(double y) const {
  return CellIndex(std::trunc((y - FBox.ymin) / FCellHeight) + 1, FGridRows);
}

int32_t TIntersect::CellNumber(double x, double y) const { return (CellRow(y) - 1) * FGridCols + CellColumn(x); }

TDoublePoint TIntersect::Point(int32_t vertex) const {
  const TIntersectVertex& v = FVertices[size_t(vertex - 1)];
  return TDoublePoint{v.x, v.y};
}

void TIntersect::TGrid::Clear() {
  FStarts.clear();
  FItems.clear();
}

void TIntersect::TGrid::Assign(size_t cells, const std::vector<std::pair<int32_t, int32_t>>& filed) {
  if (filed.size() >= size_t(INT32_MAX)) throw std::bad_alloc();
  FStarts.assign(cells + 1, 0);
  for (const auto& [cell, index] : filed) ++FStarts[size_t(cell) + 1];
  for (size_t c = 1; c <= cells; ++c) FStarts[c] += FStarts[c - 1];
  FItems.resize(filed.size());
  std::vector<int32_t> next(FStarts.begin(), FStarts.end() - 1);
  for (const auto& [cell, index] : filed) FItems[size_t(next[size_t(cell)]++)] = index;
}

void TIntersect::File(int32_t row, int32_t column, int32_t index) {
  FFiled.emplace_back((row - 1) * FGridCols + column - 1, index);
}

void TIntersect::BuildVertexGrid() {
  FFiled.clear();
  for (const TIntersectVertex& v : FVertices) FFiled.emplace_back(CellNumber(v.x, v.y) - 1, v.index);
  FVertexGrid.Assign(size_t(FGridCols) * size_t(FGridRows), FFiled);
}

bool TIntersect::AverageCellLoad(double& mean) const {
  int64_t sum = 0;
  int64_t cells = 0;
  for (size_t number = 0; number < FVertexGrid.Size(); ++number) {
    const std::span<const int32_t> cell = FVertexGrid.Cell(number);
    if (cell.size() > 1) {
      sum += int64_t(cell.size());
      ++cells;
    }
  }
  if (cells == 0) return false;
  mean = double(sum) / double(cells);
  return true;
}

void TIntersect::BuildEdgeGrid() {
  FFiled.clear();
  FLongEdges.clear();
  for (int32_t edge = 1; edge <= EdgeCount(); ++edge) PlaceEdge(edge);
  FEdgeGrid.Assign(size_t(FGridCols) * size_t(FGridRows), FFiled);
  PairLongEdges();
}

TIntersect::TCellRange TIntersect::CellRange(const TDoublePoint& p, const TDoublePoint& q) const {
  const int32_t c1 = CellColumn(p.x);
  const int32_t r1 = CellRow(p.y);
  const int32_t c2 = CellColumn(q.x);
  const int32_t r2 = CellRow(q.y);
  return TCellRange{std::min(c1, c2), std::max(c1, c2), std::min(r1, r2), std::max(r1, r2)};
}

bool TIntersect::Meets(const TDoublePoint& p, const TDoublePoint& q, int32_t r, int32_t c) const {
  const double x0 = (c - 1) * FCellWidth + FBox.xmin;
  const double x1 = c * FCellWidth + FBox.xmin;
  const double y0 = (r - 1) * FCellHeight + FBox.ymin;
  const double y1 = r * FCellHeight + FBox.ymin;
  // The cell of an end is found by division, its box by multiplication:
  // an end on a cell's border may fall in the box of one cell and the
  // column or row of the other, so a box that holds an end gets the edge
  // even where the edge meets none of its sides.
  const auto holds = [&](const TDoublePoint& end) { return x0 <= end.x && end.x <= x1 && y0 <= end.y && end.y <= y1; };
  const TDoublePoint sides[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  bool meets = holds(p) || holds(q);
  for (int side = 0; side < 4 && !meets; ++side) meets = SegmentsIntersect(sides[side], sides[side + 1], p, q);
  return meets;
}

void TIntersect::PlaceEdge(int32_t edge) {
  const TIntersectEdge& e = FEdges[size_t(edge - 1)];
  const TDoublePoint p = Point(e.from);
  const TDoublePoint q = Point(e.to);
  const TCellRange range = CellRange(p, q);
  if (range.c1 == range.c2 && range.r1 == range.r2) {
    File(range.r1, range.c1, edge);
    return;
  }
  // An edge with a coordinate that is not finite is filed cell by cell:
  // the blocks and boxes that find a long edge's pairs compare finite
  // coordinates only.
  const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) && std::isfinite(q.y);
  if (finite && int64_t(range.c2 - range.c1 + 1) * int64_t(range.r2 - range.r1 + 1) > LongEdgeCells) {
    FLongEdges.push_back(edge);
    return;
  }
  for (int32_t r = range.r1; r <= range.r2; ++r) {
    for (int32_t c = range.c1; c <= range.c2; ++c) {
      if (Meets(p, q, r, c)) File(r, c, edge);
    }
  }
}

bool TIntersect::Clip(const TBlock& block, const TCellRange& range, TCellRange& cells) const {
  const int64_t side = int64_t(1) << block.level;
  cells.c1 = int32_t(std::max<int64_t>(block.x * side + 1, range.c1));
  cells.c2 = int32_t(std::min<int64_t>((block.x + 1) * side, range.c2));
  cells.r1 = int32_t(std::max<int64_t>(block.y * side + 1, range.r1));
  cells.r2 = int32_t(std::min<int64_t>((block.y + 1) * side, range.r2));
  return cells.c1 <= cells.c2 && cells.r1 <= cells.r2;
}

bool TIntersect::MayMeet(const TDoublePoint& p, const TDoublePoint& q, const TCellRange& cells) const {
  // The box of the cells is made as each cell's box is, so it holds them.
  const TDoublePoint low{(cells.c1 - 1) * FCellWidth + FBox.xmin, (cells.r1 - 1) * FCellHeight + FBox.ymin};
  const TDoublePoint high{cells.c2 * FCellWidth + FBox.xmin, cells.r2 * FCellHeight + FBox.ymin};
  if (!SegmentBoxesOverlap(p, q, low, high)) return false;
  int sides = 0;
  for (const TDoublePoint& corner : {low, high, TDoublePoint{low.x, high.y}, TDoublePoint{high.x, low.y}})
    sides += Orient2d(p, q, corner);
  return sides != 4 && sides != -4;
}

void TIntersect::BuildOccupancy() {
  FOccupied.clear();
  FOccupiedSize.clear();
  std::vector<uint8_t> cells(size_t(FGridCols) * size_t(FGridRows));
  for (size_t number = 0; number < cells.size(); ++number) cells[number] = FEdgeGrid.Cell(number).empty() ? 0 : 1;
  FOccupied.push_back(std::move(cells));
  FOccupiedSize.emplace_back(FGridCols, FGridRows);
  while (FOccupiedSize.back().first > 1 || FOccupiedSize.back().second > 1) {
    const auto [cols, rows] = FOccupiedSize.back();
    const int32_t upCols = (cols + 1) / 2;
    const int32_t upRows = (rows + 1) / 2;
    std::vector<uint8_t> up(size_t(upCols) * size_t(upRows), 0);
    const std::vector<uint8_t>& below = FOccupied.back();
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < cols; ++x) up[size_t(y / 2) * size_t(upCols) + size_t(x / 2)] |= below[size_t(y) * size_t(cols) + size_t(x)];
    FOccupied.push_back(std::move(up));
    FOccupiedSize.emplace_back(upCols, upRows);
  }
}

void TIntersect::ShortEdgesMet(const TDoublePoint& p, const TDoublePoint& q, const TCellRange& range,
                               const TBlock& block, std::vector<std::pair<int32_t, int32_t>>& met) const {
  TCellRange cells{};
  const int32_t across = FOccupiedSize[size_t(block.level)].first;
  if (!Clip(block, range, cells) || !FOccupied[size_t(block.level)][size_t(block.y) * size_t(across) + size_t(block.x)] ||
      !MayMeet(p, q, cells))
    return;
  if (block.level == 0) {
    if (!Meets(p, q, cells.r1, cells.c1)) return;
    const int32_t number = (cells.r1 - 1) * FGridCols + cells.c1 - 1;
    for (int32_t edge : FEdgeGrid.Cell(size_t(number))) met.emplace_back(edge, number);
    return;
  }
  for (int32_t dy = 0; dy < 2; ++dy)
    for (int32_t dx = 0; dx < 2; ++dx)
      ShortEdgesMet(p, q, range, TBlock{block.level - 1, block.x * 2 + dx, block.y * 2 + dy}, met);
}

int32_t TIntersect::FirstCommonCell(int32_t a, int32_t b) const {
  const TIntersectEdge& ea = FEdges[size_t(a - 1)];
  const TIntersectEdge& eb = FEdges[size_t(b - 1)];
  const TDoublePoint p1 = Point(ea.from), p2 = Point(ea.to), q1 = Point(eb.from), q2 = Point(eb.to);
  const TCellRange ra = CellRange(p1, p2);
  const TCellRange rb = CellRange(q1, q2);
  const TCellRange both{std::max(ra.c1, rb.c1), std::min(ra.c2, rb.c2), std::max(ra.r1, rb.r1), std::min(ra.r2, rb.r2)};
  if (both.c1 > both.c2 || both.r1 > both.r2) return -1;
  // Blocks are taken lowest row first, then lowest column: no cell of a
  // block comes before the block's own lowest row and column, so the first
  // cell that both edges meet is the first one taken.
  using TEntry = std::pair<std::pair<int32_t, int32_t>, TBlock>;
  const auto later = [](const TEntry& x, const TEntry& y) { return x.first > y.first; };
  std::vector<TEntry> queue;
  const auto push = [&](const TBlock& block) {
    TCellRange cells{};
    if (!Clip(block, both, cells) || !MayMeet(p1, p2, cells) || !MayMeet(q1, q2, cells)) return;
    queue.emplace_back(std::pair(cells.r1, cells.c1), block);
    std::push_heap(queue.begin(), queue.end(), later);
  };
  push(TBlock{int32_t(FOccupiedSize.size()) - 1, 0, 0});
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), later);
    const TBlock block = queue.back().second;
    const auto [row, column] = queue.back().first;
    queue.pop_back();
    if (block.level == 0) {
      if (Meets(p1, p2, row, column) && Meets(q1, q2, row, column)) return (row - 1) * FGridCols + column - 1;
      continue;
    }
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx) push(TBlock{block.level - 1, block.x * 2 + dx, block.y * 2 + dy});
  }
  return -1;
}

void TIntersect::PairLongEdges() {
  FLongPairs.clear();
  FLongBoxesMet = 0;
  if (FLongEdges.empty()) return;
  BuildOccupancy();
  const TBlock top{int32_t(FOccupiedSize.size()) - 1, 0, 0};
  const auto pair = [this](int32_t a, int32_t b, int32_t cell) {
    const TIntersectEdge& ea = FEdges[size_t(a - 1)];
    const TIntersectEdge& eb = FEdges[size_t(b - 1)];
    // A pair whose boxes do not overlap is passed over by the test itself.
    if (cell >= 0 && SegmentBoxesOverlap(Point(ea.from), Point(ea.to), Point(eb.from), Point(eb.to)))
      FLongPairs.push_back(TLongPair{cell, std::min(a, b), std::max(a, b)});
  };
  std::vector<std::pair<int32_t, int32_t>> met;
  std::vector<int32_t> firstCell(size_t(EdgeCount()) + 1, -1);  // per edge met, the first cell it was met in
  std::vector<TSegmentFrame::TSegment> segments;
  for (int32_t edge : FLongEdges) {
    const TDoublePoint p = Point(FEdges[size_t(edge - 1)].from);
    const TDoublePoint q = Point(FEdges[size_t(edge - 1)].to);
    met.clear();
    ShortEdgesMet(p, q, CellRange(p, q), top, met);
    for (const auto& [other, cell] : met) {
      int32_t& first = firstCell[size_t(other)];
      if (first < 0 || cell < first) first = cell;
    }
    for (const auto& [other, cell] : met) {
      if (firstCell[size_t(other)] < 0) continue;  // paired already
      pair(edge, other, firstCell[size_t(other)]);
      firstCell[size_t(other)] = -1;
    }
    segments.push_back(TSegmentFrame::TSegment{p, q});
  }
  // A pair of edges that neither meet nor come within TouchUlps of each
  // other leaves no trace when tested, so only the pairs whose boxes meet
  // in the frame where they cover least, each widened to its edge's reach,
  // are looked for: along a diagonal that is about as many as along an axis.
  const TSegmentFrame frame = TSegmentFrame::LeastCovering(segments);
  std::vector<TDoubleRect> boxes;
  boxes.reserve(segments.size());
  for (const auto& [p, q] : segments) boxes.push_back(frame.Box(p, q, TouchUlps));
  TBoxIndex longBoxes;
  longBoxes.Build(boxes);
  std::vector<int32_t> overlapping;
  for (size_t i = 0; i < FLongEdges.size(); ++i) {
    overlapping.clear();
    longBoxes.Overlapping(boxes[i], overlapping);
    for (int32_t j : overlapping) {
      if (size_t(j) <= i) continue;
      ++FLongBoxesMet;
      pair(FLongEdges[i], FLongEdges[size_t(j)], FirstCommonCell(FLongEdges[i], FLongEdges[size_t(j)]));
    }
  }
  std::sort(FLongPairs.begin(), FLongPairs.end());
}

bool TIntersect::Run(int32_t mode, bool skipVertexFinders, TCrossingRecordList* records) {
  if (records) ClearRecList(*records);
  if (FVertices.empty() || !FStringIndex) return false;
  const double width = FBox.xmax - FBox.xmin;
  const double height = FBox.ymax - FBox.ymin;
  const double area = width * height;
  if (!(area > 0) || !std::isfinite(area)) return false;
  const int32_t k = std::max(VertexCount() / GridCellTarget, 1);
  double side = std::sqrt(area / k);
  SizeGrid(side);
  BuildVertexGrid();
  double mean = 0;
  if (AverageCellLoad(mean) && mean > GridCellTarget * 1.5) {
    side = side / ((mean / GridCellTarget) / 1.3);
    SizeGrid(side);
    BuildVertexGrid();
  }
  BuildEdgeGrid();
  if (!skipVertexFinders) {
    int32_t coincident = 0;
    FindCoincidentVertices(coincident);
    FindVerticesOnEdges(FOnEdgeCount);
  }
  FindEdgeCrossings(mode, FCrossingCount, records);
  return true;
}

int32_t TIntersect::InsertPosition(const TIntersectEdge& edge) const {
  const TIntersectVertex& from = FVertices[size_t(edge.from - 1)];
  const TIntersectVertex& to = FVertices[size_t(edge.to - 1)];
  return edge.from > edge.to ? from.source + 1 : to.source;
}

bool TIntersect::KeyIsNew(const TDoublePoint& point) {
  return InsertSI(FStringIndex, CrossingKey(point.x, point.y).c_str(), 1);
}

void TIntersect::RecordCrossing(const TEdgePair& pair, const TDoublePoint& point, int32_t& count,
                                TCrossingRecordList* records) {
  // Meetings on one edge matter only while nothing else has made the
  // operands touch.
  if (FTouchCount == 0 && int64_t(pair.e1->id) != int64_t(pair.e2->id)) {
    const int32_t first = int32_t(pair.e1 - FEdges.data());
    const int32_t second = int32_t(pair.e2 - FEdges.data());
    FMet.push_back(TMeeting{first, second, point});
    FMet.push_back(TMeeting{second, first, point});
  }
  if (!KeyIsNew(point)) return;
  ++count;
  FCrossings->Add(point);
  FTagId1->Add(TDoublePoint{double(pair.e1->tag), pair.e1->id});
  FTagId2->Add(TDoublePoint{double(pair.e2->tag), pair.e2->id});
  FEndVertex1->Add(pair.e1->to);
  FEndVertex2->Add(pair.e2->to);
  FPosition1->Add(pair.position1);
  FPosition2->Add(pair.position2);
  if (records)
    AddToRecList(*records,
                 TCrossingRecord{pair.e1->tag, int32_t(std::lround(pair.e1->id)), pair.position1, point.x, point.y});
}

void TIntersect::TestPair(int32_t mode, const TEdgePair& pair, int32_t& count, TCrossingRecordList* records) {
  const TIntersectEdge& e1 = *pair.e1;
  const TIntersectEdge& e2 = *pair.e2;
  // Ids are filed from int32 values (AddEdge), so the conversion is exact.
  const int64_t id1 = int64_t(e1.id);
  const int64_t id2 = int64_t(e2.id);
  if ((mode == 1 && id1 != id2) || (mode >= 2 && id1 == id2)) return;
  const TDoublePoint p1 = Point(e1.from);
  const TDoublePoint p2 = Point(e1.to);
  const TDoublePoint q1 = Point(e2.from);
  const TDoublePoint q2 = Point(e2.to);
  if (!SegmentBoxesOverlap(p1, p2, q1, q2)) return;
  if ((SamePlace(p1, q1) && SamePlace(p2, q2)) || (SamePlace(p1, q2) && SamePlace(p2, q1))) {
    if (id1 != id2) ++FTouchCount;
    RecordCrossing(pair, p1, count, records);
    return;
  }
  const bool sharedEnd = SamePlace(p1, q1) || SamePlace(p2, q2) || SamePlace(p1, q2) || SamePlace(p2, q1);
  if (sharedEnd && id1 != id2) ++FTouchCount;
  if (e1.endFlag == 1 && e2.endFlag == 1 && sharedEnd) return;
  // Each end of one edge against the other edge, in the order of recording;
  // its side decided once, its place on the line only where it lies on it.
  const TDoublePoint* const ends[4][3] = {{&p1, &q1, &q2}, {&p2, &q1, &q2}, {&q1, &p1, &p2}, {&q2, &p1, &p2}};
  int sides[4] = {};
  for (int i = 0; i < 4; ++i) sides[i] = Orient2d(*ends[i][1], *ends[i][2], *ends[i][0]);
  const auto position = [&](int i) {
    if (sides[i] != 0) return sides[i] > 0 ? PointLeft : PointRight;
    return ClassifyPoint(ends[i][0]->x, ends[i][0]->y, ends[i][1]->x, ends[i][1]->y, ends[i][2]->x, ends[i][2]->y);
  };
  const int64_t e1Number = &e1 - FEdges.data();
  const int64_t e2Number = &e2 - FEdges.data();
  if (id1 == id2 && (e1Number - e2Number == 1 || e2Number - e1Number == 1)) {
    for (int i = 0; i < 4; ++i) {
      if (position(i) == PointBetween) {
        RecordCrossing(pair, *ends[i][0], count, records);
        return;
      }
    }
    return;
  }
  bool recorded = false;
  for (int i = 0; i < 4; ++i) {
    if (OnClosedSegment(position(i))) {
      RecordCrossing(pair, *ends[i][0], count, records);
      recorded = true;
    }
  }
  if (id1 != id2 && ((recorded && !sharedEnd) || (!recorded && NearlyTouch(p1, p2, q1, q2)))) ++FTouchCount;
  // Unless an end lies on the other edge, the edges meet only where each
  // has the ends of the other strictly on both sides.
  if (recorded || sides[0] * sides[1] >= 0 || sides[2] * sides[3] >= 0) return;
  TDoublePoint crossing = CrossingOnQ(p1, p2, q1, q2);
  if (SnapToNearEnd(crossing, {p1, p2, q1, q2}) && id1 != id2) ++FTouchCount;
  RecordCrossing(pair, crossing, count, records);
}

bool TIntersect::FindEdgeCrossings(int32_t mode, int32_t& count, TCrossingRecordList* records) {
  count = 0;
  if (records) ClearRecList(*records);
  if (FEdges.empty() || FVertices.empty() || !FStringIndex) return false;
  FTouchCount = 0;
  FMet.clear();
  for (TDoubleDoubleCont* list : {FCrossings.Get(), FTagId1.Get(), FTagId2.Get()}) list->Reset();
  for (TIntCont* list : {FEndVertex1.Get(), FEndVertex2.Get(), FPosition1.Get(), FPosition2.Get()}) list->Reset();
  FCollectedValid = false;
  ClearSI(FStringIndex);
  const auto test = [&](int32_t a, int32_t b) {
    const TIntersectEdge& e1 = FEdges[size_t(a - 1)];
    const TIntersectEdge& e2 = FEdges[size_t(b - 1)];
    TestPair(mode, TEdgePair{&e1, &e2, InsertPosition(e1), InsertPosition(e2)}, count, records);
  };
  // The pairs with a long edge are met in their first cell, among the pairs
  // of the cell's own edges, in the order of the edge numbers.
  auto longPair = FLongPairs.begin();
  for (size_t number = 0; number < FEdgeGrid.Size(); ++number) {
    const auto testLongPairsBefore = [&](const TLongPair& bound) {
      for (; longPair != FLongPairs.end() && *longPair < bound; ++longPair) test(longPair->e1, longPair->e2);
    };
    const std::span<const int32_t> cell = FEdgeGrid.Cell(number);
    for (size_t j = 0; j + 1 < cell.size(); ++j) {
      for (size_t k = j + 1; k < cell.size(); ++k) {
        testLongPairsBefore(TLongPair{int32_t(number), cell[j], cell[k]});
        test(cell[j], cell[k]);
      }
    }
    testLongPairsBefore(TLongPair{int32_t(number) + 1, 0, 0});
  }
  ClearSI(FStringIndex);
  if (FTouchCount == 0) FTouchCount = CrowdedEdges();
  FMet.clear();
  return true;
}

int32_t TIntersect::CrowdedEdges() {
  // Along each edge by the coordinate in which it runs farther.
  const auto major = [this](const TMeeting& m) {
    const TIntersectEdge& e = FEdges[size_t(m.edge)];
    const TDoublePoint a = Point(e.from);
    const TDoublePoint b = Point(e.to);
    return std::fabs(b.x - a.x) >= std::fabs(b.y - a.y) ? m.point.x : m.point.y;
  };
  std::sort(FMet.begin(), FMet.end(), [&](const TMeeting& m, const TMeeting& n) {
    if (m.edge != n.edge) return m.edge < n.edge;
    return major(m) < major(n);
  });
  int32_t crowded = 0;
  for (size_t i = 1; i < FMet.size(); ++i) {
    const TMeeting& m = FMet[i - 1];
    const TMeeting& n = FMet[i];
    if (m.edge != n.edge || (m.other == n.other && SamePlace(m.point, n.point))) continue;
    const TIntersectEdge& e = FEdges[size_t(m.edge)];
    const double reach = TouchUlps * std::numeric_limits<double>::epsilon() *
                         LargestCoordinate({Point(e.from), Point(e.to), m.point, n.point});
    if (std::fabs(m.point.x - n.point.x) <= reach && std::fabs(m.point.y - n.point.y) <= reach) ++crowded;
  }
  return crowded;
}

// Every crossing on every edge is filed once per run, sorted by poly-polygon
// and in the order in which CollectCrossings hands them out, so that each
// poly-polygon's crossings are a range found by halving, however many
// poly-polygons ask.
void TIntersect::FileCollected() {
  FCollected.clear();
  FCollected.reserve(size_t(FCrossings->Count()) * 2);
  const auto file = [this](int32_t crossing, const TDoublePoint& tagId, int32_t endVertex, int32_t position) {
    const TDoublePoint p = FCrossings->GetItem(crossing);
    const TDoublePoint v = Point(endVertex);
    const double distance = (p.x - v.x) * (p.x - v.x) + (p.y - v.y) * (p.y - v.y);
    // A distance that is not a number sorts last, as one beyond every bound.
    const double along = std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance;
    FCollected.push_back(TCollected{tagId, position, endVertex, along, crossing});
  };
  for (int32_t i = 1; i <= FCrossings->Count(); ++i) {
    file(i, FTagId1->GetItem(i), FEndVertex1->GetItem(i), FPosition1->GetItem(i));
    file(i, FTagId2->GetItem(i), FEndVertex2->GetItem(i), FPosition2->GetItem(i));
  }
  std::sort(FCollected.begin(), FCollected.end(), [](const TCollected& a, const TCollected& b) {
    if (a.tagId.x != b.tagId.x) return a.tagId.x < b.tagId.x;
    if (a.tagId.y != b.tagId.y) return a.tagId.y < b.tagId.y;
    if (a.position != b.position) return a.position > b.position;
    if (a.endVertex != b.endVertex) return a.endVertex > b.endVertex;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.crossing < b.crossing;
  });
  // A crossing filed twice on one edge (both its edges belong to the
  // poly-polygon and are one) counts once.
  FCollected.erase(std::unique(FCollected.begin(), FCollected.end(),
                               [](const TCollected& a, const TCollected& b) {
                                 return SamePlace(a.tagId, b.tagId) && a.position == b.position &&
                                        a.endVertex == b.endVertex && a.crossing == b.crossing;
                               }),
                   FCollected.end());
  FCollectedValid = true;
}

bool TIntersect::CollectCrossings(int32_t tag, double id) {
  if (FCrossings->Count() == 0) return false;
  FOrderedPoints->Reset();
  FOrderedPositions->Reset();
  if (!FCollectedValid) FileCollected();
  const auto [first, last] =
      std::equal_range(FCollected.begin(), FCollected.end(), TDoublePoint{double(tag), id},
                       [](const auto& a, const auto& b) {
                         const TDoublePoint& x = TagIdOf(a);
                         const TDoublePoint& y = TagIdOf(b);
                         return x.x != y.x ? x.x < y.x : x.y < y.y;
                       });
  if (first == last) return false;
  const auto output = [this](const TCollected& c) {
    FOrderedPoints->Add(FCrossings->GetItem(c.crossing));
    FOrderedPositions->Add(c.position);
  };
  for (auto edge = first; edge != last;) {
    auto end = edge;
    while (end != last && end->position == edge->position && end->endVertex == edge->endVertex) ++end;
    if (end - edge == 1) {
      output(*edge);
    } else {
      // Within one edge: nearest to the end vertex first; a point on the end
      // vertex itself is already a vertex and is not handed out, nor is one
      // beyond every distance.
      for (auto c = edge; c != end && c->distance < BoxSentinel; ++c)
        if (c->distance != 0) output(*c);
    }
    edge = end;
  }
  return true;
}

bool TIntersect::FindCoincidentVertices(int32_t& count) {
  count = 0;
  FCoincidentVertices->Reset();
  if (!FStringIndex) return false;
  ClearSI(FStringIndex);
  for (size_t number = 0; number < FVertexGrid.Size(); ++number) {
    const std::span<const int32_t> cell = FVertexGrid.Cell(number);
    for (size_t j = 0; j + 1 < cell.size(); ++j) {
      for (size_t k = j + 1; k < cell.size(); ++k) {
        const TDoublePoint a = Point(cell[j]);
        if (SamePlace(a, Point(cell[k])) && KeyIsNew(a)) {
          ++count;
          FCoincidentVertices->Add(a);
        }
      }
    }
  }
  return true;
}

bool TIntersect::FindVerticesOnEdges(int32_t& count) {
  count = 0;
  if (FEdges.empty() || FVertices.empty() || !FStringIndex) return false;
  FVerticesOnEdges->Reset();
  ClearSI(FStringIndex);
  for (size_t number = 0; number < FVertexGrid.Size() && number < FEdgeGrid.Size(); ++number) {
    for (int32_t vertex : FVertexGrid.Cell(number)) {
      const TIntersectVertex& v = FVertices[size_t(vertex - 1)];
      if (v.source != 0) continue;
      for (int32_t edge : FEdgeGrid.Cell(number)) {
        const TIntersectEdge& e = FEdges[size_t(edge - 1)];
        const TDoublePoint a = Point(e.from);
        const TDoublePoint b = Point(e.to);
        if (OnClosedSegment(ClassifyPoint(v.x, v.y, a.x, a.y, b.x, b.y)) && KeyIsNew({v.x, v.y})) {
          ++count;
          FVerticesOnEdges->Add({v.x, v.y});
        }
      }
    }
  }
  return true;
}
