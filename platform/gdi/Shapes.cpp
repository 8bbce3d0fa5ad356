#include "platform/gdi/Shapes.h"

#include <algorithm>
#include <vector>

namespace {

// Products of two coordinate differences need more than 64 bits.
__extension__ typedef __int128 TWide;

// floor(a / b) for b > 0.
int64_t FloorDiv(TWide a, TWide b) {
  TWide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return int64_t(q);
}

// The steps t (from 0) of a walk from start by step (+1 or -1) that stay
// inside [0, size), limited to [0, count).
void ClipSteps(int64_t start, int64_t step, int64_t size, int64_t count, int64_t& first, int64_t& end) {
  if (step > 0) {
    first = std::max<int64_t>(0, -start);
    end = std::min<int64_t>(count, size - start);
  } else {
    first = std::max<int64_t>(0, start - size + 1);
    end = std::min<int64_t>(count, start + 1);
  }
}

// An edge between integer vertices, walked down the rows whose pixel centre
// line it crosses. A crossing at x flips the parity from column ceil(x - 0.5)
// on; that column is kept exactly, as the quotient and remainder of a
// fraction over 2 dy, so that a crossing on a pixel centre is decided alike
// by every edge that passes it, whichever vertices the edge runs between.
struct TEdge {
  int32_t top, bottom;    // the rows top..bottom-1 still to walk
  int64_t column;         // where the crossing of row top flips, ...
  int64_t remainder;      // ... and the numerator beyond it, in [0, divisor)
  int64_t divisor;        // 2 dy
  int64_t columnStep;     // what a row down adds: 2 dx over 2 dy, ...
  int64_t remainderStep;  // ... as a quotient and a remainder in [0, divisor)

  // The crossing of the next row.
  void Step() {
    column += columnStep;
    remainder += remainderStep;
    if (remainder >= divisor) remainder -= divisor, ++column;
  }
};

// The edge from a to b (a.y != b.y), from its first row at or below row 0.
// Row r's centre line y = r + 0.5 meets it at x = upper.x + (2 (r - upper.y)
// + 1) dx / (2 dy), whose column is upper.x + ceil(((2 (r - upper.y) + 1) dx
// - dy) / (2 dy)): the floor of that numerator plus 2 dy - 1 over 2 dy.
TEdge EdgeOf(const POINT& a, const POINT& b) {
  const POINT& upper = a.y < b.y ? a : b;
  const POINT& lower = a.y < b.y ? b : a;
  const int64_t dx = int64_t(lower.x) - upper.x, dy = int64_t(lower.y) - upper.y;
  TEdge edge;
  edge.top = std::max(upper.y, 0);
  edge.bottom = lower.y;
  edge.divisor = 2 * dy;
  const TWide numerator = TWide(2 * (int64_t(edge.top) - upper.y) + 1) * dx - dy + edge.divisor - 1;
  edge.column = upper.x + FloorDiv(numerator, edge.divisor);
  edge.remainder = int64_t(numerator - TWide(edge.column - upper.x) * edge.divisor);
  edge.columnStep = FloorDiv(2 * dx, edge.divisor);
  edge.remainderStep = 2 * dx - edge.columnStep * edge.divisor;
  return edge;
}

// Paints the pixels of the row where the flips so far are odd, and clears
// the flips for the next row.
void FillFlippedSpans(TPixels& pixels, int64_t row, std::vector<uint8_t>& flips, TPixel colour) {
  const int64_t width = pixels.Width();
  int64_t left = 0;
  bool inside = false;
  for (int64_t column = 0; column <= width; ++column) {
    if (!flips[size_t(column)]) continue;
    flips[size_t(column)] = 0;
    inside = !inside;
    if (inside) {
      left = column;
    } else if (left < column) {
      pixels.FillSpan(row, left, std::min(column, width), colour);
    }
  }
}

}  // namespace

