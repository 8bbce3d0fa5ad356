// The classification families as a client sees them: only the client header.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>

#include "tests/core/FileTestFolder.h"

namespace {

// The result widths are part of the interface: one-byte bool or whole int.
static_assert(std::is_same_v<decltype(RenameFeatureCS(nullptr, "", "")), int>);
static_assert(std::is_same_v<decltype(EraseFeatureCS(nullptr, "")), int>);
static_assert(std::is_same_v<decltype(AddFeatureCS(nullptr, "")), int>);
static_assert(std::is_same_v<decltype(RenameAttributeCS(nullptr, "", "")), int>);
static_assert(std::is_same_v<decltype(EraseAttributeCS(nullptr, "")), int>);
// Attribute add and the group family answer bool, while feature add, rename and erase answer int,
// so feature results are compared with 1.
static_assert(std::is_same_v<decltype(AddAttributeCS(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(RenameGroupCS(nullptr, "", "")), bool>);
static_assert(std::is_same_v<decltype(EraseGroupCS(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(AddGroupCS(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(RenameGraphCS(nullptr, "", "")), int>);
static_assert(std::is_same_v<decltype(EraseGraphCS(nullptr, "")), int>);
static_assert(std::is_same_v<decltype(AddGraphCS(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(LoadFileCS(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(LoadMemoryCS(nullptr, "", 0)), bool>);
static_assert(std::is_same_v<decltype(SaveFileCS(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(GetFeatureIdCS(nullptr, 0, nullptr, 0)), int>);
static_assert(std::is_same_v<decltype(CheckIntAT(nullptr, 0)), bool>);
static_assert(std::is_same_v<decltype(CheckDoubleAT(nullptr, 0.0)), bool>);
static_assert(std::is_same_v<decltype(CheckStringAT(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(AddAttributeFT(nullptr, "", false)), bool>);
static_assert(std::is_same_v<decltype(ReplaceAttributeFT(nullptr, 0, "", false)), bool>);
static_assert(std::is_same_v<decltype(IsAttributeMustBeFT(nullptr, "")), bool>);
static_assert(std::is_same_v<decltype(HasValuesAT(nullptr)), int>);
static_assert(std::is_same_v<decltype(HasLimitsAT(nullptr)), bool>);
static_assert(std::is_same_v<decltype(GetDefaultAT(nullptr, nullptr, 0)), int>);

// Each test gets a fresh classification from CreateCS and frees it afterwards, so nothing carries
// over between tests.
class ClassifyExports : public ::testing::Test {
 protected:
  void SetUp() override { cs = CreateCS(); }
  void TearDown() override { FreeCS(cs); }
  HCLASSIFY cs = nullptr;
};

TEST_F(ClassifyExports, GettersCopyWithTheTruncatingCopy) {
  // Feature ids are upper-cased on add and found without regard to case, so road is looked up as
  // Road and reads back as ROAD.
  ASSERT_EQ(AddFeatureCS(cs, "road"), 1);
  HFEATURE road = GetFeatureCS(cs, "Road");
  ASSERT_NE(road, nullptr);

  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Size 0 writes nothing yet answers 1; size 4 gives ROAD without a terminator, leaving the fifth
  // byte 'x'.
  EXPECT_EQ(GetIdFT(road, buffer, 0), 1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetIdFT(road, buffer, 4), 1);
  EXPECT_EQ(std::string(buffer, 5), "ROADx");
  EXPECT_EQ(GetIdFT(road, buffer, sizeof buffer), 1);
  // With room to spare, the rest of the buffer is zero-filled, not just one terminator.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("ROAD\0\0\0\0", 8));
  EXPECT_EQ(GetIdFT(road, nullptr, 0), 0);
  EXPECT_EQ(GetIdFT(road, nullptr, 8), 0);

  // An index equal to the count, or -1, still answers 1 but writes an all-zero buffer.
  for (int i : {GetFeatureCountCS(cs), -1}) {
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetFeatureIdCS(cs, i, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '\0'));
  }
  EXPECT_EQ(GetFeatureIdCS(cs, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "ROAD");
}

TEST_F(ClassifyExports, DictionaryFamily) {
  EXPECT_EQ(AddFeatureCS(cs, "road"), 1);
  // An id differing only in case is a duplicate: feature add answers 0 and group add answers
  // false.
  EXPECT_EQ(AddFeatureCS(cs, "ROAD"), 0);
  EXPECT_TRUE(AddGroupCS(cs, "g"));
  EXPECT_FALSE(AddGroupCS(cs, "G"));
  EXPECT_TRUE(AddAttributeCS(cs, "a"));
  EXPECT_TRUE(AddGraphCS(cs, "r"));

  HFEATURE road = GetFeatureCS(cs, "road");
  // SetIdFT changes only the id the feature reports; it stays filed under ROAD, so x finds nothing
  // and a rename by road still works.
  SetIdFT(road, "x");
  char buffer[16];
  GetIdFT(road, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "x");
  EXPECT_EQ(GetFeatureCS(cs, "x"), nullptr);
  EXPECT_EQ(RenameFeatureCS(cs, "road", "Street"), 1);
  EXPECT_EQ(GetFeatureCS(cs, "STREET"), road);
  // A rename to an id differing only in case answers 0.
  EXPECT_EQ(RenameAttributeCS(cs, "a", "A"), 0);
  EXPECT_TRUE(RenameGroupCS(cs, "g", "h"));
  EXPECT_EQ(RenameGraphCS(cs, "missing", "q"), 0);

  EXPECT_EQ(EraseAttributeCS(cs, "a"), 1);
  EXPECT_EQ(EraseAttributeCS(cs, "a"), 0);
  EXPECT_EQ(GetAttributeCountCS(cs), 0);
  EXPECT_TRUE(EraseGroupCS(cs, "H"));
  EXPECT_EQ(EraseGraphCS(cs, "r"), 1);
  EXPECT_EQ(EraseFeatureCS(cs, "street"), 1);
  EXPECT_EQ(GetGroupCountCS(cs) + GetGraphCountCS(cs) + GetFeatureCountCS(cs), 0);

  AddGroupCS(cs, "b");
  // Index 0 gives A although b was added first, so ids are not listed in insertion order.
  AddGroupCS(cs, "a");
  GetGroupIdCS(cs, 0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "A");
  ClearCS(cs);
  EXPECT_EQ(GetGroupCountCS(cs), 0);
  FreeCS(nullptr);
}

TEST_F(ClassifyExports, AttributeTypeChecks) {
  AddAttributeCS(cs, "n");
  HATTRIBUTE n = GetAttributeCS(cs, "n");
  SetDataTypeAT(n, 1);
  SetMinAT(n, "0");
  SetMaxAT(n, "10");
  AddValueAT(n, "20", "twenty");
  // An empty value is not added, so the count stays 1.
  AddValueAT(n, "", "ignored");
  EXPECT_EQ(GetValueCountAT(n), 1);
  EXPECT_EQ(HasValuesAT(n), 1);
  EXPECT_TRUE(HasLimitsAT(n));
  // While limits are set they decide: 20 is listed but lies outside 0 to 10, so the check fails
  // with the range reason.
  EXPECT_FALSE(CheckStringAT(n, "20"));
  char reason[64];
  GetReasonAT(n, reason, sizeof reason);
  EXPECT_STREQ(reason, "value not in range");
  EXPECT_TRUE(CheckIntAT(n, 5));
  GetReasonAT(n, reason, sizeof reason);
  EXPECT_STREQ(reason, "");
  ClearMinMaxAT(n);
  EXPECT_FALSE(HasLimitsAT(n));
  // Without limits the value list decides: 5.5 is not listed, while 20.4 is accepted with only 20
  // listed.
  EXPECT_FALSE(CheckDoubleAT(n, 5.5));
  GetReasonAT(n, reason, sizeof reason);
  EXPECT_STREQ(reason, "value not in allowed values list");
  EXPECT_TRUE(CheckDoubleAT(n, 20.4));
  // The text 020 finds the listed 20 at index 0, so the lookup does not need the exact text.
  EXPECT_EQ(FindValueIndexAT(n, "020"), 0);
  // Not finite: refused with its own reason, list or limits alike.
  AddValueAT(n, "0", "zero");
  for (const double value : {HUGE_VAL, -HUGE_VAL, double(NAN)}) {
    EXPECT_FALSE(CheckDoubleAT(n, value)) << value;
    GetReasonAT(n, reason, sizeof reason);
    EXPECT_STREQ(reason, "value not finite") << value;
  }
  // With limits set again, NaN still fails with the same reason while 0 passes.
  SetMinAT(n, "-1");
  SetMaxAT(n, "100");
  EXPECT_FALSE(CheckDoubleAT(n, double(NAN)));
  GetReasonAT(n, reason, sizeof reason);
  EXPECT_STREQ(reason, "value not finite");
  EXPECT_TRUE(CheckDoubleAT(n, 0.0));
  ClearMinMaxAT(n);
  // Removes the 0 added above at index 1, leaving only 20.
  EraseValueAT(n, 1);

  SetDefaultAT(n, "");
  char text[16];
  // An empty default reads back as 0 and answers 1; a set default keeps its text, leading zeros
  // included.
  EXPECT_EQ(GetDefaultAT(n, text, sizeof text), 1);
  EXPECT_STREQ(text, "0");
  SetDefaultAT(n, "007");
  GetDefaultAT(n, text, sizeof text);
  EXPECT_STREQ(text, "007");
  ClearDefaultAT(n);
  GetDefaultAT(n, text, sizeof text);
  EXPECT_STREQ(text, "");

  AddValueAT(n, "x", "1");
  AddValueAT(n, "X", "2");
  AddValueAT(n, "y", "3");
  EraseValueAT2(n, "x");
  // Two values remain, 20 and y, with y's annotation at index 1.
  EXPECT_EQ(GetValueCountAT(n), 2);
  GetValueAnnoAT(n, 1, text, sizeof text);
  EXPECT_STREQ(text, "3");
}

TEST_F(ClassifyExports, FeatureGroupAndGraphFamilies) {
  AddFeatureCS(cs, "f");
  HFEATURE f = GetFeatureCS(cs, "f");
  EXPECT_EQ(GetLocalFT(f), 5);
  SetLocalFT(f, 14);
  EXPECT_EQ(GetLocalFT(f), 14);
  EXPECT_TRUE(AddAttributeFT(f, "a", true));
  // Attribute ids on a feature clash without regard to case, so A is refused after a.
  EXPECT_FALSE(AddAttributeFT(f, "A", false));
  EXPECT_TRUE(AddAttributeFT(f, "c", false));
  // A replacement by an id the feature already has fails, and so does index 2, which is past the
  // feature's two entries.
  EXPECT_FALSE(ReplaceAttributeFT(f, 0, "c", false));
  EXPECT_TRUE(ReplaceAttributeFT(f, 0, "b", false));
  EXPECT_FALSE(ReplaceAttributeFT(f, 2, "d", false));
  // The flag comes from the replacement's false, not from the true that a was added with.
  EXPECT_FALSE(IsAttributeMustBeFT(f, "b"));
  EraseAttributeFT(f, "c");
  EXPECT_EQ(GetAttributeCountFT(f), 1);
  char text[16];
  GetAttributeIdFT(f, 0, text, sizeof text);
  EXPECT_STREQ(text, "B");

  AddGroupCS(cs, "g");
  HGROUP g = GetGroupCS(cs, "g");
  SetAnnoGT(g, "note");
  GetAnnoGT(g, text, sizeof text);
  EXPECT_STREQ(text, "note");

  AddGraphCS(cs, "r");
  HGRAPH r = GetGraphCS(cs, "R");
  SetPriorityRT(r, 7);
  // Min scale may exceed max scale; both read back as set.
  SetMinScaleRT(r, 5000.0);
  SetMaxScaleRT(r, 1000.0);
  SetStdSymbolRT(r, "12");
  EXPECT_EQ(GetPriorityRT(r), 7);
  EXPECT_EQ(GetMinScaleRT(r), 5000.0);
  EXPECT_EQ(GetMaxScaleRT(r), 1000.0);
  GetStdSymbolRT(r, text, sizeof text);
  EXPECT_STREQ(text, "12");
}

TEST_F(ClassifyExports, SaveLoadAndTheExceptionThatLeaves) {
  TTestFolder folder;
  const std::string name = folder / "a.cls";

  AddFeatureCS(cs, "road");
  // The feature names graph lines before that graph exists, and the save still succeeds.
  SetGraphIdFT(GetFeatureCS(cs, "road"), "lines");
  AddGraphCS(cs, "lines");
  SetMinScaleRT(GetGraphCS(cs, "lines"), 25000.0);
  EXPECT_TRUE(SaveFileCS(cs, name.c_str()));
  ClearCS(cs);
  EXPECT_TRUE(LoadFileCS(cs, name.c_str()));
  EXPECT_EQ(GetMinScaleRT(GetGraphCS(cs, "lines")), 25000.0);
  // A failed load leaves no features, so the content loaded earlier is gone too.
  EXPECT_FALSE(LoadFileCS(cs, (folder / "missing.cls").c_str()));
  EXPECT_EQ(GetFeatureCountCS(cs), 0);

  const char text[] = "[group.a]\nanno=1\n[GROUP.A]\nanno=2\n";
  // Two groups whose ids differ only in case make DataException escape LoadMemoryCS, and no group
  // from the text stays.
  EXPECT_THROW(LoadMemoryCS(cs, text, int(sizeof text - 1)), DataException);
  EXPECT_EQ(GetGroupCountCS(cs), 0);
  // Length 0 reads nothing and answers true; a null text with a nonzero length answers false.
  EXPECT_TRUE(LoadMemoryCS(cs, text, 0));
  EXPECT_FALSE(LoadMemoryCS(cs, nullptr, 4));
}

TEST_F(ClassifyExports, ScalesLoadBackAsTheyWereSet) {
  TTestFolder folder;
  const std::string name = folder / "a.cls";
  AddGraphCS(cs, "lines");
  SetMinScaleRT(GetGraphCS(cs, "lines"), 1234567.123456);
  SetMaxScaleRT(GetGraphCS(cs, "lines"), 60000000000.123456);
  ASSERT_TRUE(SaveFileCS(cs, name.c_str()));
  const std::string saved = ReadBytes(name);
  // The saved min scale keeps all six decimals, and its line ends with CR LF.
  EXPECT_NE(saved.find("minscale=1234567.123456\r\n"), std::string::npos);
  ClearCS(cs);
  ASSERT_TRUE(LoadFileCS(cs, name.c_str()));
  EXPECT_EQ(GetMinScaleRT(GetGraphCS(cs, "lines")), 1234567.123456);
  EXPECT_EQ(GetMaxScaleRT(GetGraphCS(cs, "lines")), 60000000000.123456);
  ASSERT_TRUE(SaveFileCS(cs, name.c_str()));
  // A load followed by a second save gives identical bytes, so the written precision survives the
  // round trip.
  EXPECT_EQ(ReadBytes(name), saved);
}

// A new attribute type has no name, and the reader would skip it: the save
// answers false and writes nothing until it has one.
TEST_F(ClassifyExports, SaveRefusesANamelessAttributeType) {
  TTestFolder folder;
  const std::string name = folder / "a.cls";
  ASSERT_TRUE(AddAttributeCS(cs, "A1"));
  // The refused save leaves no file at all.
  EXPECT_FALSE(SaveFileCS(cs, name.c_str()));
  EXPECT_FALSE(std::filesystem::exists(name));
  SetNameAT(GetAttributeCS(cs, "A1"), "Height");
  ASSERT_TRUE(SaveFileCS(cs, name.c_str()));
  ClearCS(cs);
  ASSERT_TRUE(LoadFileCS(cs, name.c_str()));
  EXPECT_EQ(GetAttributeCountCS(cs), 1);
}

}  // namespace
