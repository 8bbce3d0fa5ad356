// Doubles at the edges of the type (infinities, not-a-number, the largest
// double, subnormals) written by every dataset writer and by a passport, and
// read back through the library bit for bit (a not-a-number as one, with its
// sign). Text files write them "%-.16g", or "+INF", "-INF", "+NAN", "-NAN".
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <iterator>
#include <string>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallest = std::numeric_limits<double>::denorm_min();

struct EdgeValue {
  double value;
  const char* text;  // as a text file holds it
};

const EdgeValue Values[] = {
    {kNan, "+NAN"},
    {-kNan, "-NAN"},
    {kInf, "+INF"},
    {-kInf, "-INF"},
    {DBL_MAX, "1.797693134862316e+308"},
    {-DBL_MAX, "-1.797693134862316e+308"},
    {kSmallest, "4.940656458412465e-324"},
    {-kSmallest, "-4.940656458412465e-324"},
    {3 * kSmallest, "1.48219693752374e-323"},
    {std::ldexp(1.0, -1050), "8.289046058458095e-317"},
    {-0.0, "-0"},
};

// The same bits, or both not-a-number of the same sign.
::testing::AssertionResult SameDouble(double read, double written) {
  if (std::isnan(written) ? std::isnan(read) && std::signbit(read) == std::signbit(written)
                          : std::memcmp(&read, &written, sizeof read) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "read " << read << ", written " << written;
}

class EdgeValues : public ::testing::TestWithParam<bool> {
 protected:
  bool Binary() const { return GetParam(); }
  std::string Spatial() const { return folder / (Binary() ? "map.bspatial" : "map.spatial"); }
  std::string Attribute() const { return folder / (Binary() ? "map.battribute" : "map.attribute"); }

  TTestFolder folder;
};

// Each value as x, y and height of a point record of its own.
TEST_P(EdgeValues, CoordinatesAndHeightsComeBackAsWritten) {
  HSPATIALWRITER sw = CreateSW(Spatial().c_str());
  ASSERT_NE(sw, nullptr);
  const int one[] = {1};
  int id = 0;
  for (const EdgeValue& edge : Values) {
    const double xy[] = {edge.value, edge.value};
    ASSERT_GE(AddRecord3DSW(sw, ++id, 1, one, xy, 1, &edge.value), 0) << edge.text;
  }
  FreeSW(sw);
  if (!Binary()) {
    EXPECT_NE(ReadBytes(Spatial()).find("\r\n+NAN,+NAN,+NAN\r\n"), std::string::npos);
  }

  HSPATIALREADER sr = CreateSR(Spatial().c_str());
  ASSERT_NE(sr, nullptr);
  for (const EdgeValue& edge : Values) {
    SCOPED_TRACE(edge.text);
    ASSERT_TRUE(NextSR(sr));
    ASSERT_NE(GetZSR(sr), nullptr);
    EXPECT_TRUE(SameDouble(GetMetricSR(sr)[0], edge.value));
    EXPECT_TRUE(SameDouble(GetMetricSR(sr)[1], edge.value));
    EXPECT_TRUE(SameDouble(GetZSR(sr)[0], edge.value));
  }
  EXPECT_FALSE(NextSR(sr));
  FreeSR(sr);
}

TEST_P(EdgeValues, DoubleAttributesComeBackAsWritten) {
  HATTRIBUTEWRITER aw = CreateAW(Attribute().c_str());
  ASSERT_NE(aw, nullptr);
  ASSERT_GE(AddRecordAW(aw, 1, 0, "C"), 0);
  for (const EdgeValue& edge : Values) AddDoubleAttributeAW(aw, "v", edge.value);
  FreeAW(aw);

  HATTRIBUTEREADER ar = CreateAR(Attribute().c_str());
  ASSERT_NE(ar, nullptr);
  ASSERT_TRUE(NextAR(ar));
  ASSERT_EQ(GetAttributeCountAR(ar), int(std::size(Values)));
  for (int i = 0; i < GetAttributeCountAR(ar); ++i) {
    const EdgeValue& edge = Values[i];
    SCOPED_TRACE(edge.text);
    EXPECT_TRUE(SameDouble(GetDoubleAttributeAR(ar, i), edge.value));
    char text[32];
    ASSERT_TRUE(GetAttributeAR(ar, i, text, sizeof text));
    EXPECT_STREQ(text, edge.text);
  }
  FreeAR(ar);
}

INSTANTIATE_TEST_SUITE_P(Formats, EdgeValues, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Binary" : "Text"; });

// Each value as all four numbers of the bound, saved and loaded again.
TEST(EdgeValuesPassport, BoundsComeBackAsWritten) {
  TTestFolder folder;
  const std::string name = folder / "map";
  for (const EdgeValue& edge : Values) {
    SCOPED_TRACE(edge.text);
    HMAPPASSPORT mp = CreateMP();
    SetFileNameMP(mp, name.c_str());
    const double bound[4] = {edge.value, edge.value, edge.value, edge.value};
    SetBoundMP(mp, bound);
    SaveMP(mp);
    FreeMP(mp);
    const std::string text = edge.text;
    EXPECT_EQ(ReadBytes(name + ".passport"),
              "[COMMON]\r\nALIAS=\r\nBOUND=" + text + "," + text + "," + text + "," + text + "\r\n");

    mp = CreateMP();
    ASSERT_TRUE(LoadMP(mp, name.c_str()));
    double read[4] = {1, 1, 1, 1};
    GetBoundMP(mp, read);
    FreeMP(mp);
    for (const double value : read) EXPECT_TRUE(SameDouble(value, edge.value));
  }
}

}  // namespace
