#include "vector/SpatialReaderEx.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/vector/IndexFile.h"
#include "vector/DatasetName.h"
#include "vector/SpatialWriterEx.h"

namespace velm {
namespace {

// A dataset of four records in the file order 5 (point), 2 (line), 9 (point
// with heights) and 7 (region), in the text or the binary format.
class SpatialReaderExTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const int one[] = {1};
    const int line[] = {3};
    const double xy[] = {4, -1, 2, 6, 8, 3};
    const double z[] = {7};
    TSpatialWriterEx writer(Base().c_str(), Binary(), true);
    FPositions[5] = writer.AddRecord(5, 1, one, xy, 1, nullptr);
    FPositions[2] = writer.AddRecord(2, 2, line, xy, 1, nullptr);
    FPositions[9] = writer.AddRecord(9, 1, one, xy + 2, 1, z);
    FPositions[7] = writer.AddRecord(7, 3, line, xy, 1, nullptr);
  }

  bool Binary() const { return GetParam(); }
  std::string Base() const { return FFolder / "roads"; }
  std::string IndexPath() const { return Base() + (Binary() ? ".bindex" : ".index"); }
  void WriteIndex(const std::vector<TSpatialIndexEx::SI>& entries) {
    WriteBytes(IndexPath(), Binary() ? BinaryIndex(entries) : TextIndex(entries));
  }
  // The index of the four records.
  void WriteFullIndex() {
    WriteIndex({Entry(9, FPositions[9]), Entry(2, FPositions[2]), Entry(7, FPositions[7]), Entry(5, FPositions[5])});
  }
  TSpatialReaderEx& Open() {
    FReader = new TSpatialReaderEx(Base().c_str(), Binary(), true);
    return *FReader;
  }

  TTestFolder FFolder;
  int64_t FPositions[10] = {};
  TPtr<TSpatialReaderEx> FReader;
};

std::vector<int> WalkIds(TSpatialReaderEx& reader) {
  std::vector<int> ids;
  while (reader.Next()) ids.push_back(reader.GetId());
  return ids;
}

TEST_P(SpatialReaderExTest, WithoutIndexWalksInFileOrderAndAnswersNoLinks) {
  TSpatialReaderEx& reader = Open();
  EXPECT_FALSE(reader.IsNetwork());
  EXPECT_EQ(WalkIds(reader), (std::vector<int>{5, 2, 9, 7}));
  reader.Reset();
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetSpatialPosition(), FPositions[2]);
  EXPECT_EQ(reader.GetAttributePosition(), 0);
  EXPECT_EQ(reader.GetLeftFace() | reader.GetRightFace() | reader.GetLeftEdge() | reader.GetRightEdge() |
                reader.GetStartPoint() | reader.GetEndPoint(),
            0);
  TSpatialReaderEx::TIndexRecord record;
  EXPECT_FALSE(reader.GetIndexRecord(record));
  EXPECT_FALSE(reader.FindPosition(5));
  EXPECT_EQ(reader.GetId(), 2);
}

TEST_P(SpatialReaderExTest, WithIndexWalksInIdOrderWithTheEntriesLinks) {
  WriteFullIndex();
  TSpatialReaderEx& reader = Open();
  EXPECT_TRUE(reader.IsNetwork());
  EXPECT_EQ(reader.GetAttributePosition(), 0);  // no entry yet
  TSpatialReaderEx::TIndexRecord record;
  EXPECT_FALSE(reader.GetIndexRecord(record));
  for (int id : {2, 5, 7, 9}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetId(), id);
    EXPECT_EQ(reader.GetPosition(), FPositions[id]);
    EXPECT_EQ(reader.GetSpatialPosition(), FPositions[id]);
    EXPECT_EQ(reader.GetAttributePosition(), FPositions[id] * 10);
    EXPECT_EQ(reader.GetLeftFace(), id + 1);
    EXPECT_EQ(reader.GetRightFace(), id + 2);
    EXPECT_EQ(reader.GetLeftEdge(), id + 3);
    EXPECT_EQ(reader.GetRightEdge(), id + 4);
    EXPECT_EQ(reader.GetStartPoint(), id + 5);
    EXPECT_EQ(reader.GetEndPoint(), id + 6);
  }
  ASSERT_TRUE(reader.GetIndexRecord(record));
  EXPECT_EQ(record.local3D, 11);
  EXPECT_EQ(record.leftEdge, 12);
  EXPECT_EQ(record.rightFace, 11);
  EXPECT_EQ(record.bound[0], 9);
  EXPECT_EQ(record.bound[3], 9.5);

  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.GetLeftFace(), 0);  // the walk ran off the end
  EXPECT_EQ(reader.GetSpatialPosition(), 0);
  EXPECT_FALSE(reader.GetIndexRecord(record));
  reader.Reset();
  EXPECT_EQ(WalkIds(reader), (std::vector<int>{2, 5, 7, 9}));
}

