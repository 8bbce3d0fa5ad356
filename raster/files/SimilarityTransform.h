// The similarity transform X = a x + b y + tx, Y = -b x + a y + ty: a
// rotation with uniform scale and a shift. The model has no fitting method:
// Compute always fails, so the constructor always throws and no object of
// this class is ever handed out.
#pragma once

#include <cstdint>

#include "core/ObjectModel.h"

namespace itranso {

class TTransform : public TApiObject<ITransform> {
 public:
  // Throws "can't compute affine coeffs", as Compute fails.
  TTransform(const double* to, const double* from, int n);

  bool Forward(double* out, const double* in, int n) override;
  // False when a is 0.
  bool Inverse(double* out, const double* in, int n) override;
  // Clears the valid flag and answers false: nothing is fitted.
  bool Compute(const double* to, const double* from, int n) override;
  int Reserved1(int32_t unused) override;
  int Reserved2(int32_t unused) override;
  bool IsValid() override;
  // A new object with the same coefficients and count 0; null when memory
  // runs out.
  ITransform* Clone() override;
  ~TTransform() override = default;

 private:
  // Copies the coefficients and the flag; the count of the copy starts at 0.
  TTransform(const TTransform& other);

  double a = 0, b = 0, tx = 0, ty = 0;
  bool FValid = false;
};

}  // namespace itranso
