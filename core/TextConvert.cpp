#include "core/TextConvert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/TextUtils.h"

namespace {

// The largest double prints ("%-.16g") as 1.797693134862316e+308, a little
// beyond the range of double; this is the next number that print can show,
// taken down by 10^300 so that it compares within the range.
constexpr double kPastLargestPrint = 1.797693134862317e8;

// number times 10 raised to exponent. A power that is no normal double has
// lost digits (10^-324 is 0), so below that range it is applied in two steps,
// which keep a result down to the smallest subnormal. A result beyond the
// range that is still below the next print past the largest double is the
// largest double as printed, and reads as it rather than as infinity.
double ScaleByPowerOfTen(double number, double exponent) {
  const double power = std::pow(10.0, exponent);
  // A mantissa beyond the range stays infinite; times a power of 0 it gives a
  // signed zero, not a not-a-number.
  if (std::isinf(number)) return power == 0.0 ? std::copysign(0.0, number) : number;
  if (power < std::numeric_limits<double>::min()) return number * std::pow(10.0, exponent + 300) * 1e-300;
  const double scaled = number * power;
  if (std::isinf(scaled) && std::fabs(number) * std::pow(10.0, exponent - 300) < kPastLargestPrint)
    return std::copysign(std::numeric_limits<double>::max(), number);
  return scaled;
}

}  // namespace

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
  // A zero mantissa gives a signed zero: a power beyond the range of double
  // would otherwise make 0 times infinity, a not-a-number.
  if (value == 0.0) return sign * 0.0;
  const double result = sign * value;
  if (exponent == 0.0) return result;
  return ScaleByPowerOfTen(result, exponentSign * exponent);
}

double TextToAnyDouble(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const std::string_view word(p);
  if (word == "+INF") return std::numeric_limits<double>::infinity();
  if (word == "-INF") return -std::numeric_limits<double>::infinity();
  if (word == "+NAN") return std::numeric_limits<double>::quiet_NaN();
  if (word == "-NAN") return -std::numeric_limits<double>::quiet_NaN();
  return TextToDouble(text);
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
