#include "overlay/SnapRounding.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

#include "overlay/BoxTree.h"
#include "overlay/WideInteger.h"

// Every given coordinate of one axis is an integer multiple of 2^Lowest:
// the lowest bit set in any of them, or half the grid's step where that is
// lower. In these fine units every coordinate and every side of a pixel is
// an integer, and the step is 2^Shift (Shift >= 1).
class TFineGrid {
 public:
  TFineGrid(const std::vector<TDoubleSegment>& segments, const int (&stepExponent)[2]);

  // Whether every fine coordinate lies below 2^60: differences of them then
  // fit 64 bits, and products of two differences 128 bits with room for sums.
  bool Narrow() const { return FNarrow; }
  int Shift(int axis) const { return FShift[axis]; }
  // The value in fine units.
  template <class TCoordinate>
  TCoordinate Fine(double value, int axis) const;

 private:
  int FLowest[2] = {0, 0};
  int FShift[2] = {1, 1};
  bool FNarrow = true;
};

namespace {

constexpr int NarrowBits = 60;

template <class TCoordinate>
TCoordinate PowerOfTwoTimes(int64_t value, int power) {
  if constexpr (std::is_same_v<TCoordinate, int64_t>) {
    return value * (int64_t(1) << power);
  } else {
    return TWideInteger::Shifted(value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value), value < 0, power);
  }
}

int BitLength(int64_t value) {
  const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  return magnitude == 0 ? 0 : 64 - __builtin_clzll(magnitude);
}
bool Bit(int64_t value, int i) {
  const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  return ((magnitude >> i) & 1) != 0;
}
int BitLength(const TWideInteger& value) { return value.BitLength(); }
bool Bit(const TWideInteger& value, int i) { return value.Bit(i); }

// value / 2^shift rounded down.
int64_t FloorShifted(int64_t value, int shift) { return value >> shift; }
int64_t FloorShifted(const TWideInteger& value, int shift) { return value.FloorShifted(shift); }

template <class TCoordinate>
struct TFinePoint {
  TCoordinate x;
  TCoordinate y;
};

// The sign of (b - a) x (c - a), exact.
template <class TProduct, class TPoint>
int Orient(const TPoint& a, const TPoint& b, const TPoint& c) {
  const TProduct value = TProduct(b.x - a.x) * TProduct(c.y - a.y) - TProduct(b.y - a.y) * TProduct(c.x - a.x);
  return value > TProduct(0) ? 1 : value < TProduct(0) ? -1 : 0;
}

template <class TProduct, class TPoint>
bool CrossProperly(const TPoint& p1, const TPoint& p2, const TPoint& q1, const TPoint& q2) {
  return Orient<TProduct>(p1, p2, q1) * Orient<TProduct>(p1, p2, q2) < 0 &&
         Orient<TProduct>(q1, q2, p1) * Orient<TProduct>(q1, q2, p2) < 0;
}

// (c - a) . (b - a): where c's projection lies along a->b.
TGridWide Along(const TGridPoint& a, const TGridPoint& b, const TGridPoint& c) {
  return TGridWide(c.x - a.x) * (b.x - a.x) + TGridWide(c.y - a.y) * (b.y - a.y);
}

// The box trees take their boxes in one of a few frames turned by small
// integer rotations, u = p x + q y and v = p y - q x (axes at 0, 26.6, 45
// and 63.4 degrees and square to them): the one in which the segments'
// boxes cover least. The pieces of a boundary that all slant one way (a
// wavy cut along a diagonal) have large boxes that overlap each other along
// the grid's axes, but thin ones along their own direction, so that the
// pairs met grow with the pieces whatever their direction. A frame changes
// no answer, only which candidates the trees hand out.
struct TFrame {
  int64_t p;
  int64_t q;
  int64_t U(const TGridPoint& c) const { return p * c.x + q * c.y; }
  int64_t V(const TGridPoint& c) const { return p * c.y - q * c.x; }
  // The box of a-b in the frame, widened by margin on every side.
  TGridBox Box(const TGridPoint& a, const TGridPoint& b, int64_t margin = 0) const {
    return TGridBox{std::min(U(a), U(b)) - margin, std::min(V(a), V(b)) - margin, std::max(U(a), U(b)) + margin,
                    std::max(V(a), V(b)) + margin};
  }
  // How far the frame's coordinates of a point of a segment may lie beyond
  // those of its ends' pixels, and of a pixel it meets beyond those of the
  // point: along the grid's own axes rounding keeps the order, so nowhere;
  // turned, half a pixel's reach in u and v twice.
  int64_t RoundingMargin() const { return q == 0 ? 0 : p + q; }
};

