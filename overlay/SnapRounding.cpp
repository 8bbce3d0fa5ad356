#include "overlay/SnapRounding.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "overlay/BoxTree.h"

namespace {

// The sign of (b - a) x (c - a), exact: differences stay within 2^54 and
// their products within 2^108.
int Orient(const TGridPoint& a, const TGridPoint& b, const TGridPoint& c) {
  const TGridWide value = TGridWide(b.x - a.x) * (c.y - a.y) - TGridWide(b.y - a.y) * (c.x - a.x);
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

// (c - a) . (b - a): where c's projection lies along a->b.
TGridWide Along(const TGridPoint& a, const TGridPoint& b, const TGridPoint& c) {
  return TGridWide(c.x - a.x) * (b.x - a.x) + TGridWide(c.y - a.y) * (b.y - a.y);
}

TGridBox BoxOf(const TGridSegment& s) {
  return TGridBox{std::min(s.from.x, s.to.x), std::min(s.from.y, s.to.y), std::max(s.from.x, s.to.x),
                  std::max(s.from.y, s.to.y)};
}

bool CrossProperly(const TGridPoint& p1, const TGridPoint& p2, const TGridPoint& q1, const TGridPoint& q2) {
  return Orient(p1, p2, q1) * Orient(p1, p2, q2) < 0 && Orient(q1, q2, p1) * Orient(q1, q2, p2) < 0;
}

// c lies on a-b strictly between its ends.
bool StrictlyInside(const TGridPoint& c, const TGridPoint& a, const TGridPoint& b) {
  if (Orient(a, b, c) != 0) return false;
  const TGridWide along = Along(a, b, c);
  return along > 0 && along < Along(a, b, b);
}

// d * num / den rounded to the nearest integer, halves upwards, for
// 0 <= num <= den, den > 0 and |d| < 2^63: a long multiplication that keeps
// the quotient and a remainder below den, so nothing overflows.
int64_t ScaledRounded(int64_t d, TGridWide num, TGridWide den) {
  const uint64_t magnitude = d < 0 ? uint64_t(0) - uint64_t(d) : uint64_t(d);
  int64_t quotient = 0;
  TGridWide remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    quotient <<= 1;
    remainder <<= 1;
    if (remainder >= den) {
      remainder -= den;
      ++quotient;
    }
    if ((magnitude >> bit) & 1) {
      remainder += num;
      if (remainder >= den) {
        remainder -= den;
        ++quotient;
      }
    }
  }
  if (d >= 0) return quotient + (2 * remainder >= den ? 1 : 0);
  if (remainder == 0) return -quotient;
  // -(quotient + r) with 0 < r < 1 is -quotient - 1 + (1 - r).
  return -quotient - 1 + (2 * (den - remainder) >= den ? 1 : 0);
}

// Where two segments that cross properly meet, rounded to the grid.
TGridPoint CrossingPixel(const TGridPoint& p1, const TGridPoint& p2, const TGridPoint& q1, const TGridPoint& q2) {
  const int64_t dx = p2.x - p1.x;
  const int64_t dy = p2.y - p1.y;
  const int64_t ex = q2.x - q1.x;
  const int64_t ey = q2.y - q1.y;
  TGridWide den = TGridWide(dx) * ey - TGridWide(dy) * ex;
  TGridWide num = TGridWide(q1.x - p1.x) * ey - TGridWide(q1.y - p1.y) * ex;
  if (den < 0) {
    den = -den;
    num = -num;
  }
  return TGridPoint{p1.x + ScaledRounded(dx, num, den), p1.y + ScaledRounded(dy, num, den)};
}

// A bound on the parameter t along a segment: the fraction num / den (den >
// 0), open when the bound itself is excluded.
struct TBound {
  TGridWide num;
  TGridWide den;
  bool open;
};

// -1, 0 or 1 as a is below, equal to or above b.
int Compare(const TBound& a, const TBound& b) {
  const TGridWide left = a.num * b.den;
  const TGridWide right = b.num * a.den;
  return left < right ? -1 : left > right ? 1 : 0;
}

// Whether a-b meets the half-open pixel of centre c, clipping the segment's
// parameter exactly. Coordinates are doubled so that the pixel's sides are
// integers.
bool MeetsPixel(const TGridPoint& a, const TGridPoint& b, const TGridPoint& c) {
  TBound lower{0, 1, false};
  TBound upper{1, 1, false};
  const auto raise = [&lower](const TBound& bound) {
    const int order = Compare(bound, lower);
    if (order > 0 || (order == 0 && bound.open)) lower = bound;
  };
  const auto cut = [&upper](const TBound& bound) {
    const int order = Compare(bound, upper);
    if (order < 0 || (order == 0 && bound.open)) upper = bound;
  };
  for (const auto& [start, end, centre] :
       {std::tuple{a.x, b.x, c.x}, std::tuple{a.y, b.y, c.y}}) {
    const TGridWide p = 2 * TGridWide(start);
    const TGridWide d = 2 * (TGridWide(end) - start);
    const TGridWide low = 2 * TGridWide(centre) - 1;
    const TGridWide high = 2 * TGridWide(centre) + 1;
    // low <= p + t d < high
    if (d == 0) {
      if (p < low || p >= high) return false;
    } else if (d > 0) {
      raise({low - p, d, false});
      cut({high - p, d, true});
    } else {
      cut({p - low, -d, false});
      raise({p - high, -d, true});
    }
  }
  const int order = Compare(lower, upper);
  return order < 0 || (order == 0 && !lower.open && !upper.open);
}

// The segments of some length, those that coincide (the two operands along
// a shared boundary) given once, where the first of them came, with their
// windings added in its direction: they meet the same pixels and are split
// alike, so their pieces would coincide.
std::vector<TGridSegment> Distinct(const std::vector<TGridSegment>& segments) {
  struct TPlace {
    TGridPoint lower;
    TGridPoint upper;
    size_t number;
    auto operator<=>(const TPlace& other) const = default;
  };
  std::vector<TPlace> places;
  places.reserve(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    const TGridSegment& s = segments[i];
    if (s.from != s.to) places.push_back(TPlace{std::min(s.from, s.to), std::max(s.from, s.to), i});
  }
  std::sort(places.begin(), places.end());
  std::vector<bool> first(segments.size(), false);
  std::vector<TGridSegment> merged = segments;
  for (size_t k = 0; k < places.size();) {
    const TPlace& lead = places[k];
    first[lead.number] = true;
    TGridSegment& sum = merged[lead.number];
    for (++k; k < places.size() && places[k].lower == lead.lower && places[k].upper == lead.upper; ++k) {
      const TGridSegment& same = segments[places[k].number];
      const int32_t sign = same.from == sum.from ? 1 : -1;
      for (int op = 0; op < 2; ++op) sum.winding[op] += sign * same.winding[op];
    }
  }
  std::vector<TGridSegment> distinct;
  distinct.reserve(places.size());
  for (size_t i = 0; i < segments.size(); ++i)
    if (first[i]) distinct.push_back(merged[i]);
  return distinct;
}

}  // namespace

