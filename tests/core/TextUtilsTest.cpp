/*
 * Checks the ASCII-only text helpers: case change and case-free compare touch only letters,
 * trimming drops ASCII blanks at both ends, OneLine swaps each CR or LF for a space, FindSubstr
 * answers a one-based match position or 0, and NextToken splits a writable buffer in place while
 * keeping its position per thread.
 */
#include "core/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(TextCase, ChangesAsciiLettersOnly) {
  EXPECT_EQ(ToLower("ABC"), "abc");
  EXPECT_EQ(ToUpper("abc-xyz_09 Q"), "ABC-XYZ_09 Q");
  // The bytes @, [, ` and { border the letter ranges, so they catch an off-by-one bound.
  EXPECT_EQ(ToLower("Mixed@[`{Case"), "mixed@[`{case");
  EXPECT_EQ(ToUpper("\xe4\xe0\xff"), "\xe4\xe0\xff");
  EXPECT_EQ(ToLower("\xc4\xc0"), "\xc4\xc0");
  EXPECT_EQ(ToUpper(""), "");
}

TEST(TrimSpaces, StripsAsciiBlanksAtBothEndsOnly) {
  EXPECT_EQ(TrimSpaces("\t\r\n a b \t\r\n"), "a b");
  // Vertical tab and form feed count as blanks, while the 0xA0 byte below does not.
  EXPECT_EQ(TrimSpaces("\v\fx\v\f"), "x");
  EXPECT_EQ(TrimSpaces("\xa0x\xa0"), "\xa0x\xa0");
  EXPECT_EQ(TrimSpaces(" \t\r\n "), "");
  EXPECT_EQ(TrimSpaces(""), "");
  EXPECT_EQ(TrimSpaces("plain"), "plain");
}

TEST(CompareTextNoCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareTextNoCase("abc", "ABC"), 0);
  EXPECT_LT(CompareTextNoCase("abc", "ABD"), 0);
  EXPECT_LT(CompareTextNoCase("ab", "AbC"), 0);
  EXPECT_NE(CompareTextNoCase("\xE4", "\xC4"), 0);
  // Bytes compare unsigned: 0xE4 sorts after every ASCII letter.
  EXPECT_GT(CompareTextNoCase("\xE4", "z"), 0);
}

TEST(OneLine, MakesLineEndsBlanksOnly) {
  // Each line-end byte becomes its own space, so CR LF gives two spaces and the length never
  // changes.
  EXPECT_EQ(OneLine("a\r\nb\rc\nd"), "a  b c d");
  EXPECT_EQ(OneLine("\t\v\fx"), "\t\v\fx");
  // An embedded NUL is kept, so the whole std::string is processed, not just the part up to the
  // first zero byte.
  EXPECT_EQ(OneLine(std::string("a\0\nb", 4)), std::string("a\0 b", 4));
  EXPECT_EQ(OneLine(""), "");
}

TEST(FindSubstr, AnswersOneBasedPositionOrZero) {
  struct {
    const char* text;
    const char* part;
    int32_t expected;
  } const cases[] = {
      {"abcabc", "ca", 3}, {"abc", "abc", 1}, {"abc", "", 0},     {"abc", "d", 0},
      {"abc", "C", 0},     {"", "a", 0},      {nullptr, "a", 0},  {"abc", nullptr, 0},
      {"ab", "abc", 0},    {"xxabc", "abc", 3},
  };
  // An empty part answers 0, not 1, and matching is case-sensitive.
  for (const auto& c : cases) {
    EXPECT_EQ(FindSubstr(c.text, c.part), c.expected)
        << (c.text ? c.text : "(null)") << " / " << (c.part ? c.part : "(null)");
  }
}

TEST(NextToken, WalksTheTextAndWritesTerminators) {
  char text[] = "a,,b";
  EXPECT_EQ(NextToken(text, ","), "a");
  EXPECT_EQ(NextToken(nullptr, ","), "b");
  EXPECT_EQ(NextToken(nullptr, ","), "");
  EXPECT_EQ(NextToken(nullptr, ","), "");
  EXPECT_EQ(std::memcmp(text, "a\0,b", 5), 0);
}

TEST(NextToken, SkipsLeadingDelimitersAndTakesAnyOfTheSet) {
  char text[] = "[[ TYPE [ 12 ] ";
  EXPECT_EQ(NextToken(text, "["), " TYPE ");
  char fields[] = "  x = 1;y";
  EXPECT_EQ(NextToken(fields, " =;"), "x");
  EXPECT_EQ(NextToken(nullptr, " =;"), "1");
  EXPECT_EQ(NextToken(nullptr, " =;"), "y");
  EXPECT_EQ(NextToken(nullptr, " =;"), "");
  char onlyDelimiters[] = "[[[";
  EXPECT_EQ(NextToken(onlyDelimiters, "["), "");
}

TEST(NextToken, EachThreadKeepsItsOwnPosition) {
  char mine[] = "a b c";
  EXPECT_EQ(NextToken(mine, " "), "a");
  std::string first, second, third;
  // This thread's calls with nullptr continue only its own text, so afterwards the main thread
  // still resumes at b.
  std::thread other([&] {
    char theirs[] = "x y";
    first = NextToken(theirs, " ");
    second = NextToken(nullptr, " ");
    third = NextToken(nullptr, " ");
  });
  other.join();
  EXPECT_EQ(first, "x");
  EXPECT_EQ(second, "y");
  EXPECT_EQ(third, "");
  EXPECT_EQ(NextToken(nullptr, " "), "b");
  EXPECT_EQ(NextToken(nullptr, " "), "c");
}

}  // namespace