constexpr TFrame Frames[] = {{1, 0}, {2, 1}, {1, 1}, {1, 2}};

// The frame in which the boxes of the segments cover least, each frame's
// areas taken back to the grid's scale.
TFrame LeastCovering(const std::vector<std::pair<TGridPoint, TGridPoint>>& segments) {
  TFrame best = Frames[0];
  double least = 0;
  for (const TFrame& frame : Frames) {
    double covered = 0;
    for (const auto& [a, b] : segments) {
      const TGridBox box = frame.Box(a, b);
      covered += (double(box.x1 - box.x0) + 1) * (double(box.y1 - box.y0) + 1);
    }
    covered /= double(frame.p * frame.p + frame.q * frame.q);
    if (&frame == &Frames[0] || covered < least) {
      best = frame;
      least = covered;
    }
  }
  return best;
}

// c lies on a-b strictly between its ends.
bool StrictlyInside(const TGridPoint& c, const TGridPoint& a, const TGridPoint& b) {
  if (Orient<TGridWide>(a, b, c) != 0) return false;
  const TGridWide along = Along(a, b, c);
  return along > 0 && along < Along(a, b, b);
}

// d * num / den rounded down, for 0 <= num <= den and den > 0: a long
// multiplication over the bits of d that keeps the quotient and a remainder
// below den, so nothing grows past twice den.
template <class TCoordinate, class TProduct>
TCoordinate FloorScaled(const TCoordinate& d, const TProduct& num, const TProduct& den) {
  TCoordinate quotient(0);
  TProduct remainder(0);
  for (int bit = BitLength(d) - 1; bit >= 0; --bit) {
    quotient = quotient + quotient;
    remainder = remainder + remainder;
    if (remainder >= den) {
      remainder = remainder - den;
      quotient = quotient + TCoordinate(1);
    }
    if (Bit(d, bit)) {
      remainder = remainder + num;
      if (remainder >= den) {
        remainder = remainder - den;
        quotient = quotient + TCoordinate(1);
      }
    }
  }
  if (!(d < TCoordinate(0))) return quotient;
  // -(quotient + r) with 0 < r < 1 rounds down to -quotient - 1.
  return remainder == TProduct(0) ? -quotient : -quotient - TCoordinate(1);
}

// The grid point of the pixel that holds a fine coordinate: halves round
// upwards.
template <class TCoordinate>
int64_t PixelIndex(const TCoordinate& fine, int shift) {
  return FloorShifted(fine + PowerOfTwoTimes<TCoordinate>(1, shift - 1), shift);
}

template <class TCoordinate>
TGridPoint PixelOf(const TFinePoint<TCoordinate>& p, const TFineGrid& grid) {
  return TGridPoint{PixelIndex(p.x, grid.Shift(0)), PixelIndex(p.y, grid.Shift(1))};
}

