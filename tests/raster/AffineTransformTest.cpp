/*
 * Checks the affine fit of control points, held as six coefficients c0, c1, c2, d0, d1, d2 that
 * map (x, y) onto (c0 x + c1 y + c2, d0 x + d1 y + d2). A transform is built either from to and
 * from point arrays, with to first, or from the six coefficients, and it maps points with Forward
 * and Inverse. The tests cover exact and least-squares fits. They also cover fits that fail, which
 * keep their former coefficients while IsValid turns false, mapping calls that write nothing when
 * any point fails, clones and reference counts. An extended-precision fit by the normal equations
 * serves as the reference for random integer sets.
 */
#include "raster/files/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/raster/TransformCases.h"

namespace {

using itrans::TTransform;

// Not-finite values shared by the tests of coefficients, control points and mapped points.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Itrans, ThreePairsGiveTheExactMap) {
  // The example pairs give x' = x + 100 and y' = 200 - y, so the inverse of (105, 195) is (105 -
  // 100, 200 - 195) = (5, 5), mapped in place with out and in the same array.
  TTransform transform(kExampleTo, kExampleFrom, 3);
  EXPECT_TRUE(transform.IsValid());
  EXPECT_EQ(Coefficients(transform), (std::vector<double>{1, 0, 100, 0, -1, 200}));
  double back[] = {105, 195};
  ASSERT_TRUE(transform.Inverse(back, back, 1));
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(back[1], 5);
}

TEST(Itrans, MorePairsGiveTheLeastSquaresFit) {
  // Four corners of a unit square with the world point of (1, 1) pulled out by
  // 4 in X: the fit spreads the error, +1 at (0,0) and (1,1), -1 at the others.
  const double to[] = {0, 0, 1, 0, 0, 1, 5, 1};
  const double from[] = {0, 0, 1, 0, 0, 1, 1, 1};
  TTransform transform(to, from, 4);
  const std::vector<double> c = Coefficients(transform);
  // Trace for X: the fit 3x + 2y - 1 gives -1, 2, 1 and 4 at the four corners against targets 0,
  // 1, 0 and 5, residuals +1, -1, -1, +1 summing to zero; Y is reproduced exactly, so d2 is held
  // only to rounding.
  EXPECT_DOUBLE_EQ(c[0], 3);
  EXPECT_DOUBLE_EQ(c[1], 2);
  EXPECT_DOUBLE_EQ(c[2], -1);
  EXPECT_DOUBLE_EQ(c[3], 0);
  EXPECT_DOUBLE_EQ(c[4], 1);
  EXPECT_NEAR(c[5], 0, 1e-15);
}

TEST(Itrans, DegenerateFromPointsFailTheFitAndKeepTheOldCoefficients) {
  // The to values are all 1, so only the from points decide the failure: the constructor throws,
  // while Compute on a working transform answers false, turns IsValid false and still holds the
  // example coefficients.
  for (const TFailingFit& fit : FailingFits()) {
    SCOPED_TRACE(fit.name);
    const std::vector<double> to(fit.from.size(), 1.0);
    EXPECT_EQ(ThrownText([&] { TTransform transform(to.data(), fit.from.data(), fit.n); }),
              "can't compute affine coeffs");

    TTransform fitted(kExampleTo, kExampleFrom, 3);
    EXPECT_FALSE(fitted.Compute(to.data(), fit.from.data(), fit.n));
    EXPECT_FALSE(fitted.IsValid());
    EXPECT_EQ(Coefficients(fitted), (std::vector<double>{1, 0, 100, 0, -1, 200}));
  }
}

TEST(Itrans, ToPointsThatAreNotFiniteFailTheFit) {
  // The failed Compute leaves c2 at the 100 of the example fit.
  for (const std::vector<double>& to : ToPointsNotFinite()) {
    TTransform fitted(kExampleTo, kExampleFrom, 3);
    EXPECT_FALSE(fitted.Compute(to.data(), kExampleFrom, 3));
    EXPECT_FALSE(fitted.IsValid());
    EXPECT_EQ(Coefficients(fitted)[2], 100);
  }
}

