// The affine transform X = c0 x + c1 y + c2, Y = d0 x + d1 y + d2, fitted by
// least squares to point pairs. The fit is computed about the centre of the
// from points and shifted back after, so points far from the origin (world
// coordinates of 1e9) fit as well as points near it; the coefficients are
// held in long double (80-bit extended precision with g++ on x86_64).
//
// A fit fails, keeping the former coefficients and clearing the valid flag,
// for a null array, fewer than three pairs, a value that is not finite, from
// points that lie on one line within the rounding of their coordinates, or
// when a coefficient would not be finite as a double. A transform never holds
// a coefficient that is not finite. Forward never looks at the valid flag;
// Inverse refuses a linear part that cannot be inverted; both refuse, writing
// nothing, where a point would not map onto finite values.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/ObjectModel.h"

namespace itrans {

// Maps n points of in into out (2n doubles each), computing every point
// whole before storing it so that out may be in. False, nothing written, for
// a null array with n > 0 and when a point would not map onto finite values;
// true for n <= 0.
template <class TMap>
bool MapPoints(double* out, const double* in, int n, TMap map) {
  if (n <= 0) return true;
  if (!out || !in) return false;
  double point[2];
  for (int i = 0; i < n; ++i) {
    map(in[2 * i], in[2 * i + 1], point);
    if (!std::isfinite(point[0]) || !std::isfinite(point[1])) return false;
  }
  for (int i = 0; i < n; ++i) {
    map(in[2 * i], in[2 * i + 1], point);
    out[2 * i] = point[0];
    out[2 * i + 1] = point[1];
  }
  return true;
}

// What Inverse needs of the coefficients, taken once: the linear part's
// determinant beside them. A holder answers exactly what Inverse answers at
// the time it was taken, without inverting the linear part on every call.
class TAffineInverse {
 public:
  // Inverts nothing: Map answers false.
  TAffineInverse() = default;
  TAffineInverse(long double c0, long double c1, long double c2, long double d0, long double d1, long double d2);

  // The point (x, y) that the transform maps onto (X, Y), for an invertible
  // linear part only.
  void MapPoint(long double X, long double Y, double (&point)[2]) const {
    point[0] = static_cast<double>(((X - c2) * d1 + (d2 - Y) * c1) / det);
    point[1] = static_cast<double>(((Y - d2) * c0 + (c2 - X) * d0) / det);
  }
  // Inverse of n points: false, nothing written, when the linear part cannot
  // be inverted; else as MapPoints.
  bool Map(double* out, const double* in, int n) const {
    return FInvertible &&
           MapPoints(out, in, n, [this](long double X, long double Y, double (&point)[2]) { MapPoint(X, Y, point); });
  }

 private:
  long double c0 = 0, c1 = 0, c2 = 0, d0 = 0, d1 = 0, d2 = 0, det = 0;
  bool FInvertible = false;
};

class TTransform : public TApiObject<ITransform> {
 public:
  // Fits the transform to the pairs; throws "can't compute affine coeffs"
  // when the fit fails.
  TTransform(const double* to, const double* from, int n);
  // Valid when all six are finite and the linear part can be inverted; a
  // value that is not finite leaves all six 0.
  TTransform(double c0, double c1, double c2, double d0, double d1, double d2);

  bool Forward(double* out, const double* in, int n) override;
  bool Inverse(double* out, const double* in, int n) override;
  bool Compute(const double* to, const double* from, int n) override;
  int Reserved1(int32_t unused) override;
  int Reserved2(int32_t unused) override;
  bool IsValid() override;
  // A transform made from the coefficients rounded to doubles (the
  // coefficient constructor), valid also where this one is; null when
  // memory runs out.
  ITransform* Clone() override;
  ~TTransform() override = default;

  // What Inverse needs of the present coefficients, for a holder that maps
  // many points.
  TAffineInverse Inversion() const { return TAffineInverse(c0, c1, c2, d0, d1, d2); }

 private:
  long double c0 = 0, c1 = 0, c2 = 0, d0 = 0, d1 = 0, d2 = 0;
  bool FValid = false;
};

}  // namespace itrans
