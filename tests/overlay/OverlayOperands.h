// Operands of the overlay tests: stars, rectangles, combs and the hand cases
// where operands touch, and the operands moved by an offset.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "overlay/PointTypes.h"
#include "tests/overlay/Samples.h"

// A star around (cx, cy) of n vertices at evenly spaced, jittered angles.
// Band: radii at random in [0.9, 1.1], so the spikes of two stars cross many
// times. Smooth: radius 1 + 0.2 sin(3 angle) plus a little noise, so the
// boundaries cross a few times. Both scaled by size.
inline std::vector<TDoublePoint> Star(std::mt19937& random, int n, double cx, double cy, double size, bool band) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double spacing = 2 * std::numbers::pi / n;
  std::vector<TDoublePoint> points;
  for (int i = 0; i < n; ++i) {
    const double angle = spacing * (i + 0.05 + 0.9 * unit(random));
    const double r = band ? 0.9 + 0.2 * unit(random) : 1 + 0.2 * std::sin(3 * angle) + spacing * (unit(random) - 0.5);
    points.push_back({cx + size * r * std::cos(angle), cy + size * r * std::sin(angle)});
  }
  return points;
}

inline TSample Rect(double x0, double y0, double x1, double y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {4}}; }

// A rectangle with rectangular holes, each given as x0, y0, x1, y1.
inline TSample RectWithHole(double x0, double y0, double x1, double y1, const std::vector<double>& hole,
                            const std::vector<double>& secondHole = {}) {
  TSample sample = Rect(x0, y0, x1, y1);
  for (const std::vector<double>* h : {&hole, &secondHole}) {
    if (h->empty()) continue;
    const TSample inner = Rect((*h)[0], (*h)[1], (*h)[2], (*h)[3]);
    sample.points.insert(sample.points.end(), inner.points.begin(), inner.points.end());
    sample.sizes.push_back(4);
  }
  return sample;
}

// The same ring started at vertex `start`, reversed when asked.
inline TSample Rotated(const TSample& ring, size_t start, bool reversed) {
  TSample turned{{}, ring.sizes};
  const size_t n = ring.points.size();
  for (size_t i = 0; i < n; ++i) turned.points.push_back(ring.points[reversed ? (start + n - i) % n : (start + i) % n]);
  return turned;
}

// A comb of `teeth` teeth of width 0.5 at every whole x from 0, standing
// from y 1 to `height` on a spine from y 0 to 1; transposed, x and y swap.
inline TSample Comb(int teeth, double height, bool transposed) {
  std::vector<TDoublePoint> points{{0, 0}, {double(teeth), 0}, {double(teeth), 1}};
  for (int i = teeth - 1; i >= 0; --i) {
    for (TDoublePoint p : {TDoublePoint{i + 0.5, 1}, {i + 0.5, height}, {double(i), height}, {double(i), 1}})
      points.push_back(p);
  }
  points.pop_back();  // the first tooth's outer edge runs on down to (0, 0)
  if (transposed)
    for (TDoublePoint& p : points) std::swap(p.x, p.y);
  return {points, {int32_t(points.size())}};
}

inline TSample Shifted(const TSample& sample, double dx, double dy) {
  TSample shifted = sample;
  for (TDoublePoint& p : shifted.points) p = {p.x + dx, p.y + dy};
  return shifted;
}

// A star of n vertices around (cx, cy) of radius about r, snapped to the
// integer grid: shared vertices, collinear runs and vertices on edges.
inline TSample GridStar(std::mt19937& random, int n, double cx, double cy, double r) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double spacing = 2 * std::numbers::pi / n;
  TSample star;
  for (int i = 0; i < n; ++i) {
    const double angle = spacing * (i + 0.05 + 0.9 * unit(random));
    const double radius = r * (0.7 + 0.6 * unit(random));
    const TDoublePoint p{std::round(cx + radius * std::cos(angle)), std::round(cy + radius * std::sin(angle))};
    if (star.points.empty() || p.x != star.points.back().x || p.y != star.points.back().y) star.points.push_back(p);
  }
  star.sizes.push_back(int32_t(star.points.size()));
  return star;
}

// Operand A of the grid pairs: a grid star of radius about r round the
// origin and, when holed, a grid star hole a third of its size, which B's
// edges may share or touch; vertices draws the vertex counts.
inline TSample GridStarA(std::mt19937& random, std::uniform_int_distribution<int>& vertices, double r, bool holed) {
  TSample a = GridStar(random, vertices(random), 0, 0, r);
  if (holed) {
    const TSample hole = GridStar(random, vertices(random) / 2, 1, 0, r / 3);
    a.points.insert(a.points.end(), hole.points.begin(), hole.points.end());
    a.sizes.push_back(hole.sizes[0]);
  }
  return a;
}

struct TCase {
  const char* name;
  TSample a;
  TSample b;
};

inline std::vector<TCase> TouchingCases() {
  const TSample square = Rect(0, 0, 10, 10);
  const TSample small = Rect(0, 0, 2, 2);
  return {
      {"strips sharing a collinear stretch", Rect(0, 0, 10, 2), Rect(0, 1, 10, 3)},
      {"square inside sharing a corner", square, Rect(0, 0, 4, 4)},
      {"square inside touching an edge", square, Rect(0, 2, 4, 4)},
      {"square around one that shares its corner", Rect(0, 0, 4, 4), square},
      {"squares touching at a corner", small, Rect(2, 2, 4, 4)},
      {"adjacent squares", small, Rect(2, 0, 4, 2)},
      {"squares sharing part of an edge", small, Rect(2, 1, 4, 3)},
      {"equal rings from another start", square, Rotated(square, 2, false)},
      {"equal rings reversed", square, Rotated(square, 1, true)},
      {"a hole covered exactly", RectWithHole(0, 0, 10, 10, {3, 3, 7, 7}), Rect(3, 3, 7, 7)},
      {"a hole filled by a larger square", RectWithHole(0, 0, 10, 10, {3, 3, 7, 7}), Rect(2, 2, 8, 8)},
      {"holed squares sharing edges", RectWithHole(0, 0, 10, 10, {2, 2, 4, 4}),
       RectWithHole(4, 0, 14, 10, {6, 6, 8, 8})},
      {"collinear runs on both operands", {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 3}, {0, 3}}, {6}},
       {{{1, 0}, {3, 0}, {5, 0}, {5, 2}, {1, 2}}, {5}}},
      {"collinear runs on both sides of the edge", {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 3}, {0, 3}}, {6}},
       {{{1, 0}, {3, 0}, {5, 0}, {5, -2}, {1, -2}}, {5}}},
      {"a triangle touching the inside of an edge", square, {{{5, 0}, {7, 3}, {3, 3}}, {3}}},
      {"a vertex on an edge from outside", square, {{{5, 10}, {8, 14}, {2, 14}}, {3}}},
      {"a shift of 1e-12", small, Shifted(small, 1e-12, 0)},
      {"a comb against its transpose", Comb(200, 20.5, false), Comb(200, 20.5, true)},
  };
}
