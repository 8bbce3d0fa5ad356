// The dataset writers where memory runs out, in a binary of its own (it
// replaces the global operator new): a record that cannot be stored whole is
// lost whole and ends the writer, which answers -1 from then on, as after a
// failed write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"
#include "tests/gdi/FailingAllocation.h"

namespace {

int AttributeRecordsIn(const std::string& name, int& attributes) {
  HATTRIBUTEREADER ar = CreateExAR(name.c_str(), false);
  EXPECT_NE(ar, nullptr);
  int records = 0;
  for (; ar && NextAR(ar); ++records) attributes = GetAttributeCountAR(ar);
  FreeAR(ar);
  return records;
}

// The hex text of a blob that cannot be made loses the blob's record, which
// the next AddRecordAW reports; no record is kept without one of its
// attributes.
TEST(WriterMemory, ATextAttributeWithoutMemoryForItsTextLosesItsRecord) {
  const unsigned char blob[] = {0xDE, 0xAD, 0xBE, 0xEF};
  for (int64_t failing = 0;; ++failing) {
    SCOPED_TRACE(failing);
    TTestFolder folder;
    const std::string name = folder / "memory.attribute";
    HATTRIBUTEWRITER aw = CreateExAW(name.c_str(), false);
    ASSERT_NE(aw, nullptr);
    ASSERT_EQ(AddRecordAW(aw, 1, 10, "class"), 0);
    AddIntAttributeAW(aw, "INT", 7);
    AddAttributeAW(aw, "TEXT", "text");
    Refusing(failing, [&] { AddBlobAttributeAW(aw, "BLOB", blob, 4); });
    const bool refused = TFailingAllocation::Refused();
    const int64_t next = AddRecordAW(aw, 2, 20, "class");
    FreeAW(aw);
    int attributes = 0;
    const int records = AttributeRecordsIn(name, attributes);
    if (!refused) {
      EXPECT_GT(next, 0);
      EXPECT_EQ(records, 2);
      EXPECT_EQ(attributes, 0);
      break;
    }
    EXPECT_EQ(next, -1);
    EXPECT_EQ(records, 0);
    ASSERT_LT(failing, 100);
  }
}

int AddLine(HSPATIALWRITER sw, int id, int vectors) {
  const int counts[] = {2, 2, 2};
  const double xy[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  return int(AddRecordSW(sw, id, 2, counts, xy, vectors));
}

// Any failure of a binary spatial record, a failed array growth too, ends
// the writer: the records after it answer -1 and the file holds those before.
TEST(WriterMemory, ABinarySpatialRecordWithoutMemoryEndsTheWriter) {
  for (int64_t failing = 0;; ++failing) {
    SCOPED_TRACE(failing);
    TTestFolder folder;
    const std::string name = folder / "memory.bspatial";
    HSPATIALWRITER sw = CreateExSW(name.c_str(), true);
    ASSERT_NE(sw, nullptr);
    ASSERT_EQ(AddLine(sw, 1, 1), 48);
    const int second = Refusing(failing, [&] { return AddLine(sw, 2, 3); });
    const bool refused = TFailingAllocation::Refused();
    const int third = AddLine(sw, 3, 1);
    FreeSW(sw);
    HSPATIALREADER sr = CreateExSR(name.c_str(), true);
    ASSERT_NE(sr, nullptr);
    std::string ids;
    while (NextSR(sr)) ids += std::to_string(GetIdSR(sr));
    FreeSR(sr);
    if (!refused) {
      EXPECT_GT(second, 0);
      EXPECT_EQ(ids, "123");
      break;
    }
    EXPECT_EQ(second, -1);
    EXPECT_EQ(third, -1);
    EXPECT_EQ(ids, "1");
    ASSERT_LT(failing, 100);
  }
}

// The allocations made while writing one line record of that many vertices
// to a text dataset: several MiB of text, written out in pieces through a
// window that grows with the unfinished record.
int64_t AllocationsForOneLongRecord(const std::string& name, int vertices) {
  std::vector<double> xy(2 * size_t(vertices));
  for (size_t i = 0; i < xy.size(); ++i) xy[i] = 1234567.125 + 0.001 * double(i);
  const int counts[] = {vertices};
  HSPATIALWRITER sw = CreateExSW(name.c_str(), false);
  EXPECT_NE(sw, nullptr);
  TRefusedInCalls counting(-1);
  counting.Arm();
  const int64_t position = AddRecordSW(sw, 1, 2, counts, xy.data(), 1);
  counting.Disarm();
  FreeSW(sw);
  EXPECT_EQ(position, 0);
  return counting.Counted();
}

// A record eight times longer takes only a few more allocations, not eight
// times as many: the window holding the unfinished record grows at least
// twofold each time, so its bytes are copied a bounded number of times
// whatever the record's length (growing by a piece each time copies the
// record over and over).
TEST(WriterMemory, ALongTextRecordGrowsItsWindowGeometrically) {
  constexpr int kVertices = 150000;  // about 6 MB of text
  TTestFolder folder;
  const int64_t small = AllocationsForOneLongRecord(folder / "small.spatial", kVertices);
  const int64_t large = AllocationsForOneLongRecord(folder / "large.spatial", 8 * kVertices);
  EXPECT_LE(large, small + 4) << small << " allocations for n vertices, " << large << " for 8n";
}

}  // namespace
