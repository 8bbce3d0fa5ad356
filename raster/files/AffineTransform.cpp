#include "raster/files/AffineTransform.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace itrans {

namespace {

bool AllFinite(const double* values, int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Each coefficient finite once rounded to a double, as a clone holds it.
bool FiniteAsDoubles(const long double (&c)[3]) {
  for (const long double value : c)
    if (!std::isfinite(static_cast<double>(value))) return false;
  return true;
}

// The least-squares fit X = c0 x + c1 y + c2 of one output to the from
// points, computed about their centre so that it answers far from the origin
// as near it: with u = x - mean x and v = y - mean y, the fit in u alone
// leaves w = v - k u (k = sum uv / sum uu), orthogonal to u, and the output's
// deviation from its mean splits into its parts along u and along w. Each w
// is formed point by point, so sum ww keeps the thickness of a thin set that
// a difference of whole sums would lose to rounding. The coefficients are
// shifted back to the origin at the end. All in extended precision, whose
// range holds the square of any double.
class TCentredFit {
 public:
  TCentredFit(const double* from, int n) : FFrom(from), FCount(n) {
    for (int i = 0; i < n; ++i) {
      FMeanX += from[2 * i];
      FMeanY += from[2 * i + 1];
    }
    FMeanX /= n;
    FMeanY /= n;
    long double Suv = 0, Svv = 0;
    for (int i = 0; i < n; ++i) {
      Suu += U(i) * U(i);
      Suv += U(i) * V(i);
      Svv += V(i) * V(i);
    }
    if (Suu == 0 || Svv == 0) return;
    k = Suv / Suu;
    // The slope of x on y, for the rounding of points on a steep line.
    const long double kx = Suv / Svv;
    long double roundingY = 0, roundingX = 0;
    for (int i = 0; i < n; ++i) {
      const long double x = std::fabs(static_cast<long double>(from[2 * i]));
      const long double y = std::fabs(static_cast<long double>(from[2 * i + 1]));
      Sww += W(i) * W(i);
      roundingY += (y + std::fabs(k) * x) * (y + std::fabs(k) * x);
      roundingX += (x + std::fabs(kx) * y) * (x + std::fabs(kx) * y);
    }
    // 1 - r^2 of the correlation of x and y: the same thinness seen from
    // either axis.
    const long double flatness = Sww / Svv;
    const long double limit = kRounding * kRounding;
    FSpread = Sww > limit * roundingY && Suu * flatness > limit * roundingX;
  }

  // True when the points spread in two dimensions beyond what the rounding
  // of their own coordinates leaves of points on one line: off their best
  // line y = k x + b by more than a few units in the last place of y and of
  // k x, and off x = k' y + b' likewise. Each axis is taken at its own
  // scale, so a set 1e8 long and 1 wide, or 2 long and 2e-8 wide, fits;
  // (0, 0), (1, 0.1), (3, 0.3) does not.
  bool SpreadInTwoDimensions() const { return FSpread; }

  // Fits output axis (0: X, 1: Y) of the to points; false when a coefficient
  // is not finite as a double.
  bool Solve(const double* to, int axis, long double (&c)[3]) const {
    long double mean = 0;
    for (int i = 0; i < FCount; ++i) mean += to[2 * i + axis];
    mean /= FCount;
    long double SuX = 0, SwX = 0;
    for (int i = 0; i < FCount; ++i) {
      const long double value = to[2 * i + axis] - mean;
      SuX += U(i) * value;
      SwX += W(i) * value;
    }
    c[1] = SwX / Sww;
    c[0] = SuX / Suu - c[1] * k;
    c[2] = mean - c[0] * FMeanX - c[1] * FMeanY;
    return FiniteAsDoubles(c);
  }

 private:
  // A few units in the last place of a double.
  static constexpr long double kRounding = 0x1p-50L;

  long double U(int i) const { return FFrom[2 * i] - FMeanX; }
  long double V(int i) const { return FFrom[2 * i + 1] - FMeanY; }
  long double W(int i) const { return V(i) - k * U(i); }

  const double* FFrom;
  int FCount;
  long double FMeanX = 0, FMeanY = 0, Suu = 0, k = 0, Sww = 0;
  bool FSpread = false;
};

}  // namespace

TTransform::TTransform(const double* to, const double* from, int n) {
  if (!Compute(to, from, n)) throw "can't compute affine coeffs";
}

TTransform::TTransform(double c0, double c1, double c2, double d0, double d1, double d2) {
  const double coefficients[] = {c0, c1, c2, d0, d1, d2};
  if (!AllFinite(coefficients, 6)) return;
  this->c0 = c0, this->c1 = c1, this->c2 = c2;
  this->d0 = d0, this->d1 = d1, this->d2 = d2;
  FValid = this->d0 * this->c1 != this->d1 * this->c0;
}

bool TTransform::Compute(const double* to, const double* from, int n) {
  FValid = false;
  if (n < 3 || !to || !from) return false;
  if (!AllFinite(to, 2 * int64_t{n}) || !AllFinite(from, 2 * int64_t{n})) return false;
  const TCentredFit fit(from, n);
  if (!fit.SpreadInTwoDimensions()) return false;
  long double c[3], d[3];
  if (!fit.Solve(to, 0, c) || !fit.Solve(to, 1, d)) return false;
  c0 = c[0], c1 = c[1], c2 = c[2];
  d0 = d[0], d1 = d[1], d2 = d[2];
  FValid = true;
  return true;
}

bool TTransform::Forward(double* out, const double* in, int n) {
  return MapPoints(out, in, n, [this](long double x, long double y, double (&point)[2]) {
    point[0] = static_cast<double>(c0 * x + c1 * y + c2);
    point[1] = static_cast<double>(d0 * x + d1 * y + d2);
  });
}

TAffineInverse::TAffineInverse(long double c0, long double c1, long double c2, long double d0, long double d1,
                               long double d2)
    : c0(c0), c1(c1), c2(c2), d0(d0), d1(d1), d2(d2), det(d1 * c0 - d0 * c1), FInvertible(d1 * c0 != d0 * c1) {}

bool TTransform::Inverse(double* out, const double* in, int n) { return Inversion().Map(out, in, n); }

int TTransform::Reserved1(int32_t) { return 0; }
int TTransform::Reserved2(int32_t) { return 0; }
bool TTransform::IsValid() { return FValid; }

ITransform* TTransform::Clone() {
  auto* clone = new (std::nothrow) TTransform(static_cast<double>(c0), static_cast<double>(c1), static_cast<double>(c2),
                                              static_cast<double>(d0), static_cast<double>(d1), static_cast<double>(d2));
  // A fit is valid though its linear part may not invert (to points that
  // share one X), and coefficients that invert in extended precision may not
  // once rounded: the clone of a valid transform is valid too. The clone of
  // an invalid one is valid where its coefficients invert, as any transform
  // made from them is.
  if (clone && FValid) clone->FValid = true;
  return clone;
}

}  // namespace itrans
