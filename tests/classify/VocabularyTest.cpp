/*
 * Checks the translations between data-type texts and type codes, the subtype held in brackets,
 * the type given to literals, and the localization words and their codes. A round trip through
 * DataTypeText and back must recover both the code and the subtype.
 */
#include "classify/Vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Matching ignores case and surrounding spaces. A short piece such as "I", "do" or "SI" takes the
// type of the word it occurs in first, while "integer", "FLOAT" and "B" give -1.
TEST(Vocabulary, DataTypeFromTextFindsTheFirstOccurrence) {
  struct {
    const char* text;
    int32_t code;
  } cases[] = {
      {"varchar[40]", 4}, {"  Double  ", 2}, {"int [10]", 1}, {"integer", -1},    {"", -1},
      {"[int]", -1},      {"text", 5},       {"string", 5},   {"real", 2},        {"single", 2},
      {"word", 1},        {"dbase", 1},      {"blob", 6},     {"char", 3},        {"I", 1},
      {"IN", 1},          {"INTDOUBLE", 1},  {"D", 2},        {"do", 2},          {"C", 3},
      {"V", 4},           {"S", 5},          {"ST", 5},       {"W", 1},           {"DB", 1},
      {"SI", 2},          {"RE", 2},         {"TE", 5},       {"B", -1},          {"T", -1},
      {"E", -1},          {"A", -1},         {"FLOAT", -1},   {"LONG", -1},       {"[[[", -1},
      {"[[int[3]", 1},    {"   ", -1},       {nullptr, -1},
      // Found first inside DOUBLE, at position 7, which names no type.
      {"BL", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(DataTypeFromText(c.text), c.code) << (c.text ? c.text : "null");
}

// The subtype is the raw text between the first "[" and the following "]", keeping inner spaces
// and a second "[". Without such a pair, or with nothing inside, it is "".
TEST(Vocabulary, DataSubTypeIsTheTextBetweenTheFirstBrackets) {
  EXPECT_EQ(DataSubTypeFromText("varchar[40]"), "40");
  EXPECT_EQ(DataSubTypeFromText("varchar[ 40 ]"), " 40 ");
  EXPECT_EQ(DataSubTypeFromText("a[[b]"), "[b");
  EXPECT_EQ(DataSubTypeFromText("varchar]40["), "");
  EXPECT_EQ(DataSubTypeFromText("varchar"), "");
  EXPECT_EQ(DataSubTypeFromText("x[]"), "");
  EXPECT_EQ(DataSubTypeFromText(nullptr), "");
}

TEST(Vocabulary, DataTypeTextAndTheRoundTrip) {
  // The subtype is trimmed before it is bracketed and dropped when blank. Code 5 and the tested
  // codes 0, -1 and 7 all give "string".
  EXPECT_EQ(DataTypeText(4, "40"), "varchar[40]");
  EXPECT_EQ(DataTypeText(4, " 40 "), "varchar[40]");
  EXPECT_EQ(DataTypeText(5, ""), "string");
  EXPECT_EQ(DataTypeText(0, ""), "string");
  EXPECT_EQ(DataTypeText(-1, ""), "string");
  EXPECT_EQ(DataTypeText(7, nullptr), "string");
  EXPECT_EQ(DataTypeText(6, "  "), "blob");
  EXPECT_EQ(DataTypeText(1, ""), "int");
  EXPECT_EQ(DataTypeText(2, "8"), "double[8]");
  EXPECT_EQ(DataTypeText(3, ""), "char");
  for (int32_t code = 1; code <= 6; ++code) {
    const std::string text = DataTypeText(code, "12");
    EXPECT_EQ(DataTypeFromText(text.c_str()), code) << text;
    EXPECT_EQ(DataSubTypeFromText(text.c_str()), "12");
  }
}

// Every listed non-empty text, digits and signs included, gets 5. Only empty or null text gets 1.
TEST(Vocabulary, LiteralTypeKeepsEveryNonEmptyText) {
  EXPECT_EQ(LiteralType(""), 1);
  EXPECT_EQ(LiteralType(nullptr), 1);
  for (const char* text : {"12", "2.5", "abc", "007", "-3"}) EXPECT_EQ(LiteralType(text), 5) << text;
}

}  // namespace

namespace {

// Only the first three characters count, case aside: "PNTX" gives 1, while " PNT" and "PN" give 0.
TEST(Vocabulary, LocalizationWordsBothWays) {
  struct {
    const char* text;
    int32_t code;
  } words[] = {{"PNT", 1}, {"pnt", 1}, {"PNTX", 1}, {"LIN", 2}, {"rgn", 3}, {"TXT", 4},
               {" PNT", 0}, {"PN", 0}, {"MIX", 0}, {"", 0},     {nullptr, 0}};
  for (const auto& w : words) EXPECT_EQ(LocalFromText(w.text), w.code) << (w.text ? w.text : "null");
  struct {
    int32_t code;
    const char* word;
  } codes[] = {{1, "PNT"}, {2, "LIN"}, {3, "RGN"}, {4, "TXT"},  {11, "PNT"}, {12, "LIN"}, {13, "RGN"},
               {14, "TXT"}, {5, "PNT"}, {15, "PNT"}, {0, "PNT"}, {-2, "PNT"}, {10, "PNT"}};
  // Codes 11 to 14 give the same words as 1 to 4, and every other listed code gives "PNT".
  for (const auto& c : codes) EXPECT_STREQ(LocalText(c.code), c.word) << c.code;
}

}  // namespace
