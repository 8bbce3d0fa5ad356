/*
 * Checks TTokenizer, which walks one comma-separated line field by field: the constructor or
 * SetText starts a text, Next moves to the next field and answers false at the end, and Get or
 * GetString read the current field. The tokenizer reads from its own storage, so the caller's
 * buffer stays unchanged. QuotedField builds a quoted field that the tokenizer reads back as the
 * original text.
 */
#include "core/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every field Next gives until it answers false.
std::vector<std::string> Fields(TTokenizer& tokenizer) {
  std::vector<std::string> fields;
  while (tokenizer.Next()) fields.push_back(tokenizer.Get());
  return fields;
}

TEST(Tokenizer, SplitsLinesIntoFields) {
  using F = std::vector<std::string>;
  // Leading spaces are skipped, a backslash inside quotes takes the next byte literally, text
  // between a closing quote and the next comma is dropped, and the first unescaped CR or LF ends
  // the line.
  struct {
    const char* text;
    F fields;
  } const cases[] = {
      {"12,7,\"A01\",", F{"12", "7", "A01"}},  // a final comma yields no further field
      {"a,,b", F{"a", "", "b"}},
      {"a , b", F{"a ", "b"}},
      {"\ta,b", F{"\ta", "b"}},  // only spaces are skipped
      {"\"a,b\",c", F{"a,b", "c"}},
      {"\"a\\\"b\"", F{"a\"b"}},
      {"\"a\\\\\"", F{"a\\"}},
      {"\"a\\,\\n\",x", F{"a,n", "x"}},
      {"\"ab\"xy,c", F{"ab", "c"}},
      {"\"ab\"  ", F{"ab"}},
      {"ab\"c,d", F{"ab\"c", "d"}},  // quotes and backslashes are plain inside a plain field
      {"a\\b,c", F{"a\\b", "c"}},
      {"x,y\r\n", F{"x", "y"}},
      {"x\ny,z", F{"x"}},  // nothing after a line end is read
      {"x,\ry", F{"x"}},
      {"\"a\\\nb\",c", F{"a\nb", "c"}},  // an escaped line end belongs to the field
      {"\"\",x", F{"", "x"}},
      {"   ", F{}},
      {"", F{}},
      {nullptr, F{}},
  };
  // The same tokenizer reused through SetText must match a fresh one, so nothing from the previous
  // case may leak into the next.
  TTokenizer tokenizer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    tokenizer.SetText(c.text);
    EXPECT_EQ(Fields(tokenizer), c.fields);
    TTokenizer fresh(c.text);
    EXPECT_EQ(Fields(fresh), c.fields);
  }
}

TEST(QuotedField, EscapesQuoteAndBackslashAndReadsBack) {
  EXPECT_EQ(QuotedField(""), "\"\"");
  EXPECT_EQ(QuotedField("a\"b\\c,d"), "\"a\\\"b\\\\c,d\"");
  for (const char* text : {"", "plain", "a\"b\\c,d", " lead,\"\" \\"}) {
    // The temporary string dies at the end of this statement, so Next below can only read the
    // tokenizer's own copy.
    TTokenizer tokenizer((QuotedField(text) + ",next").c_str());
    ASSERT_TRUE(tokenizer.Next()) << text;
    EXPECT_EQ(tokenizer.GetString(), text);
    ASSERT_TRUE(tokenizer.Next()) << text;
    EXPECT_EQ(tokenizer.GetString(), "next");
  }
}

TEST(Tokenizer, UnterminatedQuotedFieldAnswersFalseWithEmptyField) {
  for (const char* text : {"x,\"abc", "x,\"ab\\", "x,\"ab\r\n\"", "\"ab\\\\"}) {
    SCOPED_TRACE(text);
    TTokenizer tokenizer(text);
    if (text[0] == 'x') {
      ASSERT_TRUE(tokenizer.Next());
      EXPECT_STREQ(tokenizer.Get(), "x");
    }
    // An unclosed quote answers false, leaves an empty current field and keeps the tokenizer
    // exhausted.
    EXPECT_FALSE(tokenizer.Next());
    EXPECT_STREQ(tokenizer.Get(), "");
    EXPECT_EQ(tokenizer.GetString(), "");
    EXPECT_FALSE(tokenizer.Next());
  }
}

TEST(Tokenizer, StaysExhaustedUntilANewText) {
  TTokenizer tokenizer("a,b");
  EXPECT_EQ(Fields(tokenizer), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(tokenizer.Next());
  EXPECT_FALSE(tokenizer.Next());
  tokenizer.SetText("c");
  ASSERT_TRUE(tokenizer.Next());
  EXPECT_EQ(tokenizer.GetString(), "c");
  tokenizer.SetText("c,d");
  ASSERT_TRUE(tokenizer.Next());
  EXPECT_EQ(tokenizer.GetString(), "c");
}

TEST(Tokenizer, EmptyTextsHaveNoFieldAndNoOldField) {
  TTokenizer none;
  // Without any text Get answers nullptr, while GetString answers empty.
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(none.GetString(), "");
  EXPECT_FALSE(none.Next());
  TTokenizer empty("");
  EXPECT_EQ(empty.GetString(), "");
  EXPECT_FALSE(empty.Next());

  TTokenizer reused("abc");
  ASSERT_TRUE(reused.Next());
  reused.SetText("");
  EXPECT_EQ(reused.GetString(), "");
  EXPECT_FALSE(reused.Next());
  reused.SetText(nullptr);
  EXPECT_FALSE(reused.Next());
}

TEST(Tokenizer, LeavesTheCallersTextAloneAndGrowsForLongerLines) {
  char line[] = "\"a,b\",c";
  TTokenizer tokenizer(line);
  EXPECT_EQ(Fields(tokenizer), (std::vector<std::string>{"a,b", "c"}));
  EXPECT_STREQ(line, "\"a,b\",c");

  // Fields of 5000 bytes, plain and quoted, outgrow anything read earlier, so the tokenizer's
  // storage must grow.
  const std::string longField(5000, 'z');
  tokenizer.SetText(("q," + longField + ",\"" + longField + "\"").c_str());
  EXPECT_EQ(Fields(tokenizer), (std::vector<std::string>{"q", longField, longField}));
  tokenizer.SetText("s");
  EXPECT_EQ(Fields(tokenizer), std::vector<std::string>{"s"});
}

}  // namespace
