/*
 * Checks how TValue types a text into the form its type code selects, both at construction and
 * through Set. It also checks how a value converts between int, double and text, and how its <
 * operator orders values.
 */
#include "classify/Value.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Value, SetTypesTheTextAndKeepsOnlyThatField) {
  // Type 1 reads the leading integer of "12abc", and null text gives 0.
  EXPECT_EQ(TValue(1, "12abc").AsInt(), 12);
  EXPECT_EQ(TValue(1, nullptr).AsInt(), 0);
  // Type 2 writes its double back in shortest form. Reading stops at the comma of "2,5", and "inf"
  // and "nan" give 0.0.
  EXPECT_EQ(TValue(2, "2.50").AsString(), "2.5");
  EXPECT_EQ(TValue(2, "2,5").AsDouble(), 2.0);
  EXPECT_EQ(TValue(2, "inf").AsDouble(), 0.0);
  EXPECT_EQ(TValue(2, "nan").AsDouble(), 0.0);
  // Each listed code other than 1 and 2 becomes type 5 and keeps the text.
  for (int32_t code : {3, 4, 6, -1, 0, 99}) {
    const TValue value(code, "x");
    EXPECT_EQ(value.GetType(), 5) << code;
    EXPECT_EQ(value.AsString(), "x");
  }
  EXPECT_EQ(TValue(5, nullptr).AsString(), "");

  TValue value(5, "abc");
  value.Set(1, "4");
  EXPECT_EQ(value.GetType(), 1);
  EXPECT_EQ(value.AsInt(), 4);
  EXPECT_EQ(value.AsString(), "4");
  // The text field was emptied: as a right operand of a text comparison it is "".
  EXPECT_FALSE(TValue(5, "") < value);
}

TEST(Value, ConvertsBetweenItsForms) {
  EXPECT_EQ(TValue(1, "-7").AsString(), "-7");
  EXPECT_EQ(TValue(1, "-7").AsDouble(), -7.0);
  // A double becomes an int by truncation toward zero. Beyond the int32 range it saturates at
  // INT32_MAX or INT32_MIN.
  EXPECT_EQ(TValue(2, "-2.9").AsInt(), -2);
  EXPECT_EQ(TValue(2, "1e20").AsString(), "1e+20");
  EXPECT_EQ(TValue(2, "1e20").AsInt(), INT32_MAX);
  EXPECT_EQ(TValue(2, "-1e20").AsInt(), INT32_MIN);
  EXPECT_EQ(TValue(2, "0.1").AsString(), "0.1");
  EXPECT_EQ(TValue(2, "5.0").AsString(), "5");
  EXPECT_EQ(TValue(5, "3.5").AsDouble(), 3.5);
  EXPECT_EQ(TValue(5, "3.5").AsInt(), 3);
  EXPECT_EQ(TValue().GetType(), 5);
  EXPECT_EQ(TValue().AsString(), "");
}

TEST(Value, TheLeftOperandsTypeDecidesTheOrder) {
  // Text compares without regard to case: "abc" is below "ABD", while "abc" and "ABC" are equal
  // both ways.
  EXPECT_TRUE(TValue(5, "abc") < TValue(5, "ABD"));
  EXPECT_FALSE(TValue(5, "abc") < TValue(5, "ABC"));
  EXPECT_FALSE(TValue(5, "ABC") < TValue(5, "abc"));
  // int 5 < text "10" as numbers; the text side compares against "" instead.
  EXPECT_TRUE(TValue(1, "5") < TValue(5, "10"));
  EXPECT_FALSE(TValue(5, "10") < TValue(1, "5"));
  // Equivalent numbers in other notations.
  EXPECT_FALSE(TValue(1, "007") < TValue(1, "7"));
  EXPECT_FALSE(TValue(1, "7") < TValue(1, "007"));
  EXPECT_FALSE(TValue(2, "1.0") < TValue(2, "1"));
  EXPECT_FALSE(TValue(2, "1") < TValue(2, "1.0"));
  EXPECT_TRUE(TValue(2, "-0.5") < TValue(2, "0"));
  EXPECT_TRUE(TValue(1, "-3") < TValue(1, "2"));
}

}  // namespace
