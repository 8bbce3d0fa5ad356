// Numbers to text and back, the same under every locale a client may set: the
// decimal point is always '.', and nothing here consults the C locale.
#pragma once

#include <cstdint>
#include <string>

// Reads the number at the start of the text, digit by digit: spaces and tabs
// before it are skipped, one sign may lead, '.' starts the fraction (a second
// point is ignored), 'e' or 'E' with an optional sign starts the exponent. The
// first other character ends the number. A null or empty text, or one that
// holds no number, gives 0.0. A zero mantissa, or a power of ten too small for
// a double, gives a signed zero whatever the other side holds, so the result is
// never not-a-number. There are no words for infinity or not-a-number.
double TextToDouble(const char* text);

// The value as "%-.16g" prints it in the C locale: at most 16 significant
// digits, no trailing zeros, exponent form below 1e-4 and from 1e16 on.
// Infinities print as "+INF"/"-INF", not-a-number as "+NAN"/"-NAN".
std::string DoubleToText(double value);

// The integer at the start of a text, read as atoi reads it: blanks (9..13,
// 32) skipped, one sign, decimal digits up to the first other character; 0
// when there are none or the text is null. A number beyond 32 bits saturates
// at INT32_MIN or INT32_MAX.
int32_t TextToInt(const char* text);

// The value in decimal, '-' before a negative value, no plus sign.
std::string IntToText(int32_t value);
