/*
 * Checks TAttribute: its starting state, the list of value and annotation pairs with the look-up
 * index over it, the two limit texts, the default text, and CheckString, CheckInt and CheckDouble
 * together with the reason each check leaves behind. Every check either clears the reason or sets
 * one fixed reason text. The type set by SetDataType decides whether limits and listed values
 * compare as numbers or as texts. Values lists each pair as "value|annotation", so AddValue("w",
 * "two") shows as "w|two".
 */
#include "classify/Attribute.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "tests/classify/ElementLists.h"

namespace {

// A fresh attribute has data type 5, no limits, no values and empty texts. GetValue on the empty
// list answers "" instead of failing, and SetName(nullptr) stores an empty name.
TEST(Attribute, StartsAsAnEmptyTextType) {
  TAttribute attribute("height");
  EXPECT_EQ(attribute.GetId(), "height");
  EXPECT_EQ(attribute.GetDataType(), 5);
  EXPECT_FALSE(attribute.HasLimits());
  EXPECT_FALSE(attribute.HasValues());
  EXPECT_EQ(attribute.GetValueCount(), 0);
  EXPECT_EQ(attribute.GetDefault(), "");
  EXPECT_EQ(attribute.GetReason(), "");
  EXPECT_EQ(attribute.GetValue(0), "");
  attribute.SetName(nullptr);
  EXPECT_EQ(attribute.GetName(), "");
  attribute.SetId("lower");
  EXPECT_EQ(attribute.GetId(), "lower");
}

// AddValue skips an empty or null value but takes a null annotation as empty, and it keeps
// duplicates in the order they were added. Indexes -1 and 3 lie outside the three entries, so each
// getter answers "" and each setter and EraseValue leaves the list unchanged. SetValue(1, "") is
// still taken, so a value can be emptied after it was added.
TEST(Attribute, ValueListKeepsPairsAndIgnoresBadPositions) {
  TAttribute attribute("a");
  attribute.AddValue("", "note");
  attribute.AddValue(nullptr, "note");
  EXPECT_FALSE(attribute.HasValues());
  attribute.AddValue("v", nullptr);
  attribute.AddValue("w", "two");
  attribute.AddValue("v", "again");
  EXPECT_EQ(Values(attribute), (std::vector<std::string>{"v|", "w|two", "v|again"}));
  for (int32_t bad : {-1, 3}) {
    EXPECT_EQ(attribute.GetValue(bad), "");
    EXPECT_EQ(attribute.GetValueAnno(bad), "");
    attribute.SetValue(bad, "x");
    attribute.SetValueAnno(bad, "x");
    attribute.EraseValue(bad);
  }
  EXPECT_EQ(attribute.GetValueCount(), 3);
  attribute.SetValue(1, "");
  attribute.SetValueAnno(0, "first");
  attribute.EraseValue(2);
  EXPECT_EQ(Values(attribute), (std::vector<std::string>{"v|first", "|two"}));
  attribute.ClearValues();
  EXPECT_FALSE(attribute.HasValues());
}

// EraseValue2 removes every entry equal to the text ignoring case, so "A" takes "A", "a" and "a"
// and leaves "B|4". Under type 1 the erase still compares texts: "1" leaves "01", "X" removes "x",
// and null erases nothing.
TEST(Attribute, EraseValue2RemovesEveryEntryEqualIgnoringCase) {
  TAttribute attribute("a");
  attribute.AddValue("A", "1");
  attribute.AddValue("a", "2");
  attribute.AddValue("a", "3");
  attribute.AddValue("B", "4");
  attribute.EraseValue2("A");
  EXPECT_EQ(Values(attribute), (std::vector<std::string>{"B|4"}));

  TAttribute numbers("n");
  numbers.SetDataType(1);
  numbers.AddValue("1", "one");
  numbers.AddValue("01", "zero one");
  numbers.AddValue("x", "ex");
  numbers.EraseValue2("1");
  numbers.EraseValue2(nullptr);
  EXPECT_EQ(Values(numbers), (std::vector<std::string>{"01|zero one", "x|ex"}));
  numbers.EraseValue2("X");
  EXPECT_EQ(Values(numbers), (std::vector<std::string>{"01|zero one"}));
  // The index was marked stale by the erase: "1" now finds "01".
  EXPECT_EQ(numbers.FindValueIndex("1"), 0);
}

// HasLimits holds while either limit text is non-empty. After SetMin("5") an empty max keeps it
// true, and only clearing the min as well turns it off.
TEST(Attribute, LimitFlagFollowsBothLimitTexts) {
  TAttribute attribute("a");
  attribute.SetMin("5");
  EXPECT_TRUE(attribute.HasLimits());
  EXPECT_EQ(attribute.GetMin(), "5");
  EXPECT_EQ(attribute.GetMax(), "");
  attribute.SetMax("");
  EXPECT_TRUE(attribute.HasLimits());
  attribute.SetMin(nullptr);
  EXPECT_FALSE(attribute.HasLimits());
  attribute.SetMin("1");
  attribute.SetMax("9");
  attribute.ClearMinMax();
  EXPECT_FALSE(attribute.HasLimits());
  EXPECT_EQ(attribute.GetMin(), "");
  EXPECT_EQ(attribute.GetMax(), "");
}

// Under type 1 SetDefault stores the text exactly as given, neither parsed nor trimmed, for
// example " 1 " or "abc". Only an empty or null text becomes "0", while ClearDefault leaves "".
TEST(Attribute, DefaultStaysAsWrittenAndEmptyBecomesZero) {
  TAttribute attribute("a");
  attribute.SetDataType(1);
  for (const char* text : {"007", "2.50", "-3", "abc", " 1 "}) {
    attribute.SetDefault(text);
    EXPECT_EQ(attribute.GetDefault(), text);
  }
  attribute.SetDefault("");
  EXPECT_EQ(attribute.GetDefault(), "0");
  attribute.SetDefault(nullptr);
  EXPECT_EQ(attribute.GetDefault(), "0");
  attribute.ClearDefault();
  EXPECT_EQ(attribute.GetDefault(), "");
}

// One check case; an empty min or max means no limit on that side.
struct TCheckCase {
  int32_t type;
  const char* min;
  const char* max;
  std::initializer_list<const char*> values;
  const char* text;
  const char* reason;  // "" when the check passes
};

// The table traces the order of a check. When a limit is set, only the range decides: with limits
// 0 to 10 the listed "20" fails. Without limits the list decides, and with neither everything
// passes. Type 1 converts texts leniently, so "1.9" and "2abc" match "1" and "2", and "abc"
// matches only a listed "0".
TEST(Attribute, ChecksGiveTheirExactReasons) {
  const char* range = "value not in range";
  const char* list = "value not in allowed values list";
  const TCheckCase cases[] = {
      // No limits, no values: everything passes.
      {5, "", "", {}, "", ""},
      {1, "", "", {}, "anything", ""},
      // Text values: case is ignored, a prefix is not enough.
      {5, "", "", {"Road", "Rail"}, "ROAD", ""},
      {5, "", "", {"Road", "Rail"}, "Ro", list},
      // Int values: numbers in any notation, lenient conversion.
      {1, "", "", {"1", "2"}, "01", ""},
      {1, "", "", {"1", "2"}, "1.9", ""},
      {1, "", "", {"1", "2"}, "2abc", ""},
      {1, "", "", {"1", "2"}, "3", list},
      {1, "", "", {"1", "2"}, "abc", list},
      {1, "", "", {"0"}, "abc", ""},
      // Double values and range.
      {2, "", "", {"2.50"}, "2.5", ""},
      {2, "0", "1", {}, "0", ""},
      {2, "0", "1", {}, "1", ""},
      {2, "0", "1", {}, "0.5", ""},
      {2, "0", "1", {}, "1.5", range},
      {2, "0", "1", {}, "-0.1", range},
      {2, "0", "1", {}, "abc", ""},
      // With limits the values are not consulted.
      {1, "0", "10", {"20", "30"}, "20", range},
      {1, "0", "10", {"20", "30"}, "5", ""},
      // Text limits compare as texts: "10" sorts below "5".
      {5, "0", "10", {}, "5", range},
      {5, "b", "d", {}, "C", ""},
      {5, "b", "d", {}, "e", range},
      // One limit only: the other side is open.
      {1, "", "10", {}, "-1000", ""},
      {1, "", "10", {}, "11", range},
      {1, "5", "", {}, "6", ""},
      {1, "5", "", {}, "2147483647", ""},
      {1, "5", "", {}, "4", range},
  };
  // Each case builds a fresh attribute, so no reason and no index carries over from the case
  // before.
  for (const TCheckCase& c : cases) {
    TAttribute attribute("a");
    attribute.SetDataType(c.type);
    attribute.SetMin(c.min);
    attribute.SetMax(c.max);
    for (const char* value : c.values) attribute.AddValue(value, "");
    const bool passed = attribute.CheckString(c.text);
    // The return value and the reason must agree: a case passes exactly when its expected reason
    // is empty.
    EXPECT_EQ(passed, *c.reason == '\0') << c.type << " " << c.text;
    EXPECT_EQ(attribute.GetReason(), c.reason) << c.type << " " << c.text;
  }
}

TEST(Attribute, APassingCheckClearsTheReason) {
  TAttribute attribute("a");
  attribute.AddValue("x", "");
  EXPECT_FALSE(attribute.CheckString("y"));
  EXPECT_EQ(attribute.GetReason(), "value not in allowed values list");
  EXPECT_TRUE(attribute.CheckString("X"));
  EXPECT_EQ(attribute.GetReason(), "");
}

// Number checks compare the number's text with the list. Under the default type the listed "2.50"
// therefore rejects 2.5, while 0.1 and 1e20 match "0.1" and "1e+20". Under type 1 the listed "5"
// also accepts 5.5 through lenient conversion, and -3 passes only once "-3" is listed.
TEST(Attribute, NumberChecksTestTheNumbersText) {
  TAttribute integer("i");
  integer.SetDataType(1);
  integer.AddValue("5", "");
  EXPECT_TRUE(integer.CheckInt(5));
  EXPECT_TRUE(integer.CheckDouble(5.5));
  EXPECT_FALSE(integer.CheckInt(-3));
  integer.AddValue("-3", "");
  EXPECT_TRUE(integer.CheckInt(-3));

  TAttribute text("t");
  text.AddValue("2.50", "");
  text.AddValue("0.1", "");
  EXPECT_FALSE(text.CheckDouble(2.5));
  EXPECT_TRUE(text.CheckDouble(0.1));
  text.AddValue("1e+20", "");
  EXPECT_TRUE(text.CheckDouble(1e20));

  TAttribute real("d");
  real.SetDataType(2);
  real.SetMin("-1");
  real.SetMax("10");
  EXPECT_TRUE(real.CheckDouble(2.7));
  // An infinity would be written "+INF", which is no number and reads as 0;
  // it fails on its own whatever the range.
  EXPECT_FALSE(real.CheckDouble(1.0 / 0.0));
  real.SetMin("1");
  EXPECT_FALSE(real.CheckDouble(1.0 / 0.0));
}

// A value that is not finite fails with its own reason; neither the limits
// nor the allowed values are asked, so a range that holds 0 (which "+INF" and
// "+NAN" would read as) or a list that holds 0 lets none of them pass.
TEST(Attribute, ADoubleThatIsNotFiniteFailsWhateverTheDomain) {
  // Both infinities and both signs of NaN are tried against five domains: a range, a number list
  // holding 0, no domain at all, a text list holding "+INF", "+NAN" and "0", and type 1.
  const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  TAttribute limited("limited");
  limited.SetDataType(2);
  limited.SetMin("-1");
  limited.SetMax("100");
  TAttribute listed("listed");
  listed.SetDataType(2);
  listed.AddValue("1", "");
  listed.AddValue("2", "");
  listed.AddValue("0", "");
  TAttribute open("open");
  open.SetDataType(2);
  TAttribute text("text");
  text.AddValue("+INF", "");
  text.AddValue("+NAN", "");
  text.AddValue("0", "");
  TAttribute integer("integer");
  integer.SetDataType(1);
  // Each domain admits 0.0, as the passing check below shows, so every failure here comes from the
  // value not being finite rather than from the domain.
  for (TAttribute* attribute : {&limited, &listed, &open, &text, &integer}) {
    for (const double value : values) {
      EXPECT_FALSE(attribute->CheckDouble(value)) << attribute->GetId() << ' ' << value;
      EXPECT_EQ(attribute->GetReason(), "value not finite") << attribute->GetId() << ' ' << value;
    }
    // The reason goes with the next check that passes.
    EXPECT_TRUE(attribute->CheckDouble(0.0)) << attribute->GetId();
    EXPECT_EQ(attribute->GetReason(), "") << attribute->GetId();
  }
  // The largest finite doubles are numbers like any other.
  EXPECT_FALSE(limited.CheckDouble(std::numeric_limits<double>::max()));
  EXPECT_EQ(limited.GetReason(), "value not in range");
  // With no domain, the most negative finite double passes.
  EXPECT_TRUE(open.CheckDouble(-std::numeric_limits<double>::max()));
}

// SetDataType re-reads a limit already set. Max "100" rejects "20" as text, but under type 1 it
// accepts "20" and rejects "200". The index is rebuilt too: "01" is found at 1 as text, but at 0
// under type 1, because "1" then equals it and comes first; "1abc" also reads as 1.
TEST(Attribute, SetDataTypeRetypesLimitsAndIndex) {
  TAttribute attribute("a");
  attribute.SetMax("100");
  EXPECT_FALSE(attribute.CheckString("20"));  // "100" < "20" as texts
  attribute.SetDataType(1);
  EXPECT_TRUE(attribute.CheckString("20"));
  EXPECT_FALSE(attribute.CheckString("200"));

  TAttribute listed("b");
  listed.AddValue("1", "");
  listed.AddValue("01", "");
  EXPECT_EQ(listed.FindValueIndex("01"), 1);
  listed.SetDataType(1);
  EXPECT_EQ(listed.FindValueIndex("01"), 0);
  EXPECT_EQ(listed.FindValueIndex("1abc"), 0);
}

// FindValueIndex answers the first position equal ignoring case, or -1 for no match or null. It
// ignores the limits and leaves the reason as it was.
TEST(Attribute, FindValueIndexIgnoresCaseAndLimits) {
  TAttribute attribute("a");
  attribute.AddValue("a", "");
  attribute.AddValue("B", "");
  attribute.AddValue("A", "");
  EXPECT_EQ(attribute.FindValueIndex("A"), 0);
  EXPECT_EQ(attribute.FindValueIndex("b"), 1);
  EXPECT_EQ(attribute.FindValueIndex("c"), -1);
  EXPECT_EQ(attribute.FindValueIndex(nullptr), -1);
  attribute.SetMin("x");
  EXPECT_EQ(attribute.FindValueIndex("b"), 1);
  EXPECT_EQ(attribute.GetReason(), "");
  // Every change of the list is seen by the next look-up.
  attribute.EraseValue(0);
  // Erasing "a" at 0 leaves B, A, so "a" now finds position 1.
  EXPECT_EQ(attribute.FindValueIndex("a"), 1);
  attribute.SetValue(1, "c");
  EXPECT_EQ(attribute.FindValueIndex("C"), 1);
  attribute.ClearValues();
  EXPECT_EQ(attribute.FindValueIndex("c"), -1);
  // Empty values are skipped on adding, so the list stays empty and "" finds nothing.
  attribute.AddValue("", "");
  attribute.AddValue("", "");
  EXPECT_EQ(attribute.FindValueIndex(""), -1);
}

}  // namespace
