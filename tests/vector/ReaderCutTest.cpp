// Dataset readers whose file another program cuts to half, or rewrites in
// place, between two reads: they answer their failure (false, or the
// format's error text) where bytes are gone, and no signal kills them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "vector/BinarySpatial.h"
#include "vector/TextAttribute.h"
#include "vector/TextSpatial.h"

namespace velm {
namespace {

// Files of several window units in each format.
constexpr int kRecords = 10000;
constexpr int kVertices = 20;

const std::vector<double>& Line() {
  static const std::vector<double> xy = [] {
    std::vector<double> line;
    for (int k = 0; k < kVertices; ++k) line.insert(line.end(), {412345.125 + k, 6123456.5 - k});
    return line;
  }();
  return xy;
}

enum class TChange { CutToHalf, RewrittenInPlace };

// Changes the file as another program would.
void Change(const std::string& name, TChange change) {
  const std::string bytes = ReadBytes(name);
  if (change == TChange::CutToHalf) {
    ASSERT_EQ(truncate(name.c_str(), off_t(bytes.size() / 2)), 0);
  } else {
    WriteBytes(name, std::string(bytes.size() / 3, '\n') + std::string(bytes.size() / 3, '\xff'));
  }
}

// Reads the first record, changes the file, then reads on to the end:
// answers how many records were read in all; the failure text, if one was
// thrown, goes to thrown.
int ReadAcross(TChange change, const std::string& name, const std::function<bool()>& next, std::string& thrown) {
  int read = 0;
  try {
    if (!next()) return 0;
    ++read;
    Change(name, change);
    while (next()) ++read;
  } catch (const char* text) {
    thrown = text;
  }
  return read;
}

class ReaderCut : public ::testing::TestWithParam<TChange> {
 protected:
  TTestFolder FFolder;
};

// Writes kRecords line records; answers how many records a reader of the
// file reads across the change, and what it threw.
template <class Writer, class Reader>
int ReadLinesAcross(TChange change, const std::string& name, std::string& thrown) {
  const int counts[] = {kVertices};
  {
    Writer writer(name.c_str());
    for (int i = 1; i <= kRecords; ++i) writer.AddRecord(i, 2, counts, Line().data(), 1, nullptr);
  }
  Reader reader(name.c_str());
  return ReadAcross(change, name, [&] { return reader.Next(); }, thrown);
}

TEST_P(ReaderCut, BinarySpatialReaderThrowsItsError) {
  std::string thrown;
  const int read =
      ReadLinesAcross<TBinarySpatialWriter, TBinarySpatialReader64>(GetParam(), FFolder / "lines.bspatial", thrown);
  EXPECT_EQ(thrown, "error in bspatial file");
  EXPECT_LT(read, kRecords);
}

TEST_P(ReaderCut, TextSpatialReaderEndsWithoutASignal) {
  std::string thrown;
  const int read = ReadLinesAcross<TSpatialWriter, TSpatialReader>(GetParam(), FFolder / "lines.spatial", thrown);
  EXPECT_LT(read, kRecords);
}

TEST_P(ReaderCut, TextAttributeReaderEndsWithoutASignal) {
  const std::string name = FFolder / "parcels.attribute";
  {
    TAttributeWriter writer(name.c_str());
    for (int i = 1; i <= kRecords; ++i) {
      writer.AddRecord(i, 0, "class");
      writer.AppendAttribute("NAME", std::string(400, 'v').c_str());
    }
  }
  TAttributeReader reader(name.c_str());
  std::string thrown;
  const int read = ReadAcross(GetParam(), name, [&] { return reader.Next(); }, thrown);
  EXPECT_EQ(thrown, "");
  EXPECT_LT(read, kRecords);
}

INSTANTIATE_TEST_SUITE_P(Changes, ReaderCut, ::testing::Values(TChange::CutToHalf, TChange::RewrittenInPlace),
                         [](const auto& info) {
                           return info.param == TChange::CutToHalf ? "CutToHalf" : "RewrittenInPlace";
                         });

}  // namespace
}  // namespace velm