TEST(Itrans, NullArraysFailAndWriteNothing) {
  TTransform transform(kExampleTo, kExampleFrom, 3);
  EXPECT_FALSE(transform.Compute(nullptr, kExampleFrom, 3));
  EXPECT_FALSE(transform.Compute(kExampleTo, nullptr, 3));
  // Null point arrays fail Forward and Inverse for a count of 1 and leave out untouched, but a
  // count of zero or below succeeds even with null arrays.
  TTransform fitted(kExampleTo, kExampleFrom, 3);
  double out[] = {7, 7};
  EXPECT_FALSE(fitted.Forward(out, nullptr, 1));
  EXPECT_FALSE(fitted.Forward(nullptr, out, 1));
  EXPECT_FALSE(fitted.Inverse(out, nullptr, 1));
  EXPECT_FALSE(fitted.Inverse(nullptr, out, 1));
  EXPECT_EQ(out[0], 7);
  EXPECT_TRUE(fitted.Forward(nullptr, nullptr, 0));
  EXPECT_TRUE(fitted.Inverse(nullptr, nullptr, -1));
}

TEST(Itrans, ThinAndFarAwaySetsStillFit) {
  // A triangle 100000 long and 0.01 high.
  const double thinFrom[] = {0, 0, 100000, 0, 0, 0.01};
  const double thinTo[] = {0, 0, 100000, 0, 0, 1};
  // Only Y is scaled, by 100: (50000, 0.005) maps onto (50000, 0.5).
  TTransform thin(thinTo, thinFrom, 3);
  EXPECT_TRUE(thin.IsValid());
  const std::vector<double> top = Forward(thin, {50000, 0.005});
  EXPECT_NEAR(top[0], 50000, 1e-6);
  EXPECT_NEAR(top[1], 0.5, 1e-9);

  // World positions in UTM range, 1000 m apart, onto cells 10 m wide.
  const double worldFrom[] = {5e5, 6e6, 5e5 + 1000, 6e6, 5e5 + 1000, 6e6 - 1000, 5e5, 6e6 - 1000};
  const double cellTo[] = {0, 0, 100, 0, 100, 100, 0, 100};
  // A 1000-unit square onto 100 cells gives 10 units a cell with Y turned over: the offset (505,
  // -255) from the corner (5e5, 6e6) gives cell (50.5, 25.5).
  TTransform world(cellTo, worldFrom, 4);
  EXPECT_TRUE(world.IsValid());
  const std::vector<double> cell = Forward(world, {5e5 + 505, 6e6 - 255});
  EXPECT_NEAR(cell[0], 50.5, 1e-9);
  EXPECT_NEAR(cell[1], 25.5, 1e-9);
}

TEST(Itrans, SetsThinAtTheirOwnScaleFitExactly) {
  // 2 long and 2e-8 high; mapped onto (0, 0), (1, 2), (2, 0).
  const double thinFrom[] = {0, 0, 1, 2e-8, 2, 0};
  const double thinTo[] = {0, 0, 1, 2, 2, 0};
  // Exact equality here: the fit must reproduce each control point to the last bit.
  TTransform thin(thinTo, thinFrom, 3);
  ASSERT_TRUE(thin.IsValid());
  EXPECT_EQ(Forward(thin, {0, 0, 1, 2e-8, 2, 0}), std::vector<double>(thinTo, thinTo + 6));

  // The corner cells of a raster of 100,000,000 x 2 cells, onto world
  // points of cells 10 m wide.
  const double cells[] = {0, 0, 99999999, 0, 99999999, 1, 0, 1};
  const double world[] = {5, 15, 999999995, 15, 999999995, 5, 5, 5};
  // Column c maps onto 10 c + 5 and row r onto 15 - 10 r, the cell centres; column 99999999 gives
  // 999999995.
  TTransform raster(world, cells, 4);
  ASSERT_TRUE(raster.IsValid());
  EXPECT_EQ(Forward(raster, std::vector<double>(cells, cells + 8)), std::vector<double>(world, world + 8));
  EXPECT_EQ(Coefficients(raster), (std::vector<double>{10, 0, 5, 0, -10, 15}));
}

