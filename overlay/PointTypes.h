// The plain records of the overlay program: points, boxes, triples, the
// attributed vertex of the poly-polygon model and the plain-array form in
// which a poly-polygon is handed over for drawing. All indices that these
// records carry count from 1.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

struct TDoublePoint {
  double x;
  double y;
};

struct TDoubleRect {
  double xmin;
  double ymin;
  double xmax;
  double ymax;
};

// Three values addressed as columns 1 to 3 (v[0] to v[2]).
struct TDoubleTriple {
  double v[3];
};

// A vertex of a working poly-polygon. link: 1-based global index of the
// coinciding vertex of the other operand, 0 for none; inside: 1 when the
// vertex lies inside or on the boundary of the other operand; visited: 1 once
// a walk has used the vertex.
struct TAttrVertex {
  double x;
  double y;
  int32_t link;
  uint8_t inside;
  uint8_t visited;
};

// A poly-polygon as plain arrays: ring 1 the outer contour, further rings holes.
struct TPolyPolygonArrays {
  TDoublePoint* points;
  int32_t* ringSizes;
  int32_t pointCount;
  int32_t ringCount;
};

inline bool SamePlace(double ax, double ay, double bx, double by) { return ax == bx && ay == by; }
inline bool SamePlace(const TDoublePoint& a, const TDoublePoint& b) { return SamePlace(a.x, a.y, b.x, b.y); }

// A position as a hash key: -0 is filed as 0, so that keys agree with ==.
struct TPointKey {
  double x;
  double y;
  TPointKey(double px, double py) : x(px == 0 ? 0.0 : px), y(py == 0 ? 0.0 : py) {}
  bool operator==(const TPointKey& other) const { return x == other.x && y == other.y; }
};

struct TPointKeyHash {
  size_t operator()(const TPointKey& key) const {
    uint64_t bits[2];
    std::memcpy(&bits[0], &key.x, sizeof key.x);
    std::memcpy(&bits[1], &key.y, sizeof key.y);
    return std::hash<uint64_t>()(bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1]);
  }
};
