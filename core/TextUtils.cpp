/*
 * ASCII-only text helpers: the case changes and the trim work on a copy, the no-case comparison
 * lowers each byte and compares it as unsigned, and NextToken keeps its walk in a per-thread
 * pointer that each call reads and moves.
 */
#include "core/TextUtils.h"

#include <cstring>
#include <string_view>

namespace {

char UpperOf(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char LowerOf(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

template <char (*Change)(char)>
std::string ChangeCase(const char* text) {
  std::string result(text);
  for (char& c : result) c = Change(c);
  return result;
}

// Null until the thread's first walk, so a call with null text then answers ""; each call leaves
// it after the token's delimiter or on the terminator.
thread_local char* tokenPosition = nullptr;

}  // namespace

std::string ToUpper(const char* text) { return ChangeCase<UpperOf>(text); }

std::string ToLower(const char* text) { return ChangeCase<LowerOf>(text); }

int CompareTextNoCase(std::string_view left, std::string_view right) {
  const size_t common = left.size() < right.size() ? left.size() : right.size();
  for (size_t i = 0; i < common; ++i) {
    const int difference =
        int(static_cast<unsigned char>(LowerOf(left[i]))) - int(static_cast<unsigned char>(LowerOf(right[i])));
    if (difference != 0) return difference;
  }
  if (left.size() == right.size()) return 0;
  // When the common bytes are equal the shorter text comes first, so "ab" against "ABC" gives -1.
  return left.size() < right.size() ? -1 : 1;
}

std::string TrimSpaces(const char* text) {
  std::string_view view(text);
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  return std::string(view);
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

int32_t FindSubstr(const char* text, const char* part) {
  if (!text || !part || !*text || !*part) return 0;
  const char* found = std::strstr(text, part);
  // "lo" in "hello" is at offset 3 and answers 4, leaving 0 for not found.
  return found ? int32_t(found - text) + 1 : 0;
}

std::string NextToken(char* text, const char* delimiters) {
  char* p = text ? text : tokenPosition;
  if (!p) return std::string();
  p += std::strspn(p, delimiters);
  if (!*p) {
    tokenPosition = p;
    return std::string();
  }
  char* end = p + std::strcspn(p, delimiters);
  std::string token(p, end);
  if (*end) {
    *end = '\0';
    ++end;
  }
  tokenPosition = end;
  return token;
}
