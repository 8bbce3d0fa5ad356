/*
 * Maps type texts and geometry words to their codes and back through two fixed tables. A type name
 * is found by the position of the trimmed, upper-cased base text in the run-together vocabulary. A
 * geometry word is found by an upper-cased prefix match.
 */
#include "classify/Vocabulary.h"

#include <string_view>

#include "classify/Value.h"
#include "core/TextUtils.h"

namespace {

constexpr const char* TypeVocabulary = "INTDOUBLEVARCHARSTRINGBLOBREALTEXTDBASEWORDSINGLE";

struct TTypeName {
  int32_t position;
  int32_t code;
};

// 1-based positions of the type names in the vocabulary and their codes.
constexpr TTypeName TypeNames[] = {
    {1, 1},  {35, 1}, {40, 1},  // INT, DBASE, WORD
    {4, 2},  {27, 2}, {44, 2},  // DOUBLE, REAL, SINGLE
    {13, 3},                    // CHAR
    {10, 4},                    // VARCHAR
    {17, 5}, {31, 5},           // STRING, TEXT
    {23, 6},                    // BLOB
};

}  // namespace

int32_t DataTypeFromText(const char* typeText) {
  std::string_view text(TextOrEmpty(typeText));
  const size_t start = text.find_first_not_of('[');
  if (start == std::string_view::npos) return -1;
  text.remove_prefix(start);
  const std::string base(text.substr(0, text.find('[')));
  // A fragment whose position the table lacks names no type: "NT" is found at 2 and gives -1.
  const int32_t position = FindSubstr(TypeVocabulary, ToUpper(TrimSpaces(base.c_str()).c_str()).c_str());
  for (const TTypeName& name : TypeNames) {
    if (name.position == position) return name.code;
  }
  return -1;
}

std::string DataSubTypeFromText(const char* typeText) {
  const std::string_view text(TextOrEmpty(typeText));
  const size_t open = text.find('[');
  const size_t close = text.find(']');
  // close is the first ']' anywhere in the text, so "]x[4]" gives "" although a ']' follows the
  // '['.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::string();
  return std::string(text.substr(open + 1, close - open - 1));
}

std::string DataTypeText(int32_t code, const char* subType) {
  const char* name = "string";
  switch (code) {
    case 1:
      name = "int";
      break;
    case 2:
      name = "double";
      break;
    case 3:
      name = "char";
      break;
    case 4:
      name = "varchar";
      break;
    case 6:
      name = "blob";
      break;
    default:
      break;
  }
  const std::string sub = TrimSpaces(TextOrEmpty(subType));
  // For example code 4 with " 40 " gives "varchar[40]", and code 9 with "" gives "string".
  if (sub.empty()) return name;
  return std::string(name) + "[" + sub + "]";
}

// Any non-empty text, digits included, is kept as text.
int32_t LiteralType(const char* text) { return *TextOrEmpty(text) ? 5 : 1; }

namespace {

constexpr const char* LocalWords[] = {"PNT", "LIN", "RGN", "TXT"};

}  // namespace

int32_t LocalFromText(const char* text) {
  const std::string word = ToUpper(TextOrEmpty(text));
  for (int32_t i = 0; i < 4; ++i) {
    // Tried in table order, so the first three letters decide: "lines" gives 2.
    if (word.starts_with(LocalWords[i])) return i + 1;
  }
  return 0;
}

const char* LocalText(int32_t code) {
  if (code >= 11 && code <= 14) code -= 10;
  return code >= 1 && code <= 4 ? LocalWords[code - 1] : LocalWords[0];
}
