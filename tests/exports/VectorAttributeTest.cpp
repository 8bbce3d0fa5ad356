// The attribute reader and writer families as a client sees them: only the
// client header.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"

namespace {

std::string Text(bool (*getter)(HATTRIBUTEREADER, int, char*, unsigned), HATTRIBUTEREADER ar, int i) {
  char buffer[64];
  // "(failed)" stands in for a getter that answered false, so failures show up in the string
  // comparisons.
  return getter(ar, i, buffer, sizeof buffer) ? std::string(buffer) : "(failed)";
}

class VectorAttributeExports : public ::testing::TestWithParam<bool> {
 protected:
  bool Binary() const { return GetParam(); }
  // The file name is the only difference between the two parameters, so the expected types below
  // show that the name chooses the binary or the text format.
  std::string Name() const { return FFolder / (Binary() ? "roads.battribute" : "roads"); }

  // Each test instance gets its own folder, so the two formats never share a file.
  TTestFolder FFolder;
};

TEST_P(VectorAttributeExports, FortyTwoReadsBackAsIntDoubleAndText) {
  const unsigned char blob[] = {0x00, 0xAB, 0x7F};
  HATTRIBUTEWRITER aw = CreateAW(Name().c_str());
  ASSERT_NE(aw, nullptr);
  const int64_t first = AddRecordAW(aw, 7, 70, "ROAD");
  AddIntAttributeAW(aw, "LANES", 42);
  AddDoubleAttributeAW(aw, "WIDTH", 0.1);
  AddAttributeAW(aw, "NAME", "12");
  AddBlobAttributeAW(aw, "RAW", blob, sizeof blob);
  const int64_t second = AddRecordAW(aw, 8, 80, "RIVER");
  AddIntAttributeAW(aw, "DEPTH", -5);
  FreeAW(aw);
  // AddRecordAW answers the position of each record, which the reader accepts back through
  // SetPositionAR.
  EXPECT_GE(first, 0);
  EXPECT_GT(second, first);

  HATTRIBUTEREADER ar = CreateAR(Name().c_str());
  ASSERT_NE(ar, nullptr);
  ASSERT_TRUE(NextAR(ar));
  EXPECT_EQ(GetIdAR(ar), 7);
  EXPECT_EQ(GetUserIdAR(ar), 70);
  EXPECT_EQ(GetPositionAR(ar), first);
  ASSERT_EQ(GetAttributeCountAR(ar), 4);
  EXPECT_EQ(Text(GetAttributeIdAR, ar, 0), "LANES");
  EXPECT_EQ(GetIntAttributeAR(ar, 0), 42);
  // An int attribute also reads back as a double and as decimal text.
  EXPECT_EQ(GetDoubleAttributeAR(ar, 0), 42.0);
  EXPECT_EQ(Text(GetAttributeAR, ar, 0), "42");
  EXPECT_EQ(Text(GetAttributeAR, ar, 1), "0.1");
  EXPECT_EQ(GetDoubleAttributeAR(ar, 1), 0.1);
  EXPECT_EQ(Text(GetAttributeAR, ar, 2), "12");
  EXPECT_EQ(GetIntAttributeAR(ar, 2), 12);
  // The blob {0x00, 0xAB, 0x7F} reads back as text as lowercase hex, two digits a byte.
  EXPECT_EQ(Text(GetAttributeAR, ar, 3), "00ab7f");
  const std::vector<int> types = {GetAttributeDataTypeAR(ar, 0), GetAttributeDataTypeAR(ar, 1),
                                  GetAttributeDataTypeAR(ar, 2), GetAttributeDataTypeAR(ar, 3)};
  // The binary format keeps types 1, 2, 5 and 6 for int, double, text and blob. The text format
  // reports 5 for all four.
  EXPECT_EQ(types, Binary() ? (std::vector<int>{1, 2, 5, 6}) : (std::vector<int>{5, 5, 5, 5}));

  unsigned char bytes[4] = {9, 9, 9, 9};
  // A buffer of 2 is smaller than the 3 bytes needed, so the call answers the needed size and
  // copies nothing.
  EXPECT_EQ(GetBlobAttributeAR(ar, 3, bytes, 2), 3);  // too small: untouched
  EXPECT_EQ(bytes[0], 9);
  // A null buffer also just answers the size.
  EXPECT_EQ(GetBlobAttributeAR(ar, 3, nullptr, 100), 3);
  EXPECT_EQ(GetBlobAttributeAR(ar, 3, bytes, sizeof bytes), 3);
  EXPECT_EQ(std::memcmp(bytes, blob, sizeof blob), 0);
  // Only the 3 blob bytes are copied, so the fourth byte keeps its 9.
  EXPECT_EQ(bytes[3], 9);

  ASSERT_TRUE(NextAR(ar));
  EXPECT_EQ(GetIntAttributeAR(ar, 0), -5);
  EXPECT_FALSE(NextAR(ar));
  ASSERT_TRUE(SetPositionAR(ar, first));
  EXPECT_EQ(GetIdAR(ar), 7);
  ASSERT_TRUE(SetPositionAR(ar, second));
  EXPECT_EQ(GetIdAR(ar), 8);
  ResetAR(ar);
  ASSERT_TRUE(NextAR(ar));
  EXPECT_EQ(GetIdAR(ar), 7);
  // The size of the file reaches past the start of the last record.
  EXPECT_GT(GetSizeAR(ar), second);
  FreeAR(ar);
}

TEST_P(VectorAttributeExports, TextGettersCopyWithTheTruncatingCopy) {
  HATTRIBUTEWRITER aw = CreateAW(Name().c_str());
  AddRecordAW(aw, 1, 0, "ROAD");
  AddAttributeAW(aw, "NAME", "Main");
  FreeAW(aw);
  HATTRIBUTEREADER ar = CreateAR(Name().c_str());
  ASSERT_TRUE(NextAR(ar));

  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Like strncpy, a size equal to the text length copies the text with no terminator, so byte 5
  // keeps its 'x'.
  EXPECT_TRUE(GetClassCodeAR(ar, buffer, 4));  // fills the buffer, no terminator
  EXPECT_EQ(std::string(buffer, 5), "ROADx");
  EXPECT_TRUE(GetClassCodeAR(ar, buffer, 2));
  EXPECT_EQ(std::string(buffer, 5), "ROADx");
  EXPECT_TRUE(GetClassCodeAR(ar, buffer, sizeof buffer));
  // A larger buffer is padded with zero bytes up to its full size.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("ROAD\0\0\0\0", 8));
  EXPECT_FALSE(GetClassCodeAR(ar, nullptr, 0));
  EXPECT_FALSE(GetClassCodeAR(ar, nullptr, 8));
  std::memset(buffer, 'x', sizeof buffer);
  // A size of 0x80000000 is refused outright.
  EXPECT_FALSE(GetClassCodeAR(ar, buffer, 0x80000000u));  // no buffer is that large
  EXPECT_TRUE(GetAttributeIdAR(ar, 0, buffer, 3));
  // A size of 3 copies only "NAM" and leaves the fourth byte as it was.
  EXPECT_EQ(std::string(buffer, 4), "NAMx");
  EXPECT_TRUE(GetAttributeAR(ar, 0, buffer, 6));
  EXPECT_EQ(std::string(buffer, 6), std::string("Main\0\0", 6));
  EXPECT_FALSE(GetAttributeAR(ar, 1, buffer, sizeof buffer));  // outside the record
  EXPECT_FALSE(GetAttributeIdAR(ar, -2, buffer, sizeof buffer));
  // For an index past the last attribute, the binary reader answers -1 and the text reader answers
  // 5.
  EXPECT_EQ(GetAttributeDataTypeAR(ar, 5), Binary() ? -1 : 5);
  FreeAR(ar);
}

INSTANTIATE_TEST_SUITE_P(Formats, VectorAttributeExports, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Text"; });

TEST(VectorAttributeExportText, ValueTextsConvertLeniently) {
  TTestFolder folder;
  const std::string name = folder / "roads";
  HATTRIBUTEWRITER aw = CreateAW(name.c_str());
  AddRecordAW(aw, 1, 0, "ROAD");
  AddAttributeAW(aw, "A", "12abc");
  AddAttributeAW(aw, "B", "abc");
  AddAttributeAW(aw, "C", "2.5e3");
  FreeAW(aw);
  HATTRIBUTEREADER ar = CreateAR(name.c_str());
  ASSERT_TRUE(NextAR(ar));
  // Conversion keeps leading digits: "12abc" gives 12, "abc" gives 0, and "2.5e3" parses as 2500.
  EXPECT_EQ(GetIntAttributeAR(ar, 0), 12);
  EXPECT_EQ(GetIntAttributeAR(ar, 1), 0);
  EXPECT_EQ(GetDoubleAttributeAR(ar, 2), 2500.0);
  EXPECT_EQ(Text(GetAttributeAR, ar, -1), "ROAD");  // -1 is the class code of a text file
  FreeAR(ar);
}

TEST(VectorAttributeExportFailures, NullHandlesAndTextsAnswerTheFailureValues) {
  // Freeing or resetting a null handle must not crash; every getter then answers its failure
  // value.
  FreeAR(nullptr);
  FreeAW(nullptr);
  ResetAR(nullptr);
  EXPECT_EQ(CreateAR(nullptr), nullptr);
  EXPECT_EQ(CreateExAR(nullptr, false), nullptr);
  EXPECT_EQ(CreateAW(nullptr), nullptr);
  EXPECT_EQ(CreateExAW(nullptr, true), nullptr);
  EXPECT_FALSE(NextAR(nullptr));
  EXPECT_EQ(GetIdAR(nullptr), 0);
  EXPECT_EQ(GetUserIdAR(nullptr), 0);
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(GetClassCodeAR(nullptr, buffer, sizeof buffer));
  EXPECT_FALSE(GetAttributeIdAR(nullptr, 0, buffer, sizeof buffer));
  EXPECT_FALSE(GetAttributeAR(nullptr, 0, buffer, sizeof buffer));
  // The failing text getters leave the buffer untouched.
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetAttributeCountAR(nullptr), 0);
  EXPECT_EQ(GetPositionAR(nullptr), 0);
  EXPECT_FALSE(SetPositionAR(nullptr, 0));
  EXPECT_EQ(GetSizeAR(nullptr), 0);
  EXPECT_EQ(GetAttributeDataTypeAR(nullptr, 0), -1);
  EXPECT_EQ(GetDoubleAttributeAR(nullptr, 0), 0.0);
  EXPECT_EQ(GetIntAttributeAR(nullptr, 0), 0);
  EXPECT_EQ(GetBlobAttributeAR(nullptr, 0, buffer, sizeof buffer), 0);
  EXPECT_EQ(AddRecordAW(nullptr, 1, 1, "A"), -1);
  AddAttributeAW(nullptr, "A", "B");
  AddIntAttributeAW(nullptr, "A", 1);
  AddDoubleAttributeAW(nullptr, "A", 1);
  AddBlobAttributeAW(nullptr, "A", buffer, 1);

  TTestFolder folder;
  EXPECT_EQ(CreateAR((folder / "missing").c_str()), nullptr);
  HATTRIBUTEWRITER aw = CreateAW((folder / "roads.battribute").c_str());
  // A null class code is refused with -1.
  EXPECT_EQ(AddRecordAW(aw, 1, 1, nullptr), -1);
  AddIntAttributeAW(aw, "BEFORE", 1);  // no record open: refused, nothing written
  // The first accepted record answers position 16, even after the refused calls above.
  EXPECT_EQ(AddRecordAW(aw, 2, 1, "A"), 16);
  // A null name, a null text, a null blob, and a negative blob size are each refused, so the
  // record ends up with no attributes.
  AddAttributeAW(aw, nullptr, "B");
  AddAttributeAW(aw, "A", nullptr);
  AddBlobAttributeAW(aw, "A", nullptr, 5);
  AddBlobAttributeAW(aw, "A", buffer, -1);
  FreeAW(aw);
  HATTRIBUTEREADER ar = CreateAR((folder / "roads.battribute").c_str());
  ASSERT_TRUE(NextAR(ar));
  EXPECT_EQ(GetIdAR(ar), 2);
  EXPECT_EQ(GetAttributeCountAR(ar), 0);
  FreeAR(ar);
}

}  // namespace
