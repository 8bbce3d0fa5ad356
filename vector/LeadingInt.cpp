/*
 * Reads the signed decimal integer at the start of a text, accumulating in 64 bits and clamping to
 * the 32-bit range.
 */
#include "vector/LeadingInt.h"

namespace velm {

int32_t LeadingInt(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  const int64_t limit = negative ? -int64_t(INT32_MIN) : INT32_MAX;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Clamping after every digit keeps the value from overflowing however long the digit run is;
    // with the negative limit of 2147483648, "-2147483648" gives INT32_MIN exactly.
    if (value > limit) value = limit;
  }
  return int32_t(negative ? -value : value);
}

}  // namespace velm