TEST_P(SpatialReaderExTest, FindPositionAndSetPositionMoveWhatTheySay) {
  WriteFullIndex();
  TSpatialReaderEx& reader = Open();
  ASSERT_TRUE(reader.Next());
  EXPECT_FALSE(reader.FindPosition(4));  // absent: record and entry stay
  EXPECT_EQ(reader.GetId(), 2);
  EXPECT_EQ(reader.GetLeftFace(), 3);
  ASSERT_TRUE(reader.FindPosition(7));
  EXPECT_EQ(reader.GetId(), 7);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 9);

  ASSERT_TRUE(reader.SetPosition(FPositions[5]));
  EXPECT_EQ(reader.GetId(), 5);
  EXPECT_EQ(reader.GetAttributePosition(), FPositions[9] * 10);  // still the entry of 9
}

TEST_P(SpatialReaderExTest, EntriesThatNameNoLiveRecordOfTheirIdArePassedOver) {
  WriteIndex({Entry(1, FPositions[5]), Entry(3, FPositions[7] + 1000), Entry(4, 3), Entry(5, FPositions[5]),
              Entry(6, -8), Entry(9, FPositions[9])});
  TSpatialReaderEx& reader = Open();
  EXPECT_EQ(WalkIds(reader), (std::vector<int>{5, 9}));
  EXPECT_FALSE(reader.FindPosition(1));
  EXPECT_FALSE(reader.FindPosition(4));
  EXPECT_TRUE(reader.FindPosition(9));
}

// An entry counts only where its position starts its record: one byte
// before or after the start, inside the header line (in a text file "T 5"
// two bytes into "PNT 5" would read as a text record), at the record's next
// line or at another record's start, the entry is passed over and the
// records of the sound entries beside it are each read once, with the kind
// they were written with.
TEST_P(SpatialReaderExTest, AnEntryCountsOnlyAtItsRecordsStart) {
  const std::map<int, int> kinds = {{2, 2}, {5, 1}, {7, 3}, {9, 1}};
  const struct {
    const char* what;
    int64_t shift;
  } shifts[] = {
      {"one byte before", -1}, {"one byte after", 1}, {"two bytes after", 2},
      {"at the blank", 3},     {"at the next line", 7},
  };
  for (const auto& [id, kind] : kinds) {
    std::vector<std::pair<std::string, int64_t>> positions;
    for (const auto& shift : shifts) positions.emplace_back(shift.what, FPositions[id] + shift.shift);
    for (const auto& [other, otherKind] : kinds) {
      if (other != id) positions.emplace_back("at the start of " + std::to_string(other), FPositions[other]);
    }
    for (const auto& [what, position] : positions) {
      SCOPED_TRACE("the entry of " + std::to_string(id) + " " + what);
      std::vector<TSpatialIndexEx::SI> entries = {Entry(id, position)};
      std::vector<int> expected;
      for (const auto& [other, otherKind] : kinds) {
        if (other == id) continue;
        entries.push_back(Entry(other, FPositions[other]));
        expected.push_back(other);
      }
      WriteIndex(entries);
      TSpatialReaderEx& reader = Open();
      std::vector<int> ids;
      while (reader.Next()) {
        ids.push_back(reader.GetId());
        EXPECT_EQ(reader.GetLocal(), kinds.at(reader.GetId()));
        EXPECT_EQ(reader.GetPosition(), FPositions[reader.GetId()]);
      }
      EXPECT_EQ(ids, expected);
      EXPECT_FALSE(reader.FindPosition(id));
    }
  }
}

