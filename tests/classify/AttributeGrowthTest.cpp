// A feature type with many attributes: adding, replacing and loading n
// attribute ids cost O(n log n), judged by the ratio of CPU times at n and 8n
// in one run (linear is 8, quadratic 64).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classify/Classify.h"
#include "classify/Feature.h"
#include "tests/core/CpuCost.h"

namespace {

constexpr int32_t kSmall = 20000;
constexpr int32_t kLarge = 8 * kSmall;
constexpr double kMostRatio = 24;  // three times linear: room for noise and the logarithm

std::string AttributeId(int32_t i) { return "ATTR" + std::to_string(i); }

void AddAttributes(int32_t n) {
  TFeature feature("F");
  for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(feature.AddAttribute(AttributeId(i).c_str(), false));
  ASSERT_EQ(feature.GetAttributeCount(), n);
}

void ReplaceAttributes(int32_t n) {
  TFeature feature("F");
  for (int32_t i = 0; i < n; ++i) feature.AddAttribute(AttributeId(i).c_str(), false);
  for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(feature.ReplaceAttribute(i, ("NEW" + std::to_string(i)).c_str(), false));
  ASSERT_EQ(feature.GetAttributeId(n - 1), "NEW" + std::to_string(n - 1));
}

void LoadAttributes(int32_t n) {
  std::string text = "[FEATURE.F]\nLOCAL=PNT\nATTRIBUTES=";
  for (int32_t i = 0; i < n; ++i) text += AttributeId(i) + ",";
  text += "\n";
  TClassify cs;
  ASSERT_TRUE(cs.LoadMemory(text.data(), int32_t(text.size())));
  ASSERT_EQ(cs.GetFeature("F")->GetAttributeCount(), n);
}

TEST(AttributeGrowth, AddingReplacingAndLoadingGrowNoFasterThanNLogN) {
  const struct {
    const char* what;
    void (*work)(int32_t);
  } cases[] = {{"add", AddAttributes}, {"replace", ReplaceAttributes}, {"load", LoadAttributes}};
  for (const auto& c : cases) {
    EXPECT_LT(CostRatio([&] { c.work(kLarge); }, [&] { c.work(kSmall); }), kMostRatio) << c.what;
  }
}

}  // namespace