// The fit by the uncentred normal equations, eliminating on c0, in extended
// precision: c0, c1, c2, d0, d1, d2, or none where the elimination meets a
// zero.
std::vector<long double> UncentredFit(const std::vector<double>& to, const std::vector<double>& from) {
  // Sums of the normal equations in long double, over the interleaved (x, y) pairs of from.
  long double Sxx = 0, Sxy = 0, Sx = 0, Syy = 0, Sy = 0, S1 = 0;
  for (size_t i = 0; i < from.size(); i += 2) {
    const long double x = from[i], y = from[i + 1];
    Sxx += x * x, Sxy += x * y, Sx += x, Syy += y * y, Sy += y, S1 += 1;
  }
  // Subtracting multiples of the first equation removes c0, leaving P c1 + Q c2 = Sxx Ty - Sxy Tx
  // and Q c1 + R c2 = Sxx T1 - Sx Tx; removing c1 then gives D c2 = P (Sxx T1 - Sx Tx) - Q (Sxx Ty
  // - Sxy Tx).
  const long double P = Sxx * Syy - Sxy * Sxy, Q = Sxx * Sy - Sx * Sxy, R = Sxx * S1 - Sx * Sx, D = R * P - Q * Q;
  std::vector<long double> coefficients;
  // A zero divisor in any back substitution gives the empty answer rather than a division by zero.
  if (D == 0 || P == 0 || Sxx == 0) return coefficients;
  for (int axis = 0; axis < 2; ++axis) {
    long double Tx = 0, Ty = 0, T1 = 0;
    for (size_t i = 0; i < from.size(); i += 2) {
      // Right-hand sides for one target axis: axis 0 yields c0, c1, c2 and axis 1 yields d0, d1,
      // d2.
      Tx += to[i + axis] * from[i], Ty += to[i + axis] * from[i + 1], T1 += to[i + axis];
    }
    const long double c2 = (P * (Sxx * T1 - Sx * Tx) - Q * (Sxx * Ty - Sxy * Tx)) / D;
    const long double c1 = ((Sxx * Ty - Sxy * Tx) - Q * c2) / P;
    const long double c0 = (Tx - Sxy * c1 - Sx * c2) / Sxx;
    coefficients.insert(coefficients.end(), {c0, c1, c2});
  }
  return coefficients;
}

TEST(Itrans, SmallIntegerSetsGiveTheUncentredFit) {
  // Coordinates below 16 in magnitude and at most ten pairs: every sum and
  // product of the normal equations is exact, so they answer the least-
  // squares fit but for the rounding of a few quotients; the centred fit
  // answers it as closely (1 in 700 answers one unit in the last place off).
  std::mt19937 generator(51);
  // Each set has 3 to 10 pairs. Each step pushes one value into to and one into from, 2 x count
  // values in all, so the two arrays pair up.
  std::uniform_int_distribution<int> coordinate(-15, 15), count(3, 10);
  int compared = 0;
  while (compared < 2000) {
    std::vector<double> to, from;
    for (int i = 2 * count(generator); i > 0; --i) {
      to.push_back(coordinate(generator));
      from.push_back(coordinate(generator));
    }
    // Starting from the example fit lets Compute's answer report a failed set, where the
    // constructor would throw.
    TTransform transform(kExampleTo, kExampleFrom, 3);
    const bool fitted = transform.Compute(to.data(), from.data(), int(to.size() / 2));
    const std::vector<long double> c = UncentredFit(to, from);
    // The sums are exact, so the elimination meets a zero exactly for
    // points on one line.
    EXPECT_EQ(fitted, !c.empty()) << compared;
    // Only sets that fit count toward the 2000, so the loop runs until 2000 fits have been
    // checked.
    if (!fitted) continue;
    ++compared;
    const std::vector<double> probes = {0, 0, 1, 0, 0, 1, -7.5, 12.25};
    const std::vector<double> got = Forward(transform, probes);
    for (size_t i = 0; i < probes.size(); i += 2) {
      for (int axis = 0; axis < 2; ++axis) {
        const double expected = double(c[3 * axis] * probes[i] + c[3 * axis + 1] * probes[i + 1] + c[3 * axis + 2]);
        // The tolerance is 2 epsilon times (1 + |expected|), a couple of units of double rounding
        // at the scale of the answer.
        EXPECT_NEAR(got[i + axis], expected, 2 * std::numeric_limits<double>::epsilon() * (1 + std::fabs(expected)))
            << compared;
      }
    }
  }
}

