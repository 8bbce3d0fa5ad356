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

// True when the points spread in two dimensions: the determinant of their
// centred scatter matrix, against its squared trace, stays above what
// rounding leaves of points on one line. The exact tests of the normal
// equations catch only points that lie on a line in binary; (0, 0), (1, 0.1),
// (3, 0.3) pass them with a determinant of rounding noise. Centring makes the
// measure free of position and scale.
bool SpreadInTwoDimensions(const double* points, int n) {
  long double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    mx += points[2 * i];
    my += points[2 * i + 1];
  }
  mx /= n;
  my /= n;
  long double cxx = 0, cyy = 0, cxy = 0;
  for (int i = 0; i < n; ++i) {
    const long double dx = points[2 * i] - mx, dy = points[2 * i + 1] - my;
    cxx += dx * dx;
    cyy += dy * dy;
    cxy += dx * dy;
  }
  const long double trace = cxx + cyy;
  return 4 * (cxx * cyy - cxy * cxy) > 1e-15L * trace * trace;
}

// The normal equations of the least-squares fit of one output to the from
// points, X = c0 x + c1 y + c2, reduced by elimination on c0.
class TNormalEquations {
 public:
  TNormalEquations(const double* from, int n) {
    for (int i = 0; i < n; ++i) {
      const long double x = from[2 * i], y = from[2 * i + 1];
      Sxx += x * x;
      Sxy += x * y;
      Sx += x;
      Syy += y * y;
      Sy += y;
      S1 += 1.0L;
    }
    P = Sxx * Syy - Sxy * Sxy;
    Q = Sxx * Sy - Sx * Sxy;
    R = Sxx * S1 - Sx * Sx;
    D = R * P - Q * Q;
  }

  bool Solvable() const { return D != 0 && P != 0 && Sxx != 0; }

  // Fits output axis (0: X, 1: Y) of the to points; false when a coefficient
  // comes out not finite.
  bool Solve(const double* to, const double* from, int n, int axis, long double (&c)[3]) const {
    long double Tx = 0, Ty = 0, T1 = 0;
    for (int i = 0; i < n; ++i) {
      const long double value = to[2 * i + axis];
      Tx += value * from[2 * i];
      Ty += value * from[2 * i + 1];
      T1 += value;
    }
    c[2] = (P * (Sxx * T1 - Sx * Tx) - Q * (Sxx * Ty - Sxy * Tx)) / D;
    c[1] = ((Sxx * Ty - Sxy * Tx) - Q * c[2]) / P;
    c[0] = (Tx - Sxy * c[1] - Sx * c[2]) / Sxx;
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
  }

 private:
  long double Sxx = 0, Sxy = 0, Sx = 0, Syy = 0, Sy = 0, S1 = 0;
  long double P, Q, R, D;
};

}  // namespace

TTransform::TTransform(const double* to, const double* from, int n) {
  if (!Compute(to, from, n)) throw "can't compute affine coeffs";
}

TTransform::TTransform(double c0, double c1, double c2, double d0, double d1, double d2)
    : c0(c0), c1(c1), c2(c2), d0(d0), d1(d1), d2(d2) {
  const double coefficients[] = {c0, c1, c2, d0, d1, d2};
  FValid = AllFinite(coefficients, 6) && this->d0 * this->c1 != this->d1 * this->c0;
}

bool TTransform::Compute(const double* to, const double* from, int n) {
  FValid = false;
  if (n < 3 || !to || !from) return false;
  if (!AllFinite(to, 2 * int64_t{n}) || !AllFinite(from, 2 * int64_t{n})) return false;
  const TNormalEquations equations(from, n);
  if (!equations.Solvable() || !SpreadInTwoDimensions(from, n)) return false;
  long double c[3], d[3];
  if (!equations.Solve(to, from, n, 0, c) || !equations.Solve(to, from, n, 1, d)) return false;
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
  return new (std::nothrow) TTransform(static_cast<double>(c0), static_cast<double>(c1), static_cast<double>(c2),
                                       static_cast<double>(d0), static_cast<double>(d1), static_cast<double>(d2));
}

}  // namespace itrans
