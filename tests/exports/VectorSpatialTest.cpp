// The spatial reader and writer families as a client sees them: only the
// client header.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/exports/ClientIndex.h"

namespace {

// The client header fixes the index record at 64 bytes and both position getters at 64 bits, so a
// change to either breaks the build instead of a test.
static_assert(sizeof(INDEXRECORD) == 64);
static_assert(std::is_same_v<decltype(GetPositionSR(nullptr)), int64_t>);
static_assert(std::is_same_v<decltype(_GetAttributePositionSR(nullptr)), int64_t>);

// Two vectors of two and one vertices; heights for the three of them.
const int Counts[] = {2, 1};
// Three vertices (10.5, -3), (0.1, 7) and (1e6, 2.25); their bound is x 0.1 to 1e6 and y -3 to 7,
// the {0.1, -3, 1e6, 7} that GetBoundSR must give.
const double XY[] = {10.5, -3, 0.1, 7, 1e6, 2.25};
const double Z[] = {4, -1.5, 100};

// Copies count values, or gives an empty vector for a null pointer, so a record without heights
// compares equal to an empty vector.
std::vector<double> Values(const double* values, int count) {
  return values ? std::vector<double>(values, values + count) : std::vector<double>();
}

// A dataset in one of the two formats, named for the Create... exports.
class VectorSpatialExports : public ::testing::TestWithParam<bool> {
 protected:
  bool Binary() const { return GetParam(); }
  // The text dataset is named by its bare base name and the binary one by its data file, so both
  // naming paths of CreateSW and CreateSR are exercised.
  std::string Name() const { return FFolder / (Binary() ? "roads.bspatial" : "roads"); }
  std::string DataPath() const { return FFolder / (Binary() ? "roads.bspatial" : "roads.spatial"); }
  std::string IndexPath() const { return FFolder / (Binary() ? "roads.bindex" : "roads.index"); }

