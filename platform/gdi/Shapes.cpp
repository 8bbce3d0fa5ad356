#include "platform/gdi/Shapes.h"

#include <algorithm>
#include <cmath>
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

struct TEdge {
  double top, bottom;  // top < bottom
  double x, slope;     // x at top, change of x a unit of y
};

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
  for (int64_t t = first; t < end; ++t) {
    // The minor coordinate rounded to the nearest, halves toward +infinity.
    const int64_t minor = minorStart + FloorDiv(TWide(2) * t * minorDelta + major, TWide(2) * major);
    const int64_t at = majorStart + t * step;
    if (alongX) {
      pixels.Plot(at, minor, colour);
    } else {
      pixels.Plot(minor, at, colour);
    }
  }
}

void FillPolyPolygon(TPixels& pixels, const POINT* points, const INT* counts, int32_t rings, TPixel colour) {
  std::vector<TEdge> edges;
  const POINT* ring = points;
  for (int32_t r = 0; r < rings; ring += counts[r], ++r) {
    if (counts[r] < 3) continue;
    for (int32_t i = 0; i < counts[r]; ++i) {
      const POINT& a = ring[i];
      const POINT& b = ring[(i + 1) % counts[r]];
      if (a.y == b.y) continue;
      const POINT& upper = a.y < b.y ? a : b;
      const POINT& lower = a.y < b.y ? b : a;
      const double slope = double(int64_t(lower.x) - upper.x) / double(int64_t(lower.y) - upper.y);
      edges.push_back({double(upper.y), double(lower.y), double(upper.x), slope});
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.top < b.top; });
  double lowest = edges[0].bottom;
  for (const TEdge& edge : edges) lowest = std::max(lowest, edge.bottom);
  // Rows whose centre y + 0.5 lies in [top, bottom) of some edge.
  const int64_t firstRow = std::max<int64_t>(0, int64_t(std::ceil(edges[0].top - 0.5)));
  const int64_t endRow = std::min<int64_t>(pixels.Height(), int64_t(std::ceil(lowest - 0.5)));
  std::vector<const TEdge*> active;
  std::vector<double> crossings;
  size_t next = 0;
  for (int64_t row = firstRow; row < endRow; ++row) {
    const double centre = double(row) + 0.5;
    while (next < edges.size() && edges[next].top <= centre) active.push_back(&edges[next++]);
    std::erase_if(active, [centre](const TEdge* edge) { return edge->bottom <= centre; });
    crossings.clear();
    for (const TEdge* edge : active) crossings.push_back(edge->x + (centre - edge->top) * edge->slope);
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centre x + 0.5 lies in [left, right).
      const double left = std::max(std::ceil(crossings[i] - 0.5), 0.0);
      const double right = std::min(std::ceil(crossings[i + 1] - 0.5), double(pixels.Width()));
      if (left < right) pixels.FillSpan(row, int64_t(left), int64_t(right), colour);
    }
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
