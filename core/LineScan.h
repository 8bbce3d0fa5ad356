// The line rules that every line reader of the library shares. A line ends at
// LF or CR; when the byte after that end is the other one of the two, it
// belongs to the same end: CR LF and LF CR are one line end, CR CR and LF LF
// are two (an empty line between).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// Whether c ends a line.
inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The size of a file as a line read sees it: a number, or a function that
// answers it where it may fall during a fetch (a file cut underneath).
template <class Size>
uint64_t SizeNow(const Size& size) {
  if constexpr (std::is_invocable_v<const Size&>) {
    return size();
  } else {
    return size;
  }
}

// Reads one line from position in a file of size bytes; where the size falls
// during a fetch, the line ends where the file now does. The bytes come
// through fetch(pos, len&), which answers a pointer to them (null when they
// cannot be had) and may shorten len to what it has at hand, though never to
// 0; a pointer stays valid only until the next fetch. The line's text goes to
// append(text, n) in pieces, at most max bytes in all: a longer line stops
// there and leaves the rest, line end included, to the next call. The line end
// is consumed, not appended. Answers whether the position moved; a failed
// fetch answers false and leaves the position as it was. With atZero given, a
// zero byte ends the text as the end of the file does: the scan stops before
// it and sets *atZero (the text before it on the line is appended all the
// same); without it a zero byte is text like any other.
template <class Size, class Fetch, class Append>
bool ScanLine(uint64_t& position, const Size& size, uint64_t max, Fetch&& fetch, Append&& append,
              bool* atZero = nullptr) {
  if (atZero) *atZero = false;
  const auto stops = [atZero](char c) { return IsLineEnd(c) || (atZero && c == '\0'); };
  uint64_t pos = position;
  uint64_t taken = 0;
  while (pos < SizeNow(size) && taken < max) {
    uint64_t len = std::min(SizeNow(size) - pos, max - taken);
    const char* bytes = fetch(pos, len);
    if (!bytes) {
      if (pos < SizeNow(size)) return false;
      break;
    }
    const char* end = std::find_if(bytes, bytes + len, stops);
    const uint64_t n = static_cast<uint64_t>(end - bytes);
    append(bytes, n);
    taken += n;
    pos += n;
    if (n == len) continue;
    if (*end == '\0') {
      *atZero = true;
      break;
    }
    const char partner = *end == '\r' ? '\n' : '\r';
    ++pos;
    if (pos < SizeNow(size)) {
      uint64_t one = 1;
      const char* next = fetch(pos, one);
      if (next && *next == partner) ++pos;
      if (!next && pos < SizeNow(size)) return false;
    }
    break;
  }
  const bool moved = pos != position;
  position = pos;
  return moved;
}

// The two forms of ReadLine that every line reader offers, over its fetch.
// The next line, or its next max bytes when it is longer, into buf, which
// must hold max + 1 bytes; a zero byte follows the text.
template <class Size, class Fetch>
bool ScanLineInto(char* buf, uint32_t max, uint64_t& position, const Size& size, Fetch&& fetch,
                  bool* atZero = nullptr) {
  if (!buf) return false;
  uint32_t copied = 0;
  const bool moved = ScanLine(
      position, size, max, fetch,
      [&](const char* text, uint64_t n) {
        std::memcpy(buf + copied, text, n);
        copied += static_cast<uint32_t>(n);
      },
      atZero);
  buf[copied] = 0;
  return moved;
}

// The next line whole, whatever its length.
template <class Size, class Fetch>
bool ScanLineInto(std::string& line, uint64_t& position, const Size& size, Fetch&& fetch, bool* atZero = nullptr) {
  line.clear();
  return ScanLine(
      position, size, UINT64_MAX, fetch, [&](const char* text, uint64_t n) { line.append(text, n); }, atZero);
}