  TTestFolder FFolder;
};

TEST_P(VectorSpatialExports, EveryKindRoundTripsWithAndWithoutHeights) {
  struct Written {
    int id;
    int local;
    bool heights;
    int64_t position;
  };
  std::vector<Written> written;
  HSPATIALWRITER sw = CreateSW(Name().c_str());
  ASSERT_NE(sw, nullptr);
  for (int local = 1; local <= 5; ++local) {
    for (bool heights : {false, true}) {
      // Ids encode both loop values: local 3 with heights gives 31, without gives 30.
      const int id = local * 10 + heights;
      const int64_t position =
          heights ? AddRecord3DSW(sw, id, local, Counts, XY, 2, Z) : AddRecordSW(sw, id, local, Counts, XY, 2);
      // Any negative position is the writer's failure answer, so the record is not kept for the
      // checks below.
      ASSERT_GE(position, 0);
      written.push_back({id, local, heights, position});
    }
  }
  FreeSW(sw);

  HSPATIALREADER sr = CreateSR(Name().c_str());
  ASSERT_NE(sr, nullptr);
  EXPECT_FALSE(_IsNetworkSR(sr));
  // The reader's size is the byte length of the whole data file.
  EXPECT_EQ(GetSizeSR(sr), int64_t(FileLength(DataPath())));
  const auto check = [&](const Written& record) {
    SCOPED_TRACE(record.id);
    EXPECT_EQ(GetIdSR(sr), record.id);
    EXPECT_EQ(GetPositionSR(sr), record.position);
    EXPECT_EQ(_GetSpatialPositionSR(sr), record.position);
    EXPECT_EQ(GetLocalSR(sr), record.local);
    // A record written with heights reads its local plus 10, e.g. local 2 reads 12, while
    // GetLocalSR still gives 2.
    EXPECT_EQ(GetLocal3DSR(sr), record.local + (record.heights ? 10 : 0));
    EXPECT_EQ(GetVectorCountSR(sr), 2);
    EXPECT_EQ(GetVertexCountSR(sr), 3);
    EXPECT_EQ(std::vector<int>(GetVectorSizeSR(sr), GetVectorSizeSR(sr) + 2), (std::vector<int>{2, 1}));
    // Each vector's start is an index into the vertices: the first at 0, the second after the
    // first vector's two vertices, at 2.
    EXPECT_EQ(std::vector<int>(GetVectorPosSR(sr), GetVectorPosSR(sr) + 2), (std::vector<int>{0, 2}));
    const std::vector<double> metric = Values(GetMetricSR(sr), 6);
    ASSERT_EQ(metric.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(metric[i], XY[i]);
    EXPECT_EQ(Values(GetZSR(sr), 3), record.heights ? Values(Z, 3) : std::vector<double>());
    double bound[4] = {};
    GetBoundSR(sr, bound);
    EXPECT_EQ(Values(bound, 4), (std::vector<double>{0.1, -3, 1e6, 7}));
  };
  for (const Written& record : written) {
    ASSERT_TRUE(NextSR(sr));
    check(record);
  }
  EXPECT_FALSE(NextSR(sr));
  // Walking back through every position the writer returned checks that SetPositionSR reaches each
  // record directly, not just in file order.
  for (auto record = written.rbegin(); record != written.rend(); ++record) {
    ASSERT_TRUE(SetPositionSR(sr, record->position));
    check(*record);
  }
  // After the end of the file, ResetSR must let NextSR start over at the first record.
  ResetSR(sr);
  ASSERT_TRUE(NextSR(sr));
  EXPECT_EQ(GetIdSR(sr), written[0].id);
  FreeSR(sr);
}

TEST_P(VectorSpatialExports, ArraysComeAlignedForTheirType) {
  HSPATIALWRITER sw = CreateSW(Name().c_str());
  const int three[] = {1, 1, 1};
  AddRecord3DSW(sw, 1, 2, three, XY, 3, Z);  // an odd vector count leaves the binary metric unaligned
  AddRecord3DSW(sw, 2, 2, Counts, XY, 2, Z);
  FreeSW(sw);
  HSPATIALREADER sr = CreateSR(Name().c_str());
  for (int id = 1; id <= 2; ++id) {
    ASSERT_TRUE(NextSR(sr));
    // Both records are checked, the unaligned first one and the aligned second, so the getters
    // must give aligned arrays in either case.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetMetricSR(sr)) % alignof(double), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetZSR(sr)) % alignof(double), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetVectorPosSR(sr)) % alignof(int), 0u);
    EXPECT_EQ(Values(GetZSR(sr), 3), Values(Z, 3));
    EXPECT_DOUBLE_EQ(GetMetricSR(sr)[5], XY[5]);
  }
  FreeSR(sr);
}

TEST_P(VectorSpatialExports, NetworkLinksFromTheIndex) {
  HSPATIALWRITER sw = CreateSW(Name().c_str());
  const int one[] = {1};
  const int64_t line = AddRecordSW(sw, 8, 2, one, XY, 1);
  const int64_t node = AddRecord3DSW(sw, 3, 1, one, XY, 1, Z);
  FreeSW(sw);
  // Entries give id, data position and attribute position; their existence is what makes the
  // reader a network one.
  WriteBytes(IndexPath(), IndexFile(Binary(), {{8, line, 800}, {3, node, 300}}));

  HSPATIALREADER sr = CreateSR(Name().c_str());
  ASSERT_NE(sr, nullptr);
  EXPECT_TRUE(_IsNetworkSR(sr));
  INDEXRECORD record;
  // The fill shows later which bytes _GetIndexRecordSR writes and which it leaves alone.
  std::memset(&record, 0xAB, sizeof record);
  EXPECT_FALSE(_GetIndexRecordSR(sr, &record));  // no entry yet
  // Record 8 comes first in the file but is passed over, its Local3D being 2.
  ASSERT_TRUE(_NextNodeSR(sr));                  // Local3D 11 is a node
  EXPECT_EQ(GetIdSR(sr), 3);
  EXPECT_EQ(_GetAttributePositionSR(sr), 300);
  EXPECT_EQ(_GetSpatialPositionSR(sr), node);
  EXPECT_EQ(_GetLeftFaceSR(sr), 4);
  EXPECT_EQ(_GetRightFaceSR(sr), 5);
  EXPECT_EQ(_GetLeftEdgeSR(sr), 6);
  EXPECT_EQ(_GetRightEdgeSR(sr), 7);
  EXPECT_EQ(_GetStartPointSR(sr), 8);
  EXPECT_EQ(_GetEndPointSR(sr), 9);
  ASSERT_TRUE(_GetIndexRecordSR(sr, &record));
  EXPECT_EQ(record.local3D, 11);
  EXPECT_EQ(record.leftEdge, 6);
  EXPECT_EQ(record.rightEdge, 7);
  EXPECT_EQ(record.startPoint, 8);
  EXPECT_EQ(record.endPoint, 9);
  EXPECT_EQ(record.leftFace, 4);
  EXPECT_EQ(record.rightFace, 5);
  EXPECT_EQ(record.reserved, int32_t(0xABABABAB));  // bytes 28 to 31 untouched
  EXPECT_EQ(Values(record.bound, 4), (std::vector<double>{2.5, 1, 3.5, 2}));

  // A failed search for an id the index lacks keeps the current record, still 3 with its links.
  EXPECT_FALSE(_FindPositionSR(sr, 5));
  EXPECT_EQ(GetIdSR(sr), 3);
  EXPECT_EQ(_GetLeftFaceSR(sr), 4);
  // From node 3 the only edge is record 8, so a second _NextEdgeSR finds nothing.
  ASSERT_TRUE(_NextEdgeSR(sr));
  EXPECT_EQ(GetIdSR(sr), 8);
  EXPECT_FALSE(_NextEdgeSR(sr));
  ASSERT_TRUE(_FindPositionSR(sr, 3));
  EXPECT_EQ(GetLocal3DSR(sr), 11);
  FreeSR(sr);
}

// Each rejected record must leave the file untouched, which the first good record's position
// proves: 48 in binary, 0 in text.
TEST_P(VectorSpatialExports, WriterFailuresAnswerMinusOne) {
  HSPATIALWRITER sw = CreateSW(Name().c_str());
  const int one[] = {1};
  const int negative[] = {-1};
  EXPECT_EQ(AddRecordSW(sw, 1, 1, nullptr, XY, 1), -1);
  EXPECT_EQ(AddRecordSW(sw, 1, 1, one, nullptr, 1), -1);
  EXPECT_EQ(AddRecordSW(sw, 1, 1, negative, XY, 1), -1);
  // The binary writer rejects local 10 and the text writer a vector count of -1, so each format
  // meets one failure of its own.
  EXPECT_EQ(AddRecord3DSW(sw, 1, Binary() ? 10 : 1, one, XY, Binary() ? 1 : -1, Z), -1);
  const int64_t first = AddRecordSW(sw, 1, 1, one, XY, 1);
  EXPECT_EQ(first, Binary() ? 48 : 0);
  const std::string before = ReadBytes(DataPath());
  // Neither call may change the data file's bytes.
  WriteBoundsSW(sw);
  WriteTicksSW(sw);
  EXPECT_EQ(ReadBytes(DataPath()), before);
  FreeSW(sw);
}

INSTANTIATE_TEST_SUITE_P(Formats, VectorSpatialExports, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Text"; });

// Every export given a null handle or pointer answers its failure value, nullptr, false, 0, or -1
// for the locals and the add calls, and leaves output arrays as they were, as bound[0] shows.
TEST(VectorSpatialExportFailures, NullHandlesAndPointersAnswerTheFailureValues) {
  FreeSR(nullptr);
  FreeSW(nullptr);
  ResetSR(nullptr);
  EXPECT_EQ(CreateSR(nullptr), nullptr);
  EXPECT_EQ(CreateExSR(nullptr, true), nullptr);
  EXPECT_EQ(CreateSW(nullptr), nullptr);
  EXPECT_EQ(CreateExSW(nullptr, false), nullptr);
  EXPECT_FALSE(NextSR(nullptr));
  EXPECT_EQ(GetIdSR(nullptr), 0);
  EXPECT_EQ(GetVertexCountSR(nullptr), 0);
  EXPECT_EQ(GetMetricSR(nullptr), nullptr);
  EXPECT_EQ(GetZSR(nullptr), nullptr);
  EXPECT_EQ(GetLocalSR(nullptr), -1);
  EXPECT_EQ(GetLocal3DSR(nullptr), -1);
  EXPECT_EQ(GetVectorSizeSR(nullptr), nullptr);
  EXPECT_EQ(GetVectorPosSR(nullptr), nullptr);
  EXPECT_EQ(GetVectorCountSR(nullptr), 0);
  EXPECT_EQ(GetPositionSR(nullptr), 0);
  EXPECT_FALSE(SetPositionSR(nullptr, 0));
  EXPECT_EQ(GetSizeSR(nullptr), 0);
  double bound[4] = {1, 2, 3, 4};
  GetBoundSR(nullptr, bound);
  EXPECT_EQ(bound[0], 1);
  EXPECT_FALSE(_FindPositionSR(nullptr, 1));
  EXPECT_EQ(_GetAttributePositionSR(nullptr), 0);
  EXPECT_EQ(_GetSpatialPositionSR(nullptr), 0);
  INDEXRECORD record;
  EXPECT_FALSE(_GetIndexRecordSR(nullptr, &record));
  EXPECT_FALSE(_NextNodeSR(nullptr));
  EXPECT_FALSE(_NextEdgeSR(nullptr));
  EXPECT_FALSE(_IsNetworkSR(nullptr));
  EXPECT_EQ(_GetLeftEdgeSR(nullptr), 0);
  EXPECT_EQ(_GetRightEdgeSR(nullptr), 0);
  EXPECT_EQ(_GetLeftFaceSR(nullptr), 0);
  EXPECT_EQ(_GetRightFaceSR(nullptr), 0);
  EXPECT_EQ(_GetStartPointSR(nullptr), 0);
  EXPECT_EQ(_GetEndPointSR(nullptr), 0);
  const int one[] = {1};
  EXPECT_EQ(AddRecordSW(nullptr, 1, 1, one, XY, 1), -1);
  EXPECT_EQ(AddRecord3DSW(nullptr, 1, 1, one, XY, 1, Z), -1);
  WriteBoundsSW(nullptr);
  WriteTicksSW(nullptr);
}

TEST(VectorSpatialExportFailures, UnreadableFilesGiveNoReader) {
  TTestFolder folder;
  EXPECT_EQ(CreateSR((folder / "missing").c_str()), nullptr);
  EXPECT_EQ(CreateExSR((folder / "missing.bspatial").c_str(), true), nullptr);
  WriteBytes(folder / "bad.bspatial", std::string(60, '\0'));  // a header whose size is wrong
  EXPECT_EQ(CreateSR((folder / "bad.bspatial").c_str()), nullptr);
  // A writer whose folder does not exist gets no handle.
  EXPECT_EQ(CreateSW((folder / "no/such/folder/roads").c_str()), nullptr);

  // A text dataset without its .spatial file gives no reader; once a file with the single line "1"
  // is there, the reader opens but finds no record.
  HSPATIALREADER sr = CreateSR((folder / "bad").c_str());
  EXPECT_EQ(sr, nullptr);
  WriteBytes(folder / "bad.spatial", "1\r\n");
  sr = CreateSR((folder / "bad").c_str());
  ASSERT_NE(sr, nullptr);
  EXPECT_FALSE(NextSR(sr));  // "unknown localization" inside
  INDEXRECORD* none = nullptr;
  // A null record or bound pointer on a live reader is answered false or ignored, without a fault.
  EXPECT_FALSE(_GetIndexRecordSR(sr, none));
  GetBoundSR(sr, nullptr);
  FreeSR(sr);
}

}  // namespace
