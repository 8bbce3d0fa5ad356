#include "core/Tokenizer.h"

#include <cstdint>
#include <cstring>

#include "core/TextUtils.h"

void TTokenizer::SetText(const char* text) {
  FCopy.reset();
  FCursor = nullptr;
  FOutOfMemory = false;
  if (text && *text) {
    const size_t length = std::strlen(text);
    FCopy.reset(static_cast<char*>(std::malloc(length + 1)));
    if (FCopy) {
      std::memcpy(FCopy.get(), text, length + 1);
      FCursor = FCopy.get();
    }
    // Room for the longest field the line can hold, and then some.
    const bool grown =
        length <= size_t(INT32_MAX - 3) && FTokenBuffer.Resize(int32_t(length + 3));
    FToken = grown ? reinterpret_cast<char*>(FTokenBuffer.data) : nullptr;
    FOutOfMemory = !FCopy || !grown;
  }
  // The field taken from the old line goes with it.
  if (FToken) *FToken = '\0';
}

bool TTokenizer::Next() {
  if (!FToken) return false;
  *FToken = '\0';
  if (!FCursor) return false;
  while (*FCursor == ' ') ++FCursor;
  if (EndsLine(*FCursor)) return false;
  char* out = FToken;
  if (*FCursor == FQuote) {
    if (!QuotedField(out)) {
      *FToken = '\0';
      return false;
    }
  } else {
    PlainField(out);
  }
  *out = '\0';
  return true;
}

// Copies the field between the quotes into out; false when the line ends
// before the closing quote, the cursor then resting on the line's end.
bool TTokenizer::QuotedField(char*& out) {
  ++FCursor;
  for (;; ++FCursor) {
    char c = *FCursor;
    if (EndsLine(c)) return false;
    if (c == FQuote) break;
    if (c == '\\') {
      c = *++FCursor;
      if (c == '\0') return false;
    }
    *out++ = c;
  }
  while (*FCursor != FDelimiter && !EndsLine(*FCursor)) ++FCursor;
  if (*FCursor == FDelimiter) ++FCursor;
  return true;
}

void TTokenizer::PlainField(char*& out) {
  while (*FCursor != FDelimiter && !EndsLine(*FCursor)) *out++ = *FCursor++;
  if (*FCursor == FDelimiter) ++FCursor;
}

std::string QuotedField(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}