TEST(Itrans, CoefficientConstructorIsValidOnlyForAnInvertibleFiniteMap) {
  // The second map has determinant 1 x 4 - 2 x 2 = 0 and cannot be inverted.
  EXPECT_TRUE(TTransform(1, 0, 100, 0, -1, 200).IsValid());
  EXPECT_FALSE(TTransform(1, 2, 0, 2, 4, 0).IsValid());

  // Determinant 0 x 1 - 0 x 1 = 0: Inverse fails even for a count of zero, unlike the null-array
  // case. Forward of (1, 2) still gives (0 + 0 + 5, 1 + 2 + 0) = (5, 3).
  TTransform flat(0, 0, 5, 1, 1, 0);
  double out[] = {7, 7};
  const double in[] = {1, 2};
  EXPECT_FALSE(flat.Inverse(out, in, 1));
  EXPECT_FALSE(flat.Inverse(out, in, 0));
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[1], 7);
  EXPECT_TRUE(flat.Forward(out, in, 1));
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 3);
}

TEST(Itrans, CoefficientsThatAreNotFiniteAreNotHeld) {
  for (const double bad : {kNaN, kInf, -kInf}) {
    // One non-finite coefficient leaves all six held as zero.
    TTransform transform(1, 0, 0, 0, bad, 0);
    EXPECT_FALSE(transform.IsValid());
    EXPECT_EQ(Coefficients(transform), std::vector<double>(6, 0.0));
    double out[] = {7, 7};
    const double in[] = {1, 2};
    EXPECT_FALSE(transform.Inverse(out, in, 1));
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 7);
  }
}

TEST(Itrans, AFitWhoseCoefficientsExceedDoublesFailsAndItsCloneHoldsTheFormerOnes) {
  // Points 1e-300 apart onto points 1e10 apart: c0 and d1 would be 1e310.
  const double from[] = {0, 0, 1e-300, 0, 0, 1e-300};
  const double to[] = {0, 0, 1e10, 0, 0, 1e10};
  // X and Y would each scale by 1e10 / 1e-300 = 1e310, past the largest double, so the fit fails.
  EXPECT_EQ(ThrownText([&] { TTransform transform(to, from, 3); }), "can't compute affine coeffs");
  TTransform fitted(kExampleTo, kExampleFrom, 3);
  EXPECT_FALSE(fitted.Compute(to, from, 3));
  // The clone is valid and inverts with the example coefficients, though fitted's IsValid is false
  // after the failed Compute. AddRef followed by Release answering 0 shows that a clone starts
  // with no references.
  ITransform* clone = fitted.Clone();
  ASSERT_NE(clone, nullptr);
  clone->AddRef();
  EXPECT_TRUE(clone->IsValid());
  double point[] = {105, 195};
  ASSERT_TRUE(clone->Inverse(point, point, 1));
  EXPECT_EQ(point[0], 5);
  EXPECT_EQ(point[1], 5);
  EXPECT_EQ(clone->Release(), 0);
}

TEST(Itrans, PointsThatWouldMapOntoValuesNotFiniteFailTheWholeCallAndWriteNothing) {
  // Scales 1e300 and 1e-300: in both directions the first point (1, 1) maps onto 1e300, and the
  // second point's 1e10 would map onto 1e310.
  TTransform large(1e300, 0, 0, 0, 1e300, 0);
  TTransform small(1e-300, 0, 0, 0, 1e-300, 0);
  ASSERT_TRUE(large.IsValid());
  ASSERT_TRUE(small.IsValid());
  struct TCase {
    const char* what;
    TTransform& transform;
    bool inverse;
    std::vector<double> points;
  } cases[] = {
      {"Forward beyond double", large, false, {1, 1, 1e10, 1}},
      {"Inverse beyond double", small, true, {1, 1, 1, -1e10}},
      {"Forward of NaN", large, false, {1, 1, kNaN, 1}},
      {"Inverse of infinity", small, true, {1, 1, 1, kInf}},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto map = [&c](double* out, const double* in, int n) {
      return c.inverse ? c.transform.Inverse(out, in, n) : c.transform.Forward(out, in, n);
    };
    std::vector<double> out(4, 7.0);
    // One point succeeds. With two points the call fails and out keeps every 7, so the good first
    // point is not written either.
    EXPECT_TRUE(map(out.data(), c.points.data(), 1));
    EXPECT_DOUBLE_EQ(out[0], 1e300);
    out.assign(4, 7.0);
    EXPECT_FALSE(map(out.data(), c.points.data(), 2));
    EXPECT_EQ(out, std::vector<double>(4, 7.0));
    // Mapping in place fails in the same way and leaves the first input value unchanged.
    std::vector<double> inPlace = c.points;
    EXPECT_FALSE(map(inPlace.data(), inPlace.data(), 2));
    EXPECT_EQ(inPlace[0], 1);
  }
}

