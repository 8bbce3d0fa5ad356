// Numbers through the text datasets: coordinates and heights of the text
// spatial file, double attributes of the text attribute file. Each value
// reads back as strtod reads the text written for it, and a second write and
// read of what was read changes no bit, so copies of copies never drift.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/TextConvert.h"
#include "tests/core/FileTestFolder.h"
#include "vector/AttributeReaderEx.h"
#include "vector/AttributeWriterEx.h"
#include "vector/SpatialReaderEx.h"
#include "vector/SpatialWriterEx.h"

namespace velm {
namespace {

constexpr size_t kValues = 20000;

// Doubles of every magnitude and class: the ends of the range and of the
// normals, subnormals, zeros and infinities, then map coordinates up to 1e7
// with every bit of their fraction used, subnormals of random bits, and
// doubles of random bits, which need 17 digits as a rule.
std::vector<double> Values() {
  using Limits = std::numeric_limits<double>;
  std::vector<double> values = {
      0.0, -0.0, Limits::min(), -Limits::min(), Limits::max(), -Limits::max(), Limits::denorm_min(),
      -Limits::denorm_min(), std::nextafter(Limits::min(), 0.0), 0.1 + 0.2, 1.0 / 3.0, 9.999999999999999e22,
      Limits::infinity(), -Limits::infinity(),
  };
  std::mt19937_64 random(15122026);
  std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
  constexpr uint64_t kSignAndFraction = 0x800fffffffffffffu;
  while (values.size() < kValues) {
    double value = 0.0;
    switch (values.size() % 4) {
      case 0: value = coordinate(random); break;
      case 1: value = std::bit_cast<double>(random() & kSignAndFraction); break;
      default: value = std::bit_cast<double>(random()); break;
    }
    if (!std::isnan(value)) values.push_back(value);
  }
  return values;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b, const char* what) {
  EXPECT_EQ(a.size(), b.size()) << what;
  size_t differ = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (std::bit_cast<uint64_t>(a[i]) == std::bit_cast<uint64_t>(b[i])) continue;
    if (++differ <= 5) ADD_FAILURE() << what << ": value " << i << " reads " << DoubleToText(b[i]) << " for "
                                     << DoubleToText(a[i]) << " (" << a[i] << " against " << b[i] << ")";
  }
  EXPECT_EQ(differ, 0u) << what;
  return differ == 0;
}

// A text dataset that takes values and gives them back as its reader reads
// them.
struct TNumberCarrier {
  const char* name;
  std::function<void(const std::string& file, const std::vector<double>& values)> write;
  std::function<std::vector<double>(const std::string& file)> read;
};

// Every value stands as an x, a y and a z: vertex i of the records of 100
// vertices is (value i, value i + 1, value i + 2), counted round.
constexpr int kVertices = 100;

void WriteSpatial(const std::string& file, const std::vector<double>& values) {
  TSpatialWriterEx writer(file.c_str(), false, false);
  std::vector<double> xy(2 * kVertices), z(kVertices);
  for (size_t first = 0; first < values.size(); first += kVertices) {
    for (size_t k = 0; k < kVertices; ++k) {
      xy[2 * k] = values[(first + k) % values.size()];
      xy[2 * k + 1] = values[(first + k + 1) % values.size()];
      z[k] = values[(first + k + 2) % values.size()];
    }
    writer.AddRecord(int(first + 1), 2, &kVertices, xy.data(), 1, z.data());
  }
}

// The values again, from the x of each vertex; the y and z must say the same.
std::vector<double> ReadSpatial(const std::string& file) {
  TSpatialReaderEx reader(file.c_str(), false, false);
  std::vector<double> x, y, z;
  while (reader.Next()) {
    EXPECT_EQ(reader.GetVertexCount(), kVertices);
    EXPECT_NE(reader.GetZ(), nullptr);
    if (reader.GetVertexCount() != kVertices || !reader.GetZ()) break;
    for (int k = 0; k < kVertices; ++k) {
      x.push_back(reader.GetMetric()[2 * k]);
      y.push_back(reader.GetMetric()[2 * k + 1]);
      z.push_back(reader.GetZ()[k]);
    }
  }
  std::rotate(y.rbegin(), y.rbegin() + 1, y.rend());
  std::rotate(z.rbegin(), z.rbegin() + 2, z.rend());
  SameBits(x, y, "y against x");
  SameBits(x, z, "z against x");
  return x;
}

// Records of 40 double attributes, which keep a line within the 2048
// characters the reader takes.
constexpr size_t kAttributes = 40;

void WriteAttributes(const std::string& file, const std::vector<double>& values) {
  TAttributeWriterEx writer(file.c_str(), false, false);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i % kAttributes == 0) writer.AddRecord(int(i + 1), 0, "C");
    writer.AddDoubleAttribute(("v" + std::to_string(i % kAttributes)).c_str(), values[i]);
  }
}

std::vector<double> ReadAttributes(const std::string& file) {
  TAttributeReaderEx reader(file.c_str(), false, false);
  std::vector<double> values;
  while (reader.Next()) {
    for (int i = 0; i < reader.GetAttributeCount(); ++i) values.push_back(reader.GetDoubleAttribute(i));
  }
  return values;
}

const TNumberCarrier kCarriers[] = {
    {"spatial", WriteSpatial, ReadSpatial},
    {"attribute", WriteAttributes, ReadAttributes},
};

void PrintTo(const TNumberCarrier& carrier, std::ostream* out) { *out << carrier.name; }

class TextNumberRoundTrip : public ::testing::TestWithParam<TNumberCarrier> {};

TEST_P(TextNumberRoundTrip, ReadsStrtodOfTheTextAndSettlesAfterOneWrite) {
  const TNumberCarrier& carrier = GetParam();
  const std::vector<double> values = Values();
  // The print of the largest double lies beyond it, where strtod answers
  // infinity; the readers take it back as the largest double.
  std::vector<double> named;
  for (const double value : values) {
    const bool largest = std::abs(value) == std::numeric_limits<double>::max();
    named.push_back(largest ? value : std::strtod(DoubleToText(value).c_str(), nullptr));
  }

  TTestFolder folder;
  carrier.write(folder / "first", values);
  const std::vector<double> read = carrier.read(folder / "first");
  SameBits(named, read, "read against strtod of the text");

  carrier.write(folder / "second", read);
  EXPECT_EQ(ReadBytes(folder / "second"), ReadBytes(folder / "first"));
  SameBits(read, carrier.read(folder / "second"), "second read against the first");
}

INSTANTIATE_TEST_SUITE_P(Carriers, TextNumberRoundTrip, ::testing::ValuesIn(kCarriers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velm
