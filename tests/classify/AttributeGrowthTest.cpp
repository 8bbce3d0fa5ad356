// A feature type with many attributes: adding, replacing and loading n
// attribute ids cost O(n log n), judged in one run against filing the same ids
// in a plain ordered set and list: a linear scan for duplicates would cost n
// squared, hundreds of times the reference at this size.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "classify/Classify.h"
#include "classify/Feature.h"
#include "tests/core/CpuCost.h"

namespace {

constexpr int32_t kAttributes = 40000;
constexpr double kMostRatio = 20;  // room for what a feature type does beside filing

std::string AttributeId(int32_t i) { return "ATTR" + std::to_string(i); }

// The least that filing n ids in order, each once, costs.
void FileIds(int32_t n) {
  std::set<std::string> keys;
  std::vector<std::string> ordered;
  for (int32_t i = 0; i < n; ++i) {
    const std::string id = AttributeId(i);
    ASSERT_TRUE(keys.insert(id).second);
    ordered.push_back(id);
  }
}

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
    EXPECT_LT(CostRatio([&] { c.work(kAttributes); }, [&] { FileIds(kAttributes); }), kMostRatio) << c.what;
  }
}

}  // namespace