// The pixel of the point where p1-p2 and q1-q2 cross properly: the crossing
// p1 + t (p2 - p1), t = num / den in (0, 1), rounded once. Adding the
// fraction that the quotient drops to an integer cannot carry it past a
// pixel's side, which lies at an integer too.
template <class TCoordinate, class TProduct>
TGridPoint CrossingPixel(const TFinePoint<TCoordinate>& p1, const TFinePoint<TCoordinate>& p2,
                         const TFinePoint<TCoordinate>& q1, const TFinePoint<TCoordinate>& q2, const TFineGrid& grid) {
  const TCoordinate dx = p2.x - p1.x;
  const TCoordinate dy = p2.y - p1.y;
  const TCoordinate ex = q2.x - q1.x;
  const TCoordinate ey = q2.y - q1.y;
  TProduct den = TProduct(dx) * TProduct(ey) - TProduct(dy) * TProduct(ex);
  TProduct num = TProduct(q1.x - p1.x) * TProduct(ey) - TProduct(q1.y - p1.y) * TProduct(ex);
  if (den < TProduct(0)) {
    den = -den;
    num = -num;
  }
  return TGridPoint{PixelIndex(p1.x + FloorScaled(dx, num, den), grid.Shift(0)),
                    PixelIndex(p1.y + FloorScaled(dy, num, den), grid.Shift(1))};
}

// A bound on the parameter t along a segment: the fraction num / den (den >
// 0), open when the bound itself is excluded.
template <class TCoordinate>
struct TBound {
  TCoordinate num;
  TCoordinate den;
  bool open;
};

// -1, 0 or 1 as a is below, equal to or above b.
template <class TProduct, class TCoordinate>
int Compare(const TBound<TCoordinate>& a, const TBound<TCoordinate>& b) {
  const TProduct left = TProduct(a.num) * TProduct(b.den);
  const TProduct right = TProduct(b.num) * TProduct(a.den);
  return left < right ? -1 : left > right ? 1 : 0;
}

// Whether a-b meets the half-open pixel of grid point c, clipping the
// segment's parameter exactly.
template <class TCoordinate, class TProduct>
bool MeetsPixel(const TFinePoint<TCoordinate>& a, const TFinePoint<TCoordinate>& b, const TGridPoint& c,
                const TFineGrid& grid) {
  using TLimit = TBound<TCoordinate>;
  TLimit lower{TCoordinate(0), TCoordinate(1), false};
  TLimit upper{TCoordinate(1), TCoordinate(1), false};
  const auto raise = [&lower](const TLimit& bound) {
    const int order = Compare<TProduct>(bound, lower);
    if (order > 0 || (order == 0 && bound.open)) lower = bound;
  };
  const auto cut = [&upper](const TLimit& bound) {
    const int order = Compare<TProduct>(bound, upper);
    if (order < 0 || (order == 0 && bound.open)) upper = bound;
  };
  for (int axis = 0; axis < 2; ++axis) {
    const TCoordinate& p = axis == 0 ? a.x : a.y;
    const TCoordinate d = (axis == 0 ? b.x : b.y) - p;
    const int shift = grid.Shift(axis);
    const TCoordinate centre = PowerOfTwoTimes<TCoordinate>(axis == 0 ? c.x : c.y, shift);
    const TCoordinate half = PowerOfTwoTimes<TCoordinate>(1, shift - 1);
    const TCoordinate low = centre - half;
    const TCoordinate high = centre + half;
    // low <= p + t d < high
    if (d == TCoordinate(0)) {
      if (p < low || !(p < high)) return false;
    } else if (d > TCoordinate(0)) {
      raise({low - p, d, false});
      cut({high - p, d, true});
    } else {
      cut({p - low, -d, false});
      raise({p - high, -d, true});
    }
  }
  const int order = Compare<TProduct>(lower, upper);
  return order < 0 || (order == 0 && !lower.open && !upper.open);
}

