// Case, trimming, searching and splitting of zero-terminated 8-bit texts. Only
// ASCII counts: 'a'..'z' and 'A'..'Z' change case, bytes 9..13 and 32 are
// blank, and every byte of 128 or above is left alone whatever the locale.
// Each function answers a new string and leaves its argument unchanged, except
// NextToken, which writes terminators into the text it walks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether the byte is blank: 9..13 or 32.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Whether the byte is a decimal digit, '0' to '9'.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Whether the byte ends the text of a line: NUL, LF or CR.
inline bool EndsLine(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// A copy with 'a'..'z' made upper case.
std::string ToUpper(const char* text);
// A copy with 'A'..'Z' made lower case.
std::string ToLower(const char* text);
// Compares two texts with 'A'..'Z' taken as 'a'..'z' and every byte compared
// as unsigned; negative, 0 or positive like strcmp.
int CompareTextNoCase(std::string_view left, std::string_view right);
// A copy without the blanks at its start and end; "" for an all-blank text.
std::string TrimSpaces(const char* text);
// A copy with every CR and LF made a blank, so the text stays on one line of a
// line-based file.
std::string OneLine(std::string_view text);
// The 1-based position of the first occurrence of part in text, compared byte
// for byte; 0 when it does not occur or when either text is null or empty.
int32_t FindSubstr(const char* text, const char* part);

// The tokenizer of strtok: a non-null text starts a new walk over it, null
// goes on with the current walk. Delimiters before a token are skipped; the
// delimiter after it is overwritten with a zero byte. Answers the token, or ""
// when the text is used up. The walk position belongs to the calling thread,
// so scans on separate threads never disturb each other; the text must stay in
// place until its walk is finished.
std::string NextToken(char* text, const char* delimiters);
