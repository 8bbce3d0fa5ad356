// Numbers to text and back, the same under every locale a client may set: the
// decimal point is always '.', and nothing here consults the C locale.
#pragma once

#include <cstdint>
#include <string>

// Reads the number at the start of the text as the double nearest to it,
// rounded once (as from_chars rounds in the classic locale), so that what
// DoubleToText writes reads back as one double and a second write and read
// changes no bit. Spaces and tabs before it are skipped, one sign may lead,
// '.' starts the fraction (a second point is ignored), 'e' or 'E' with an
// optional sign starts the exponent (a second one goes on with its digits, a
// point in it starts a fraction of the exponent, which the power function
// applies). The first other character ends the number. A null or empty text,
// or one that holds no number, gives 0.0. A zero mantissa gives a signed zero
// whatever the exponent, so the result is never not-a-number; a number below
// half the smallest subnormal gives a signed zero, one beyond the largest
// double infinity, except that what DoubleToText prints for the largest
// double (beyond it in its 16th digit), and what lies below the next print,
// reads as that double. There are no words for infinity or not-a-number:
// "+INF" gives 0.
double TextToDouble(const char* text);

// Reads back every text DoubleToText writes: a text that is, after spaces and
// tabs, "+INF", "-INF", "+NAN" or "-NAN" and nothing more gives that infinity
// or not-a-number, with its sign; any other text gives what TextToDouble
// gives. For the files whose numbers may be any double, as DoubleToText wrote
// them; the readers whose values are compared or ordered keep TextToDouble.
double TextToAnyDouble(const char* text);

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