TEST_P(SpatialReaderExTest, NodesAndEdgesByTheirKind) {
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed);
    if (indexed) WriteFullIndex();
    TSpatialReaderEx& reader = Open();
    std::vector<int> nodes;
    while (reader.NextNode()) nodes.push_back(reader.GetId());
    EXPECT_EQ(nodes, (std::vector<int>{5, 9}));
    reader.Reset();
    ASSERT_TRUE(reader.NextEdge());
    EXPECT_EQ(reader.GetId(), 2);
    EXPECT_FALSE(reader.NextEdge());
  }
}

TEST_P(SpatialReaderExTest, BoundOfTheCurrentRecord) {
  TSpatialReaderEx& reader = Open();
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(std::vector<double>(reader.GetBound(), reader.GetBound() + 4), (std::vector<double>{4, -1, 4, -1}));
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(std::vector<double>(reader.GetBound(), reader.GetBound() + 4), (std::vector<double>{2, -1, 8, 6}));
}

TEST_P(SpatialReaderExTest, EmptyOrRefusedIndexFiles) {
  WriteBytes(IndexPath(), Binary() ? BinaryIndex({}) : "no,index,here\r\n");
  TSpatialReaderEx& reader = Open();
  // A header alone is an empty index; a text index without an accepted line
  // is none.
  EXPECT_EQ(reader.IsNetwork(), Binary());
  EXPECT_EQ(WalkIds(reader), Binary() ? std::vector<int>() : (std::vector<int>{5, 2, 9, 7}));

  std::string refused = BinaryIndex({Entry(5, FPositions[5])});
  refused[16] = 'X';  // a wrong magic
  WriteBytes(Base() + ".bindex", refused);
  EXPECT_FALSE(Open().IsNetwork());
}

TEST_P(SpatialReaderExTest, MissingDataFileFailsTheBuild) {
  EXPECT_EQ(ThrownText([&] { TSpatialReaderEx reader((FFolder / "none").c_str(), Binary(), true); }),
            "can't open file");
}

// A binary dataset of point records of the ids, in this order; answers their
// positions.
std::vector<int64_t> WriteBinaryPoints(const std::string& base, const std::vector<int>& ids) {
  const int one[] = {1};
  const double xy[] = {1, 2};
  TSpatialWriterEx writer(base.c_str(), true, true);
  std::vector<int64_t> positions;
  for (const int id : ids) positions.push_back(writer.AddRecord(id, 1, one, xy, 1, nullptr));
  return positions;
}

TEST(SpatialReaderExBinaryTest, EntryOfADeletedRecordIsPassedOver) {
  TTestFolder folder;
  const std::string base = folder / "roads";
  const std::vector<int64_t> positions = WriteBinaryPoints(base, {1, 0, 3});  // 0: deleted
  WriteBytes(base + ".bindex", BinaryIndex({Entry(1, positions[0]), Entry(2, positions[1]), Entry(3, positions[2])}));
  TSpatialReaderEx reader(base.c_str(), true, true);
  EXPECT_EQ(WalkIds(reader), (std::vector<int>{1, 3}));
  EXPECT_FALSE(reader.FindPosition(2));
  ASSERT_TRUE(reader.SetPosition(positions[1]));  // without the index: the next live record
  EXPECT_EQ(reader.GetId(), 3);
}

// Deleted records have no entry: an index of the shorter name whose entries
// are the live records describes the file; one with an entry at a deleted
// record does not.
TEST(SpatialReaderExBinaryTest, AnIndexOfTheShorterNameDescribesTheLiveRecords) {
  TTestFolder folder;
  const std::string base = folder / "roads.v2";
  const std::vector<int64_t> positions = WriteBinaryPoints(base, {3, 0, 1});  // 0: deleted
  const std::string index = folder / "roads.bindex";
  WriteBytes(index, BinaryIndex({Entry(1, positions[2]), Entry(3, positions[0])}));
  TSpatialReaderEx described(base.c_str(), true, true);
  EXPECT_TRUE(described.IsNetwork());
  EXPECT_EQ(WalkIds(described), (std::vector<int>{1, 3}));

  WriteBytes(index, BinaryIndex({Entry(1, positions[2]), Entry(2, positions[1]), Entry(3, positions[0])}));
  TSpatialReaderEx dropped(base.c_str(), true, true);
  EXPECT_FALSE(dropped.IsNetwork());
  EXPECT_EQ(WalkIds(dropped), (std::vector<int>{3, 1}));
}

