#include "core/TextConvert.h"

#include <charconv>
#include <cmath>

#include "core/TextUtils.h"

double TextToDouble(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  double sign = 1.0;
  if (*p == '+') {
    ++p;
  } else if (*p == '-') {
    sign = -1.0;
    ++p;
  }
  // Every step is stored back as a double, so a long mantissa accumulates
  // rounding exactly as the digit-by-digit reader always has.
  double value = 0.0, exponent = 0.0, exponentSign = 1.0, divisor = 0.0;
  bool inExponent = false;
  for (;; ++p) {
    const char c = *p;
    if (c == '.') {
      if (divisor == 0.0) divisor = 10.0;
    } else if (c == 'e' || c == 'E') {
      inExponent = true;
      divisor = 0.0;
      if (p[1] == '+') {
        ++p;
      } else if (p[1] == '-') {
        exponentSign = -1.0;
        ++p;
      }
    } else if (IsDigit(c)) {
      const double digit = double(c - '0');
      double& target = inExponent ? exponent : value;
      if (divisor == 0.0) {
        target = target * 10.0 + digit;
      } else {
        target = target + digit / divisor;
        divisor = divisor * 10.0;
      }
    } else {
      break;
    }
  }
  const double result = sign * value;
  if (exponent == 0.0) return result;
  const double power = std::pow(10.0, exponentSign * exponent);
  // A zero on either side gives a signed zero: a mantissa or a power beyond
  // the range of double would otherwise make 0 times infinity, a not-a-number.
  if (value == 0.0 || power == 0.0) return sign * 0.0;
  return result * power;
}

std::string DoubleToText(double value) {
  if (std::isinf(value)) return value < 0 ? "-INF" : "+INF";
  if (std::isnan(value)) return std::signbit(value) ? "-NAN" : "+NAN";
  // to_chars with a precision is specified as printf's "%.*g" in the C locale.
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  return std::string(buffer, result.ptr);
}

std::string IntToText(int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int32_t TextToInt(const char* text) {
  if (!text) return 0;
  while (IsBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Accumulated toward the sign's side, so INT32_MIN itself is reachable.
  int64_t value = 0;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + (*text - '0');
    if (value > int64_t(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}
