// The two ways a text leaves the library through a caller's buffer.
#pragma once

#include <string_view>

// Truncating copy: the text, then zero bytes up to size; no terminator when the
// text fills the buffer. Answers nonzero for a non-null buffer; a null buffer
// gets nothing and answers 0, a size of 0 or below writes nothing.
int CopyTextTruncated(std::string_view text, char* buffer, int size);

// Whole-text copy: the text and its terminator only when both fit (the text is
// shorter than size); otherwise false and the buffer untouched.
bool CopyTextWhole(std::string_view text, char* buffer, int size);