void DrawLine(TPixels& pixels, int64_t x0, int64_t y0, int64_t x1, int64_t y1, TPixel colour) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = alongX ? std::llabs(dx) : std::llabs(dy);
  if (major == 0) return;
  const int64_t majorStart = alongX ? x0 : y0;
  const int64_t minorStart = alongX ? y0 : x0;
  const int64_t minorDelta = alongX ? dy : dx;
  const int64_t step = (alongX ? dx : dy) > 0 ? 1 : -1;
  int64_t first, end;
  ClipSteps(majorStart, step, alongX ? pixels.Width() : pixels.Height(), major, first, end);
  if (first >= end) return;
  // The minor coordinate at step t is minorStart + floor((2 t delta + major)
  // / (2 major)), the nearest with halves toward +infinity: one division at
  // the first step, then the quotient and remainder move by 2 delta a step.
  const int64_t divisor = 2 * major;
  const TWide start = TWide(2) * first * minorDelta + major;
  int64_t quotient = FloorDiv(start, divisor);
  int64_t remainder = int64_t(start - TWide(quotient) * divisor);
  // The pixel of step t, and how one step along the major and one along the
  // minor axis move it.
  int64_t x = alongX ? majorStart + first * step : minorStart + quotient;
  int64_t y = alongX ? minorStart + quotient : majorStart + first * step;
  const int64_t majorX = alongX ? step : 0, majorY = alongX ? 0 : step;
  const int64_t minorX = alongX ? 0 : 1, minorY = alongX ? 1 : 0;
  const int64_t change = 2 * minorDelta;
  for (int64_t t = first; t < end; ++t) {
    pixels.Plot(x, y, colour);
    x += majorX, y += majorY;
    remainder += change;
    if (remainder >= divisor) remainder -= divisor, x += minorX, y += minorY;
    if (remainder < 0) remainder += divisor, x -= minorX, y -= minorY;
  }
}

void FillPolyPolygon(TPixels& pixels, const POINT* points, const INT* counts, int32_t rings, TPixel colour) {
  // Every ring's points give at most as many edges: one growth, not the
  // copies of many.
  int64_t pointCount = 0;
  for (int32_t r = 0; r < rings; ++r) pointCount += counts[r] < 3 ? 0 : counts[r];
  std::vector<TEdge> edges;
  edges.reserve(size_t(pointCount));
  const int32_t height = pixels.Height();
  const POINT* ring = points;
  for (int32_t r = 0; r < rings; ring += counts[r], ++r) {
    if (counts[r] < 3) continue;
    for (int32_t i = 0; i < counts[r]; ++i) {
      const POINT& a = ring[i];
      const POINT& b = ring[(i + 1) % counts[r]];
      // Rows whose centre lies in [upper.y, lower.y): none for a level edge.
      if (a.y == b.y || std::max(a.y, b.y) <= 0 || std::min(a.y, b.y) >= height) continue;
      edges.push_back(EdgeOf(a, b));
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.top < b.top; });
  int32_t lowest = edges[0].bottom;
  for (const TEdge& edge : edges) lowest = std::max(lowest, edge.bottom);
  const int32_t endRow = std::min(height, lowest);
  // A pixel is inside when an odd number of the row's crossings flip at or
  // left of its column (clamped to the row): each crossing flips the parity
  // from its column on, and one pass along the row turns the flips into
  // spans. No crossing needs sorting, so a zigzag of n edges costs what its
  // crossings do, not their square. All the memory is had before the first
  // pixel is painted, so that a failure to get it leaves the bitmap as it
  // was.
  std::vector<TEdge*> active;
  active.reserve(edges.size());
  std::vector<uint8_t> flips(size_t(pixels.Width()) + 1);
  const int64_t width = pixels.Width();
  size_t next = 0;
  for (int32_t row = edges[0].top; row < endRow; ++row) {
    while (next < edges.size() && edges[next].top <= row) active.push_back(&edges[next++]);
    size_t kept = 0;
    for (TEdge* edge : active) {
      if (edge->bottom <= row) continue;
      active[kept++] = edge;
      flips[size_t(std::clamp<int64_t>(edge->column, 0, width))] ^= 1;
      edge->Step();
    }
    active.resize(kept);
    FillFlippedSpans(pixels, row, flips, colour);
  }
}

void OutlinePolyPolygon(TPixels& pixels, const POINT* points, const INT* counts, int32_t rings, TPixel colour) {
  const POINT* ring = points;
  for (int32_t r = 0; r < rings; ring += counts[r], ++r) {
    for (int32_t i = 0; i < counts[r]; ++i) {
      const POINT& a = ring[i];
      const POINT& b = ring[(i + 1) % counts[r]];
      DrawLine(pixels, a.x, a.y, b.x, b.y, colour);
    }
  }
}
