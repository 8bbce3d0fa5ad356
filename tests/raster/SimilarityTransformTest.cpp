#include "raster/files/SimilarityTransform.h"

#include <gtest/gtest.h>

#include "tests/core/FileTestFolder.h"

namespace {

TEST(Itranso, EveryConstructionThrowsTheAffineText) {
  // A pure shift by (100, 200): the similarity model fits nothing.
  const double to[] = {100, 200, 110, 200, 100, 210};
  const double from[] = {0, 0, 10, 0, 0, 10};
  EXPECT_EQ(ThrownText([&] { itranso::TTransform transform(to, from, 3); }), "can't compute affine coeffs");
}

}  // namespace
