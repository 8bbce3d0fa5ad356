// A dataset whose base name holds a dot (roads.v2) through every reader
// family, text and binary: a spatial reader made by CreateSR or by CreateExSR
// on the data file's exact name takes the index of the shorter name
// (roads.index) where that index describes its file, and the attribute
// reader made by CreateAR or CreateExAR reads the dataset's own attribute
// file at the positions that index gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/exports/ClientIndex.h"

namespace {

struct TReaderPair {
  const char* name;
  std::function<HSPATIALREADER(const char* file, bool binary)> spatial;
  std::function<HATTRIBUTEREADER(const char* file, bool binary)> attribute;
};

const TReaderPair kPairs[] = {
    {"Create", [](const char* file, bool) { return CreateSR(file); },
     [](const char* file, bool) { return CreateAR(file); }},
    {"CreateEx", [](const char* file, bool binary) { return CreateExSR(file, binary); },
     [](const char* file, bool binary) { return CreateExAR(file, binary); }},
};

struct TCase {
  TReaderPair pair;
  bool binary;
};

void PrintTo(const TCase& c, std::ostream* out) { *out << c.pair.name << (c.binary ? ", binary" : ", text"); }

// roads.v2 holds the points 5 and 3 in that order, each with the attribute
// "v" of its id times 1.5; roads holds the same ids with other attributes.
class DottedDatasetName : public ::testing::TestWithParam<TCase> {
 protected:
  void SetUp() override {
    Write("roads.v2", 1.5, FSpatial, FAttribute);
    std::vector<int64_t> spatial, attribute;
    Write("roads", -1.0, spatial, attribute);
  }

  bool Binary() const { return GetParam().binary; }
  std::string Spatial(const std::string& base) const { return FFolder / (base + (Binary() ? ".bspatial" : ".spatial")); }
  std::string Attribute(const std::string& base) const {
    return FFolder / (base + (Binary() ? ".battribute" : ".attribute"));
  }
  void WriteShorterIndex(const std::vector<IndexEntry>& entries) const {
    WriteBytes(FFolder / (Binary() ? "roads.bindex" : "roads.index"), IndexFile(Binary(), entries));
  }

  struct TRead {
    bool network;
    std::vector<int> ids;
    std::vector<double> values;  // "v" of the attribute record at each entry's position
  };
  // The ids of roads.v2 as its spatial reader walks them, and with an index
  // the attribute of the record at each attribute position.
  TRead Read() const {
    const TReaderPair& pair = GetParam().pair;
    HSPATIALREADER sr = pair.spatial(Spatial("roads.v2").c_str(), Binary());
    HATTRIBUTEREADER ar = pair.attribute(Attribute("roads.v2").c_str(), Binary());
    EXPECT_NE(sr, nullptr);
    EXPECT_NE(ar, nullptr);
    TRead read{_IsNetworkSR(sr), {}, {}};
    while (NextSR(sr)) {
      read.ids.push_back(GetIdSR(sr));
      if (!read.network) continue;
      EXPECT_TRUE(SetPositionAR(ar, _GetAttributePositionSR(sr)));
      EXPECT_EQ(GetIdAR(ar), GetIdSR(sr));
      read.values.push_back(GetDoubleAttributeAR(ar, 0));
    }
    FreeAR(ar);
    FreeSR(sr);
    return read;
  }

  TTestFolder FFolder;
  std::vector<int64_t> FSpatial;    // positions of 5 and 3 in roads.v2
  std::vector<int64_t> FAttribute;

 private:
  void Write(const std::string& base, double factor, std::vector<int64_t>& spatial,
             std::vector<int64_t>& attribute) const {
    HSPATIALWRITER sw = CreateExSW(Spatial(base).c_str(), Binary());
    HATTRIBUTEWRITER aw = CreateExAW(Attribute(base).c_str(), Binary());
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(aw, nullptr);
    const int one[] = {1};
    for (const int id : {5, 3}) {
      const double xy[] = {double(id), 0};
      spatial.push_back(AddRecordSW(sw, id, 1, one, xy, 1));
      attribute.push_back(AddRecordAW(aw, id, 0, "C"));
      AddDoubleAttributeAW(aw, "v", id * factor);
    }
    FreeAW(aw);
    FreeSW(sw);
  }
};

TEST_P(DottedDatasetName, TakesTheShorterNamesIndexThatDescribesItsFile) {
  WriteShorterIndex({{3, FSpatial[1], FAttribute[1]}, {5, FSpatial[0], FAttribute[0]}});
  const TRead read = Read();
  EXPECT_TRUE(read.network);
  EXPECT_EQ(read.ids, (std::vector<int>{3, 5}));
  EXPECT_EQ(read.values, (std::vector<double>{4.5, 7.5}));
}

TEST_P(DottedDatasetName, LeavesTheShorterNamesIndexThatDescribesAnotherFile) {
  WriteShorterIndex({{3, FSpatial[1], FAttribute[1]}, {5, FSpatial[0] + 1, FAttribute[0]}});
  const TRead read = Read();
  EXPECT_FALSE(read.network);
  EXPECT_EQ(read.ids, (std::vector<int>{5, 3}));
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (const TReaderPair& pair : kPairs)
    for (const bool binary : {false, true}) cases.push_back({pair, binary});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Families, DottedDatasetName, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::string(info.param.pair.name) + (info.param.binary ? "Binary" : "Text");
});

}  // namespace
