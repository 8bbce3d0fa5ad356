// The dataset writers where memory runs out, in a binary of its own (it
// replaces the global operator new): a record that cannot be stored whole is
// lost whole and ends the writer, which answers -1 from then on, as after a
// failed write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
