#include "overlay/Orientation.h"

#include <cmath>
#include <limits>

namespace {

// Relative bound of the error of the estimate (b - a) x (c - a) computed
// from differences to c, as in Shewchuk's adaptive predicates.
constexpr double Epsilon = std::numeric_limits<double>::epsilon() / 2;
constexpr double EstimateBound = (3.0 + 16.0 * Epsilon) * Epsilon;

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

int Orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double estimate = left - right;
  const double bound = EstimateBound * (std::fabs(left) + std::fabs(right));
  if (estimate > bound) return 1;
  if (-estimate > bound) return -1;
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
