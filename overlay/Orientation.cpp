#include "overlay/Orientation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A sum of doubles kept exactly as components that do not overlap, the
// smallest first.
class TExpansion {
 public:
  void Add(double b) {
    int kept = 0;
    for (int i = 0; i < FCount; ++i) {
      const double sum = b + FParts[i];
      const double bVirtual = sum - b;
      const double error = (b - (sum - bVirtual)) + (FParts[i] - bVirtual);
      b = sum;
      if (error != 0) FParts[kept++] = error;
    }
    FParts[kept++] = b;
    FCount = kept;
  }
  // a * b added exactly: the rounded product and its rounding error.
  void AddProduct(double a, double b) {
    const double product = a * b;
    Add(std::fma(a, b, -product));
    Add(product);
  }
  int Sign() const {
    for (int i = FCount - 1; i >= 0; --i)
      if (FParts[i] != 0) return FParts[i] > 0 ? 1 : -1;
    return 0;
  }

 private:
  double FParts[16] = {};
  int FCount = 0;
};

}  // namespace

int Orient2dNearZero(double ax, double ay, double bx, double by, double cx, double cy) {
  // Both products exactly zero, as where c is a or b or a coordinate is shared.
  if ((ax == cx || by == cy) && (ay == cy || bx == cx)) return 0;
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  if (!std::isfinite(left - right) || !std::isfinite(std::fabs(left) + std::fabs(right))) {
    // Products that overflow: the same question at a scale by a power of
    // two, which changes no sign, with the largest coordinate near 2^400.
    const double largest = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), std::fabs(cx), std::fabs(cy)});
    if (!std::isfinite(largest) || largest < 0x1p400) return 0;
    int exponent = 0;
    std::frexp(largest, &exponent);
    const double scale = std::ldexp(1.0, 400 - exponent);
    return Orient2d(ax * scale, ay * scale, bx * scale, by * scale, cx * scale, cy * scale);
  }
  // ax by - ax cy - ay bx + ay cx + bx cy - by cx, each product exact.
  TExpansion sum;
  sum.AddProduct(ax, by);
  sum.AddProduct(-ax, cy);
  sum.AddProduct(-ay, bx);
  sum.AddProduct(ay, cx);
  sum.AddProduct(bx, cy);
  sum.AddProduct(-by, cx);
  return sum.Sign();
}
