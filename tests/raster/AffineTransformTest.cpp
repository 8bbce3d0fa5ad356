#include "raster/files/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/raster/TransformCases.h"

namespace {

using itrans::TTransform;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Itrans, ThreePairsGiveTheExactMap) {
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
  EXPECT_DOUBLE_EQ(c[0], 3);
  EXPECT_DOUBLE_EQ(c[1], 2);
  EXPECT_DOUBLE_EQ(c[2], -1);
  EXPECT_DOUBLE_EQ(c[3], 0);
  EXPECT_DOUBLE_EQ(c[4], 1);
  EXPECT_NEAR(c[5], 0, 1e-15);
}

TEST(Itrans, DegenerateFromPointsFailTheFitAndKeepTheOldCoefficients) {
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
  TTransform thin(thinTo, thinFrom, 3);
  EXPECT_TRUE(thin.IsValid());
  const std::vector<double> top = Forward(thin, {50000, 0.005});
  EXPECT_NEAR(top[0], 50000, 1e-6);
  EXPECT_NEAR(top[1], 0.5, 1e-9);

  // World positions in UTM range, 1000 m apart, onto cells 10 m wide.
  const double worldFrom[] = {5e5, 6e6, 5e5 + 1000, 6e6, 5e5 + 1000, 6e6 - 1000, 5e5, 6e6 - 1000};
  const double cellTo[] = {0, 0, 100, 0, 100, 100, 0, 100};
  TTransform world(cellTo, worldFrom, 4);
  EXPECT_TRUE(world.IsValid());
  const std::vector<double> cell = Forward(world, {5e5 + 505, 6e6 - 255});
  EXPECT_NEAR(cell[0], 50.5, 1e-9);
  EXPECT_NEAR(cell[1], 25.5, 1e-9);
}

TEST(Itrans, CoefficientConstructorIsValidOnlyForAnInvertibleFiniteMap) {
  EXPECT_TRUE(TTransform(1, 0, 100, 0, -1, 200).IsValid());
  EXPECT_FALSE(TTransform(1, 2, 0, 2, 4, 0).IsValid());
  EXPECT_FALSE(TTransform(1, 0, kNaN, 0, 1, 0).IsValid());
  EXPECT_FALSE(TTransform(1, 0, 0, 0, kInf, 0).IsValid());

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

TEST(Itrans, CloneHoldsTheCoefficientsRoundedToDoubles) {
  const double to[] = {5e5 + 0.1, 6e6 + 0.3, 5e5 + 2500.7, 6e6 + 1.9, 5e5 - 3.3, 6e6 - 2500.1};
  const double from[] = {0, 0, 1000, 0, 0, 1000};
  TTransform transform(to, from, 3);
  ITransform* clone = transform.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->AddRef(), 1);
  EXPECT_TRUE(clone->IsValid());
  const std::vector<double> probes = {0, 0, 999.5, 0.5, -12.25, 1234.75};
  const std::vector<double> expected = Forward(transform, probes);
  const std::vector<double> cloned = Forward(*clone, probes);
  for (size_t i = 0; i < probes.size(); ++i) EXPECT_NEAR(cloned[i], expected[i], 1e-12 * 6e6);
  EXPECT_EQ(clone->Release(), 0);
}

TEST(Itrans, CountsReferencesAndAnswersZeroFromTheReservedSlots) {
  ITransform* transform = new TTransform(kExampleTo, kExampleFrom, 3);
  EXPECT_EQ(transform->Reserved1(12), 0);
  EXPECT_EQ(transform->Reserved2(-1), 0);
  EXPECT_EQ(transform->AddRef(), 1);
  EXPECT_EQ(transform->AddRef(), 2);
  EXPECT_EQ(transform->Release(), 1);
  EXPECT_EQ(transform->Release(), 0);
}

}  // namespace