std::vector<TGridPoint> TSnapRounding::HotPixels(const std::vector<TGridSegment>& segments) {
  std::vector<TGridPoint> pixels;
  pixels.reserve(2 * segments.size());
  std::vector<TGridBox> boxes;
  boxes.reserve(segments.size());
  for (const TGridSegment& s : segments) {
    pixels.push_back(s.from);
    pixels.push_back(s.to);
    boxes.push_back(BoxOf(s));
  }
  TBoxTree(boxes).Pairs([&](size_t i, size_t j) {
    ++FExamined;
    const TGridSegment& s = segments[i];
    const TGridSegment& t = segments[j];
    if (CrossProperly(s.from, s.to, t.from, t.to)) pixels.push_back(CrossingPixel(s.from, s.to, t.from, t.to));
  });
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

void TSnapRounding::Split(const TGridSegment& segment, const std::vector<TGridPoint>& pixels, const TBoxTree& index,
                          std::vector<TGridSegment>& pieces) {
  // The segment's ends are grid points, so every pixel it meets has its
  // centre in the segment's box; the pixels of its ends are its ends.
  std::vector<std::pair<TGridWide, TGridPoint>>& met = FMet;
  met.clear();
  index.Query(BoxOf(segment), [&](size_t p) {
    ++FExamined;
    const TGridPoint& c = pixels[p];
    if (c != segment.from && c != segment.to && MeetsPixel(segment.from, segment.to, c))
      met.emplace_back(Along(segment.from, segment.to, c), c);
  });
  std::sort(met.begin(), met.end());
  TGridPoint from = segment.from;
  for (const auto& [along, c] : met) {
    pieces.push_back(TGridSegment{from, c, {segment.winding[0], segment.winding[1]}});
    from = c;
  }
  pieces.push_back(TGridSegment{from, segment.to, {segment.winding[0], segment.winding[1]}});
}

bool TSnapRounding::Clean(const std::vector<TGridSegment>& pieces) {
  // Each piece once, from its lower end.
  std::vector<std::pair<TGridPoint, TGridPoint>> distinct;
  distinct.reserve(pieces.size());
  for (const TGridSegment& s : pieces) distinct.emplace_back(std::min(s.from, s.to), std::max(s.from, s.to));
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<TGridBox> boxes;
  boxes.reserve(distinct.size());
  for (const auto& [a, b] : distinct) boxes.push_back(BoxOf(TGridSegment{a, b, {0, 0}}));
  bool clean = true;
  TBoxTree(boxes).Pairs([&](size_t i, size_t j) {
    ++FExamined;
    const auto& [p1, p2] = distinct[i];
    const auto& [q1, q2] = distinct[j];
    if (CrossProperly(p1, p2, q1, q2) || StrictlyInside(q1, p1, p2) || StrictlyInside(q2, p1, p2) ||
        StrictlyInside(p1, q1, q2) || StrictlyInside(p2, q1, q2))
      clean = false;
  });
  return clean;
}

bool TSnapRounding::Node(const std::vector<TGridSegment>& segments, std::vector<TGridSegment>& pieces) {
  FExamined = 0;
  pieces.clear();
  const std::vector<TGridSegment> kept = Distinct(segments);
  const std::vector<TGridPoint> pixels = HotPixels(kept);
  std::vector<TGridBox> pixelBoxes;
  pixelBoxes.reserve(pixels.size());
  for (const TGridPoint& c : pixels) pixelBoxes.push_back(TGridBox{c.x, c.y, c.x, c.y});
  const TBoxTree index(pixelBoxes);
  pieces.reserve(2 * kept.size());
  for (const TGridSegment& s : kept) Split(s, pixels, index, pieces);
  return Clean(pieces);
}