TEST(Itrans, CloneHoldsTheCoefficientsRoundedToDoubles) {
  // World points lie near (5e5, 6e6). The allowed difference of 1e-12 x 6e6 = 6e-6 is relative to
  // the size of the mapped values.
  const double to[] = {5e5 + 0.1, 6e6 + 0.3, 5e5 + 2500.7, 6e6 + 1.9, 5e5 - 3.3, 6e6 - 2500.1};
  const double from[] = {0, 0, 1000, 0, 0, 1000};
  TTransform transform(to, from, 3);
  ITransform* clone = transform.Clone();
  ASSERT_NE(clone, nullptr);
  // A new clone starts with no references: the first AddRef answers 1 and the matching Release
  // answers 0.
  EXPECT_EQ(clone->AddRef(), 1);
  EXPECT_TRUE(clone->IsValid());
  const std::vector<double> probes = {0, 0, 999.5, 0.5, -12.25, 1234.75};
  const std::vector<double> expected = Forward(transform, probes);
  const std::vector<double> cloned = Forward(*clone, probes);
  for (size_t i = 0; i < probes.size(); ++i) EXPECT_NEAR(cloned[i], expected[i], 1e-12 * 6e6);
  EXPECT_EQ(clone->Release(), 0);
}

// A fit is valid though its linear part cannot be inverted: to points that
// all share one X give c0 = c1 = 0. Its clone is valid as well and maps
// points as it does; a transform made from such coefficients is not.
TEST(Itrans, TheCloneOfAValidFitIsValid) {
  // X is 5 at every point, so c0 = c1 = 0 and c2 = 5.
  const double to[] = {5, 1, 5, 2, 5, 3};
  TTransform fitted(to, kExampleFrom, 3);
  ASSERT_TRUE(fitted.IsValid());
  EXPECT_EQ(Coefficients(fitted)[0], 0);
  EXPECT_EQ(Coefficients(fitted)[1], 0);
  ITransform* clone = fitted.Clone();
  ASSERT_NE(clone, nullptr);
  clone->AddRef();
  EXPECT_TRUE(clone->IsValid());
  const std::vector<double> probes = {0, 0, 7, -3, 1e6, 2.5};
  EXPECT_EQ(Forward(*clone, probes), Forward(fitted, probes));
  double point[] = {5, 2};
  // The clone maps forward but cannot invert its singular linear part.
  EXPECT_FALSE(clone->Inverse(point, point, 1));
  EXPECT_EQ(clone->Release(), 0);
  const std::vector<double> c = Coefficients(fitted);
  // Rebuilding from the same six numbers gives an invalid transform, because the coefficient
  // constructor also needs an invertible map.
  EXPECT_FALSE(TTransform(c[0], c[1], c[2], c[3], c[4], c[5]).IsValid());
}

TEST(Itrans, CountsReferencesAndAnswersZeroFromTheReservedSlots) {
  // The reserved slots answer 0 for the arguments given. The count starts at 0, and each AddRef
  // and Release answers the count that results.
  ITransform* transform = new TTransform(kExampleTo, kExampleFrom, 3);
  EXPECT_EQ(transform->Reserved1(12), 0);
  EXPECT_EQ(transform->Reserved2(-1), 0);
  EXPECT_EQ(transform->AddRef(), 1);
  EXPECT_EQ(transform->AddRef(), 2);
  EXPECT_EQ(transform->Release(), 1);
  EXPECT_EQ(transform->Release(), 0);
}

}  // namespace
