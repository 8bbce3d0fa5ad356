#include "overlay/Orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

__extension__ typedef unsigned __int128 TWideUnsigned;

// Products in this range are split exactly by fused multiply-add (their
// rounding error is no subnormal) and six of them add up without overflow.
constexpr double LeastSplitProduct = 0x1p-960;
constexpr double LargestSplitProduct = 0x1p1000;

bool SplitsExactly(double a, double b) {
  const double product = std::fabs(a * b);
  return a == 0 || b == 0 || (product >= LeastSplitProduct && product <= LargestSplitProduct);
}

// A signed sum of products of doubles kept exactly as a fixed-point integer
// of 2^-LowestExponent units, wide enough for every product of two finite
// doubles: for products whose fused multiply-add error would be subnormal,
// or which overflow.
class TWideSum {
 public:
  void AddProduct(double a, double b) {
    if (a == 0 || b == 0) return;
    int exponentA = 0;
    int exponentB = 0;
    const uint64_t mantissaA = Mantissa(a, exponentA);
    const uint64_t mantissaB = Mantissa(b, exponentB);
    const TWideUnsigned product = static_cast<TWideUnsigned>(mantissaA) * mantissaB;
    const int shift = exponentA + exponentB - LowestExponent;
    Accumulate((a < 0) != (b < 0) ? FNegative : FPositive, product, shift);
  }
  int Sign() const {
    for (size_t i = Limbs; i-- > 0;)
      if (FPositive[i] != FNegative[i]) return FPositive[i] > FNegative[i] ? 1 : -1;
    return 0;
  }

 private:
  // Every finite double is an integer mantissa of 53 bits (normalised, also
  // for subnormals) times 2^e with e from -1126 to 971; a product's lowest
  // bit lies at 2^-2252 or above, its highest below 2^2048; six of them add
  // three bits.
  static constexpr int LowestExponent = -2252;
  static constexpr size_t Limbs = (2048 - LowestExponent + 8) / 64 + 1;
  using TLimbs = std::array<uint64_t, Limbs>;

  // |value| = mantissa * 2^exponent.
  static uint64_t Mantissa(double value, int& exponent) {
    int binary = 0;
    const double fraction = std::frexp(std::fabs(value), &binary);
    exponent = binary - 53;
    return uint64_t(std::ldexp(fraction, 53));
  }
  static void Accumulate(TLimbs& sum, TWideUnsigned value, int shift) {
    size_t limb = size_t(shift / 64);
    const int bit = shift % 64;
    // The value spreads over at most three limbs once shifted.
    uint64_t words[3] = {uint64_t(value << bit), uint64_t(bit == 0 ? value >> 64 : value >> (64 - bit)),
                         uint64_t(bit == 0 ? 0 : value >> (128 - bit))};
    TWideUnsigned carry = 0;
    for (int i = 0; limb < Limbs && (i < 3 || carry != 0); ++i, ++limb) {
      carry += static_cast<TWideUnsigned>(sum[limb]) + (i < 3 ? words[i] : 0);
      sum[limb] = uint64_t(carry);
      carry >>= 64;
    }
  }

  TLimbs FPositive = {};
  TLimbs FNegative = {};
};

template <class TSum>
int DeterminantSign(double ax, double ay, double bx, double by, double cx, double cy) {
  // ax by - ax cy - ay bx + ay cx + bx cy - by cx, each product exact.
  TSum sum;
  sum.AddProduct(ax, by);
  sum.AddProduct(-ax, cy);
  sum.AddProduct(-ay, bx);
  sum.AddProduct(ay, cx);
  sum.AddProduct(bx, cy);
  sum.AddProduct(-by, cx);
  return sum.Sign();
}

}  // namespace

int Orient2dNearZero(double ax, double ay, double bx, double by, double cx, double cy) {
  for (const double value : {ax, ay, bx, by, cx, cy})
    if (!std::isfinite(value)) return 0;
  // Both products exactly zero, as where c is a or b or a coordinate is shared.
  if ((ax == cx || by == cy) && (ay == cy || bx == cx)) return 0;
  if (SplitsExactly(ax, by) && SplitsExactly(ax, cy) && SplitsExactly(ay, bx) && SplitsExactly(ay, cx) &&
      SplitsExactly(bx, cy) && SplitsExactly(by, cx))
    return DeterminantSign<TExpansion>(ax, ay, bx, by, cx, cy);
  return DeterminantSign<TWideSum>(ax, ay, bx, by, cx, cy);
}
