// The dataset naming rule as a client meets it: which data file and which
// index file each Create... export uses for the name it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/exports/ClientIndex.h"

namespace {

enum class Export { SR, ExSR, SW, ExSW, AR, AW, ExAW };

struct NamingRow {
  Export kind;
  const char* name;  // as given to the export
  bool binary;       // the flag of a CreateEx... export; the format the row expects
  const char* data;
  const char* index;  // "" for the families without index
};

void PrintTo(const NamingRow& row, std::ostream* out) { *out << row.name << " -> " << row.data; }

const NamingRow Rows[] = {
    {Export::SR, "maps/roads.BSpatial", true, "maps/roads.bspatial", "maps/roads.bindex"},
    {Export::SR, "roads", false, "roads.spatial", "roads.index"},
    {Export::SR, "roads.dat", false, "roads.spatial", "roads.index"},
    {Export::SR, "roads.battribute", true, "roads.bspatial", "roads.bindex"},
    {Export::SR, "roads.old.bspatial", true, "roads.old.bspatial", "roads.bindex"},
    {Export::ExSR, "roads.dat", true, "roads.dat", "roads.bindex"},
    {Export::ExSR, "roads.spatial", false, "roads.spatial", "roads.index"},
    {Export::SW, "roads.Spatial", false, "roads.spatial", ""},
    {Export::SW, "roads.BATTRIBUTE", true, "roads.bspatial", ""},
    {Export::ExSW, "roads.dat", true, "roads.dat", ""},
    {Export::AR, "roads", false, "roads.attribute", ""},
    {Export::AR, "maps/roads.BSPATIAL", true, "maps/roads.battribute", ""},
    {Export::AW, "roads.bspatial", true, "roads.battribute", ""},
    {Export::ExAW, "roads.dat", false, "roads.dat", ""},
};

class VectorNaming : public ::testing::TestWithParam<NamingRow> {
 protected:
  void SetUp() override { std::filesystem::create_directory(FFolder / "maps"); }
  std::string At(const char* name) const { return FFolder / name; }
  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FFolder.Path()))
      if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(FFolder.Path()).string());
    return files;
  }

  TTestFolder FFolder;
};

TEST_P(VectorNaming, DataAndIndexFiles) {
  const NamingRow& row = GetParam();
  const std::string name = At(row.name);
  const int one[] = {1};
  const double xy[] = {1, 2};
  switch (row.kind) {
    case Export::SR:
    case Export::ExSR: {
      HSPATIALWRITER sw = CreateExSW(At(row.data).c_str(), row.binary);
      const int64_t position = AddRecordSW(sw, 1, 1, one, xy, 1);
      FreeSW(sw);
      WriteBytes(At(row.index), IndexFile(row.binary, {{1, position, 77}}));
      HSPATIALREADER sr = row.kind == Export::SR ? CreateSR(name.c_str()) : CreateExSR(name.c_str(), row.binary);
      ASSERT_NE(sr, nullptr);
      EXPECT_TRUE(_IsNetworkSR(sr));
      ASSERT_TRUE(NextSR(sr));
      EXPECT_EQ(GetIdSR(sr), 1);
      EXPECT_EQ(_GetAttributePositionSR(sr), 77);
      FreeSR(sr);
      EXPECT_EQ(Files(), (std::set<std::string>{row.data, row.index}));
      return;
    }
    case Export::SW:
    case Export::ExSW: {
      HSPATIALWRITER sw = row.kind == Export::SW ? CreateSW(name.c_str()) : CreateExSW(name.c_str(), row.binary);
      ASSERT_NE(sw, nullptr);
      AddRecordSW(sw, 1, 1, one, xy, 1);
      FreeSW(sw);
      HSPATIALREADER sr = CreateExSR(At(row.data).c_str(), row.binary);
      ASSERT_NE(sr, nullptr);
      EXPECT_TRUE(NextSR(sr));
      FreeSR(sr);
      break;
    }
    case Export::AR: {
      HATTRIBUTEWRITER aw = CreateExAW(At(row.data).c_str(), row.binary);
      AddRecordAW(aw, 1, 0, "C");
      FreeAW(aw);
      HATTRIBUTEREADER ar = CreateAR(name.c_str());
      ASSERT_NE(ar, nullptr);
      ASSERT_TRUE(NextAR(ar));
      EXPECT_EQ(GetIdAR(ar), 1);
      FreeAR(ar);
      break;
    }
    case Export::AW:
    case Export::ExAW: {
      HATTRIBUTEWRITER aw = row.kind == Export::AW ? CreateAW(name.c_str()) : CreateExAW(name.c_str(), row.binary);
      ASSERT_NE(aw, nullptr);
      AddRecordAW(aw, 1, 0, "C");
      FreeAW(aw);
      HATTRIBUTEREADER ar = CreateExAR(At(row.data).c_str(), row.binary);
      ASSERT_NE(ar, nullptr);
      EXPECT_TRUE(NextAR(ar));
      FreeAR(ar);
      break;
    }
  }
  EXPECT_EQ(Files(), (std::set<std::string>{row.data}));
}

INSTANTIATE_TEST_SUITE_P(Table, VectorNaming, ::testing::ValuesIn(Rows));

}  // namespace