// The segments of some length, those that coincide (the two operands along
// a shared boundary) given once, where the first of them came, with their
// windings added in its direction: they meet the same pixels and are split
// alike, so their pieces would coincide.
std::vector<TDoubleSegment> Distinct(const std::vector<TDoubleSegment>& segments) {
  const auto lower = [](const TDoublePoint& p, const TDoublePoint& q) { return std::tie(p.x, p.y) < std::tie(q.x, q.y); };
  struct TPlace {
    TDoublePoint lower;
    TDoublePoint upper;
    size_t number;
  };
  std::vector<TPlace> places;
  places.reserve(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    const TDoubleSegment& s = segments[i];
    if (SamePlace(s.from, s.to)) continue;
    const bool forward = lower(s.from, s.to);
    places.push_back(TPlace{forward ? s.from : s.to, forward ? s.to : s.from, i});
  }
  std::sort(places.begin(), places.end(), [&](const TPlace& a, const TPlace& b) {
    if (!SamePlace(a.lower, b.lower)) return lower(a.lower, b.lower);
    if (!SamePlace(a.upper, b.upper)) return lower(a.upper, b.upper);
    return a.number < b.number;
  });
  std::vector<bool> first(segments.size(), false);
  std::vector<TDoubleSegment> merged = segments;
  for (size_t k = 0; k < places.size();) {
    const TPlace& lead = places[k];
    first[lead.number] = true;
    TDoubleSegment& sum = merged[lead.number];
    for (++k; k < places.size() && SamePlace(places[k].lower, lead.lower) && SamePlace(places[k].upper, lead.upper);
         ++k) {
      const TDoubleSegment& same = segments[places[k].number];
      const int32_t sign = SamePlace(same.from, sum.from) ? 1 : -1;
      for (int op = 0; op < 2; ++op) sum.winding[op] += sign * same.winding[op];
    }
  }
  std::vector<TDoubleSegment> distinct;
  distinct.reserve(places.size());
  for (size_t i = 0; i < segments.size(); ++i)
    if (first[i]) distinct.push_back(merged[i]);
  return distinct;
}

}  // namespace

TFineGrid::TFineGrid(const std::vector<TDoubleSegment>& segments, const int (&stepExponent)[2]) {
  int highest[2] = {stepExponent[0], stepExponent[1]};
  for (int axis = 0; axis < 2; ++axis) FLowest[axis] = stepExponent[axis] - 1;
  for (const TDoubleSegment& s : segments) {
    for (const TDoublePoint& p : {s.from, s.to}) {
      for (int axis = 0; axis < 2; ++axis) {
        const double value = axis == 0 ? p.x : p.y;
        if (value == 0) continue;
        int exponent = 0;
        const uint64_t odd = TWideInteger::OddPart(value, exponent);
        FLowest[axis] = std::min(FLowest[axis], exponent);
        highest[axis] = std::max(highest[axis], exponent + BitLength(int64_t(odd)));
      }
    }
  }
  for (int axis = 0; axis < 2; ++axis) {
    FShift[axis] = stepExponent[axis] - FLowest[axis];
    // Pixels reach half a step beyond the largest coordinate.
    FNarrow = FNarrow && highest[axis] + 1 - FLowest[axis] <= NarrowBits;
  }
}

template <class TCoordinate>
TCoordinate TFineGrid::Fine(double value, int axis) const {
  if constexpr (std::is_same_v<TCoordinate, int64_t>) {
    if (value == 0) return 0;
    int exponent = 0;
    const uint64_t odd = TWideInteger::OddPart(value, exponent);
    const int64_t magnitude = int64_t(odd << (exponent - FLowest[axis]));
    return value < 0 ? -magnitude : magnitude;
  } else {
    return TWideInteger::OfDouble(value, FLowest[axis]);
  }
}

