/*
 * Maps points forward and back through four coefficients via itrans::MapPoints. Compute never fits
 * them, so the constructor always throws.
 */
#include "raster/files/SimilarityTransform.h"

#include <new>

#include "raster/files/AffineTransform.h"

namespace itranso {

TTransform::TTransform(const double* to, const double* from, int n) {
  if (!Compute(to, from, n)) throw "can't compute affine coeffs";
}

TTransform::TTransform(const TTransform& other)
    : TApiObject<ITransform>(), a(other.a), b(other.b), tx(other.tx), ty(other.ty), FValid(other.FValid) {}

bool TTransform::Compute(const double*, const double*, int) {
  FValid = false;
  return false;
}

bool TTransform::Forward(double* out, const double* in, int n) {
  return itrans::MapPoints(out, in, n, [this](double x, double y, double (&point)[2]) {
    point[0] = a * x + b * y + tx;
    point[1] = -b * x + a * y + ty;
  });
}

bool TTransform::Inverse(double* out, const double* in, int n) {
  if (a == 0) return false;
  return itrans::MapPoints(out, in, n, [this](double X, double Y, double (&point)[2]) {
    // Eliminates x from X = a x + b y + tx and Y = -b x + a y + ty to get y. x then follows from
    // the first equation, which needs a nonzero a.
    const double y = (a * Y + b * X - a * ty - b * tx) / (a * a + b * b);
    point[0] = (X - b * y - tx) / a;
    point[1] = y;
  });
}

int TTransform::Reserved1(int32_t) { return 0; }
int TTransform::Reserved2(int32_t) { return 0; }
bool TTransform::IsValid() { return FValid; }

// The nothrow form turns a failed allocation into a null result instead of an exception.
ITransform* TTransform::Clone() { return new (std::nothrow) TTransform(*this); }

}  // namespace itranso
