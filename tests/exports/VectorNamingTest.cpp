// The dataset naming rule as a client meets it: which data file and which
// index file each Create... export uses for the name it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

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

namespace {

// Two datasets whose base names differ by a dotted part: roads and roads.v2,
// each of three point records, written in the id order 3, 1, 2 (33, 11, 22
// and 30, 10, 20) at the same positions, so that the index of either lands
// on live records of the other. A record k lies at (k, -k).
class DottedBaseName : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    FRoads = Write("roads", {33, 11, 22});
    FSecond = Write("roads.v2", {30, 10, 20});
    ASSERT_EQ(FRoads, FSecond);
  }

  bool Binary() const { return GetParam(); }
  std::string Data(const std::string& base) const { return FFolder / (base + (Binary() ? ".bspatial" : ".spatial")); }
  std::string Index(const std::string& base) const { return FFolder / (base + (Binary() ? ".bindex" : ".index")); }
  void WriteIndex(const std::string& base, const std::vector<IndexEntry>& entries) const {
    WriteBytes(Index(base), IndexFile(Binary(), entries));
  }
  // The index entries of the records of roads.v2 (or of those ids at the
  // same positions).
  std::vector<IndexEntry> Entries(std::vector<int> ids) const {
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < ids.size(); ++i) entries.push_back({ids[i], FSecond[i], 100 + int64_t(i)});
    return entries;
  }

  struct Reading {
    bool network;
    std::vector<int> ids;
    bool found;  // _FindPositionSR of 20 reads record 20
    bool operator==(const Reading&) const = default;
    friend void PrintTo(const Reading& reading, std::ostream* out) {
      *out << (reading.network ? "network," : "no network,");
      for (const int id : reading.ids) *out << ' ' << id;
      *out << (reading.found ? ", 20 found" : ", 20 not found");
    }
  };
  // What CreateSR of the data file of the base gives.
  Reading Read(const std::string& base) const {
    HSPATIALREADER sr = CreateSR(Data(base).c_str());
    EXPECT_NE(sr, nullptr);
    if (!sr) return {};
    Reading reading{_IsNetworkSR(sr), {}, false};
    while (NextSR(sr)) reading.ids.push_back(GetIdSR(sr));
    reading.found = _FindPositionSR(sr, 20) && GetIdSR(sr) == 20;
    FreeSR(sr);
    return reading;
  }

  TTestFolder FFolder;
  std::vector<int64_t> FRoads;
  std::vector<int64_t> FSecond;

 private:
  std::vector<int64_t> Write(const std::string& base, const std::vector<int>& ids) const {
    HSPATIALWRITER sw = CreateExSW(Data(base).c_str(), Binary());
    EXPECT_NE(sw, nullptr);
    std::vector<int64_t> positions;
    const int one[] = {1};
    for (const int id : ids) {
      const double xy[] = {double(id), double(-id)};
      positions.push_back(AddRecordSW(sw, id, 1, one, xy, 1));
    }
    FreeSW(sw);
    return positions;
  }
};

const std::vector<int> FileOrder = {30, 10, 20};
const std::vector<int> IdOrder = {10, 20, 30};

TEST_P(DottedBaseName, ReadsItsOwnIndexNotThatOfTheShorterName) {
  WriteIndex("roads", Entries({33, 11, 22}));
  EXPECT_EQ(Read("roads.v2"), (Reading{false, FileOrder, false}));
  EXPECT_EQ(Read("roads"), (Reading{true, {11, 22, 33}, false}));

  WriteIndex("roads.v2", Entries({30, 10, 20}));
  EXPECT_EQ(Read("roads.v2"), (Reading{true, IdOrder, true}));
}

// Without an index of its own, the index of the shorter name is taken only
// where every record of the file has its entry there, at its own position.
TEST_P(DottedBaseName, TakesTheIndexOfTheShorterNameOnlyWhereItDescribesTheFile) {
  const struct {
    const char* what;
    std::vector<IndexEntry> entries;
    Reading expected;
  } cases[] = {
      {"the records' own entries", Entries({30, 10, 20}), {true, IdOrder, true}},
      {"one record without entry", Entries({30, 10}), {false, FileOrder, false}},
      {"an entry more", [&] {
         std::vector<IndexEntry> entries = Entries({30, 10, 20});
         entries.push_back({40, FSecond[0], 0});
         return entries;
       }(), {false, FileOrder, false}},
      {"two ids swapped", Entries({30, 20, 10}), {false, FileOrder, false}},
      {"an entry off its record", {{30, FSecond[0], 0}, {10, FSecond[1] + 1, 0}, {20, FSecond[2], 0}}, {false, FileOrder, false}},
      {"no entries", {}, {false, FileOrder, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIndex("roads", c.entries);
    EXPECT_EQ(Read("roads.v2"), c.expected);
  }
}

// An index of its own that is there but refused leaves the dataset without
// index: the index of the shorter name is not looked for.
TEST_P(DottedBaseName, AnOwnIndexThatIsRefusedIsNoAbsentOne) {
  WriteIndex("roads", Entries({30, 10, 20}));
  WriteBytes(Index("roads.v2"), Binary() ? std::string(56, 'x') : std::string("no entry\r\n"));
  EXPECT_EQ(Read("roads.v2"), (Reading{false, FileOrder, false}));
}

TEST_P(DottedBaseName, AHiddenBaseNameReadsOnlyItsOwnIndex) {
  std::filesystem::copy_file(Data("roads.v2"), Data(".hidden"));
  WriteIndex("", Entries({30, 10, 20}));
  EXPECT_EQ(Read(".hidden"), (Reading{false, FileOrder, false}));
  WriteIndex(".hidden", Entries({30, 10, 20}));
  EXPECT_EQ(Read(".hidden"), (Reading{true, IdOrder, true}));
}

// The passport's bound of roads.v2 is the union of its own three records,
// whatever the index of roads holds.
TEST_P(DottedBaseName, APassportFindsTheRecordsOfItsOwnDataset) {
  WriteIndex("roads", Entries({33, 11, 22}));
  HMAPPASSPORT mp = CreateMP();
  ASSERT_TRUE(FindMP(mp, Data("roads.v2").c_str(), Binary()));
  double bound[4];
  GetBoundMP(mp, bound);
  FreeMP(mp);
  EXPECT_EQ(std::vector<double>(bound, bound + 4), (std::vector<double>{10, -30, 30, -10}));
}

INSTANTIATE_TEST_SUITE_P(Formats, DottedBaseName, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Binary" : "Text"; });

}  // namespace