// A record that cannot be read keeps the index of the shorter name from
// describing the file, though its entries name the records before it: the
// read in file order gives those and then fails at the damaged one.
TEST(SpatialReaderExTextTest, AnIndexOfTheShorterNameIsDroppedAtADamagedRecord) {
  TTestFolder folder;
  const std::string base = folder / "roads.v2";
  WriteBytes(base + ".spatial", "PNT 5\r\n1\r\n1\r\n1,2\r\n\r\nPNT 2\r\n1\r\n1\r\n3,4\r\n\r\nPNT 9\r\n0\r\n");
  WriteBytes(folder / "roads.index", TextIndex({Entry(5, 0), Entry(2, 20)}));
  TSpatialReaderEx reader(base.c_str(), false, true);
  EXPECT_FALSE(reader.IsNetwork());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetId(), 5);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.GetPosition(), 20);
  EXPECT_EQ(ThrownText([&] { reader.Next(); }), "vector count is null");
}

// A hand-made file whose last line has no line end: the record the index
// places on it is read there, by id and by position, and in the walk.
TEST(SpatialReaderExTextTest, TheIndexEntryOfAHandMadeFilesLastRecordIsRead) {
  TTestFolder folder;
  const std::string base = folder / "hand";
  for (const char* end : {"\r\n", "\n"}) {
    const std::string e = end;
    const std::string text = "PNT 1" + e + "1" + e + "1" + e + "1,2" + e + "PNT 2" + e + "1" + e + "1" + e + "3,4" + e +
                             "PNT 3" + e + "1" + e + "1" + e + "-201070.25,5";
    SCOPED_TRACE(::testing::PrintToString(text));
    WriteBytes(base + ".spatial", text);
    const int64_t last = int64_t(text.find("PNT 3"));
    WriteBytes(base + ".index", TextIndex({Entry(1, 0), Entry(2, int64_t(text.find("PNT 2"))), Entry(3, last)}));
    TSpatialReaderEx reader(base.c_str(), false, true);
    ASSERT_TRUE(reader.IsNetwork());
    ASSERT_TRUE(reader.SetPosition(last));
    EXPECT_EQ(reader.GetId(), 3);
    ASSERT_TRUE(reader.FindPosition(3));
    EXPECT_EQ(reader.GetMetric()[0], -201070.25);
    EXPECT_EQ(reader.GetAttributePosition(), last * 10);
    reader.Reset();
    std::vector<int> ids;
    while (reader.Next()) ids.push_back(reader.GetId());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  }
}

TEST(SpatialIndexNamesTest, TheOwnIndexAndThatOfTheShorterName) {
  const struct {
    const char* name;
    bool binary;
    bool appendExtension;
    const char* own;
    const char* shortened;
  } rows[] = {
      {"maps/roads", true, true, "maps/roads.bindex", ""},
      {"roads.v2", true, true, "roads.v2.bindex", "roads.bindex"},
      {"maps/n55.e037", false, true, "maps/n55.e037.index", "maps/n55.index"},
      {"a.b.c", false, true, "a.b.c.index", "a.b.index"},
      {".hidden", true, true, ".hidden.bindex", ""},
      {"maps/.hidden", false, true, "maps/.hidden.index", ""},
      {"maps.v2/roads", true, true, "maps.v2/roads.bindex", ""},
      {"roads.dat", true, false, "roads.bindex", ""},
      {"roads.v2.dat", false, false, "roads.v2.index", "roads.index"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TSpatialIndexNames names = SpatialIndexNames(DatasetBase(row.name, row.appendExtension).c_str(), row.binary);
    EXPECT_EQ(names.own, row.own);
    EXPECT_EQ(names.shortened, row.shortened);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SpatialReaderExTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Text"; });

}  // namespace
}  // namespace velm