template <class TCoordinate, class TProduct>
void TSnapRounding::Snap(const std::vector<TDoubleSegment>& segments, const TFineGrid& grid,
                         std::vector<TGridSegment>& pieces) {
  using TPoint = TFinePoint<TCoordinate>;
  std::vector<std::pair<TPoint, TPoint>> fine;
  fine.reserve(segments.size());
  std::vector<std::pair<TGridPoint, TGridPoint>> ends;
  ends.reserve(segments.size());
  std::vector<TGridPoint> pixels;
  pixels.reserve(2 * segments.size());
  for (const TDoubleSegment& s : segments) {
    const auto& [from, to] = fine.emplace_back(
        TPoint{grid.Fine<TCoordinate>(s.from.x, 0), grid.Fine<TCoordinate>(s.from.y, 1)},
        TPoint{grid.Fine<TCoordinate>(s.to.x, 0), grid.Fine<TCoordinate>(s.to.y, 1)});
    const auto& [a, b] = ends.emplace_back(PixelOf(from, grid), PixelOf(to, grid));
    pixels.push_back(a);
    pixels.push_back(b);
  }
  // Every pixel a segment meets, a crossing's included, lies in the box of
  // its ends' pixels widened by the frame's rounding margin.
  const TFrame frame = LeastCovering(ends);
  std::vector<TGridBox> boxes;
  boxes.reserve(segments.size());
  for (const auto& [a, b] : ends) boxes.push_back(frame.Box(a, b, frame.RoundingMargin()));
  TBoxTree(boxes).Pairs([&](size_t i, size_t j) {
    ++FExamined;
    const auto& [p1, p2] = fine[i];
    const auto& [q1, q2] = fine[j];
    if (CrossProperly<TProduct>(p1, p2, q1, q2)) pixels.push_back(CrossingPixel<TCoordinate, TProduct>(p1, p2, q1, q2, grid));
  });
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  std::vector<TGridBox> pixelBoxes;
  pixelBoxes.reserve(pixels.size());
  for (const TGridPoint& c : pixels) pixelBoxes.push_back(frame.Box(c, c));
  const TBoxTree index(pixelBoxes);
  pieces.reserve(2 * segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& [from, to] = ends[i];
    if (from == to) continue;
    FMet.clear();
    index.Query(boxes[i], [&](size_t p) {
      ++FExamined;
      const TGridPoint& c = pixels[p];
      if (c != from && c != to && MeetsPixel<TCoordinate, TProduct>(fine[i].first, fine[i].second, c, grid))
        FMet.push_back(c);
    });
    // Along a segment the pixels it meets run monotonically in x and in y,
    // the way its ends' pixels run.
    const int64_t sx = to.x >= from.x ? 1 : -1;
    const int64_t sy = to.y >= from.y ? 1 : -1;
    std::sort(FMet.begin(), FMet.end(), [sx, sy](const TGridPoint& c, const TGridPoint& d) {
      return c.x != d.x ? sx * c.x < sx * d.x : sy * c.y < sy * d.y;
    });
    const int32_t(&winding)[2] = segments[i].winding;
    TGridPoint start = from;
    for (const TGridPoint& c : FMet) {
      pieces.push_back(TGridSegment{start, c, {winding[0], winding[1]}});
      start = c;
    }
    pieces.push_back(TGridSegment{start, to, {winding[0], winding[1]}});
  }
}

bool TSnapRounding::Clean(const std::vector<TGridSegment>& pieces) {
  // Each piece once, from its lower end.
  std::vector<std::pair<TGridPoint, TGridPoint>> distinct;
  distinct.reserve(pieces.size());
  for (const TGridSegment& s : pieces) distinct.emplace_back(std::min(s.from, s.to), std::max(s.from, s.to));
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const TFrame frame = LeastCovering(distinct);
  std::vector<TGridBox> boxes;
  boxes.reserve(distinct.size());
  for (const auto& [a, b] : distinct) boxes.push_back(frame.Box(a, b));
  bool clean = true;
  TBoxTree(boxes).Pairs([&](size_t i, size_t j) {
    ++FExamined;
    const auto& [p1, p2] = distinct[i];
    const auto& [q1, q2] = distinct[j];
    if (CrossProperly<TGridWide>(p1, p2, q1, q2) || StrictlyInside(q1, p1, p2) || StrictlyInside(q2, p1, p2) ||
        StrictlyInside(p1, q1, q2) || StrictlyInside(p2, q1, q2))
      clean = false;
  });
  return clean;
}

bool TSnapRounding::Node(const std::vector<TDoubleSegment>& segments, const int (&stepExponent)[2],
                         std::vector<TGridSegment>& pieces) {
  FExamined = 0;
  pieces.clear();
  const std::vector<TDoubleSegment> kept = Distinct(segments);
  const TFineGrid grid(kept, stepExponent);
  if (grid.Narrow()) {
    Snap<int64_t, TGridWide>(kept, grid, pieces);
  } else {
    Snap<TWideInteger, TWideInteger>(kept, grid, pieces);
  }
  return Clean(pieces);
}
