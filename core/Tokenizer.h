// TTokenizer: splits one line into comma-separated fields. A field is plain
// (up to the next ',' or the line's end, blanks before the comma included) or
// quoted with '"' (it may then hold commas, and a backslash takes the next
// character literally; what follows the closing quote up to the next ',' is
// dropped). Spaces before a field are skipped; the line ends at its first LF,
// CR or zero byte outside a quoted field. The tokenizer scans a private copy
// of the line, so the caller's text is never changed, and hands out each field
// in a buffer of its own that only grows. Nothing is thrown: a line whose
// quoted field never closes answers false with an empty field, as does a line
// whose copy or field buffer could not be allocated.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/Buffer.h"

class TTokenizer {
 public:
  TTokenizer() = default;
  explicit TTokenizer(const char* text) { SetText(text); }
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;
  virtual ~TTokenizer() = default;

  // Replaces the line (null or empty: no fields) and starts at its first field.
  void SetText(const char* text);
  // Takes the next field as the current one; false when none is left or the
  // field is broken, and false again on every call until the next SetText.
  bool Next();
  // The current field, valid until the next SetText or Next; null when there
  // is no field buffer.
  const char* Get() const { return FToken; }
  // A copy of the current field; "" when there is none.
  std::string GetString() const { return FToken ? FToken : ""; }
  // Whether the last SetText could not allocate the line's copy or field
  // buffer, so that its fields are missing rather than absent from the line.
  bool OutOfMemory() const { return FOutOfMemory; }

 private:
  struct TFree {
    void operator()(char* p) const { std::free(p); }
  };

  bool QuotedField(char*& out);
  void PlainField(char*& out);

  std::unique_ptr<char, TFree> FCopy;
  char* FCursor = nullptr;
  const char FDelimiter = ',';
  const char FQuote = '"';
  TBuffer FTokenBuffer;
  char* FToken = nullptr;
  bool FOutOfMemory = false;
};

// The quoted field that TTokenizer reads back as the text: the text between
// '"', with '\\' before every '"' and '\\'. A CR or LF is copied as it is and
// would end the line, so a writer of lines takes them out first.
std::string QuotedField(std::string_view text);
