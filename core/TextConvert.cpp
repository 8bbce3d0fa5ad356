#include "core/TextConvert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/TextUtils.h"

namespace {

// Significant digits of a mantissa that are kept: whether a decimal lies
// above or below a point halfway between two doubles shows within its first
// 768, so a nonzero digit past the kept ones only breaks a tie, and one kept
// digit stands for all of them.
constexpr size_t kKeptDigits = 800;

// Beyond these powers of ten the number lies past the largest double or
// below half the smallest subnormal, whatever its significant digits.
constexpr int64_t kPowerPastLargest = 309;
constexpr int64_t kPowerBelowSmallest = -323;
constexpr double kFarExponent = 1e18;

// The largest double prints ("%-.16g") as 1.797693134862316e+308, a little
// beyond the range of double; numbers below the next print past it, these
// significant digits at the power kPowerPastLargest, read as the largest
// double rather than as infinity.
constexpr std::string_view kPastLargestPrint = "1797693134862317";

// A mantissa as significant digits d1 d2 ... dn (no leading zeros) and a
// power: the value 0.d1d2...dn times 10 to the power.
class TMantissa {
 public:
  // The mantissa of the number text from first up to last: its digits up to
  // the exponent mark, a point starting the fraction (a second one ignored).
  TMantissa(const char* first, const char* last) {
    bool fraction = false;
    for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.')
        fraction = true;
      else
        Add(*p, fraction);
    }
  }

  bool IsZero() const { return FCount == 0; }

  // The double nearest to the mantissa times 10 to the exponent (a whole
  // number), rounded once, as from_chars rounds.
  double Nearest(double exponent) {
    // The power of a mantissa is bounded by the length of its text, so an
    // exponent cut to kFarExponent still leaves a number past either end.
    const int64_t power = FPower + int64_t(std::clamp(exponent, -kFarExponent, kFarExponent));
    if (power > kPowerPastLargest) return Infinite();
    if (power < kPowerBelowSmallest) return 0.0;
    const size_t count = Significant();
    char text[kKeptDigits + 32];
    std::memcpy(text, FDigits, count);
    text[count] = 'e';
    const auto end = std::to_chars(text + count + 1, text + sizeof text, power - int64_t(count)).ptr;
    double value = 0.0;
    if (std::from_chars(text, end, value).ec == std::errc()) return value;
    // Out of range: beyond the largest double or below the smallest subnormal.
    if (power < kPowerPastLargest) return 0.0;
    if (std::string_view(FDigits, count) < kPastLargestPrint) return std::numeric_limits<double>::max();
    return Infinite();
  }

 private:
  static double Infinite() { return std::numeric_limits<double>::infinity(); }

  void Add(char digit, bool fraction) {
    if (FCount == 0 && digit == '0') {
      if (fraction) --FPower;
      return;
    }
    if (!fraction) ++FPower;
    if (FCount < kKeptDigits)
      FDigits[FCount++] = digit;
    else if (digit != '0')
      FPastKept = true;
  }

  // The kept digits without trailing zeros, and one digit more for the
  // nonzero ones past them.
  size_t Significant() {
    size_t count = FCount;
    if (FPastKept) {
      FDigits[count++] = '1';
    } else {
      while (count > 0 && FDigits[count - 1] == '0') --count;
    }
    return count;
  }

  char FDigits[kKeptDigits + 1];
  size_t FCount = 0;
  int64_t FPower = 0;
  bool FPastKept = false;
};

}  // namespace

// The grammar is the digit reader's: the exponent is still summed digit by
// digit in doubles (a second 'e' goes on with it, a point in it starts its
// fraction), while the mantissa is read from its digits, so that a whole
// exponent gives the double nearest to the number, rounded once, and a write
// and read settles after the first. A number written as from_chars reads one
// (all that DoubleToText writes) goes to it directly.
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
  const char* const number = p;
  double exponent = 0.0, exponentSign = 1.0, divisor = 0.0;
  bool inExponent = false;
  // Whether the number is written as from_chars reads one: a point at most,
  // in the mantissa, and one exponent mark.
  bool plain = true;
  for (;; ++p) {
    const char c = *p;
    if (c == '.') {
      plain = plain && divisor == 0.0 && !inExponent;
      if (divisor == 0.0) divisor = 10.0;
    } else if (c == 'e' || c == 'E') {
      plain = plain && !inExponent;
      inExponent = true;
      divisor = 0.0;
      if (p[1] == '+') {
        ++p;
      } else if (p[1] == '-') {
        exponentSign = -1.0;
        ++p;
      }
    } else if (!IsDigit(c)) {
      break;
    } else if (inExponent) {  // the mantissa's digits are read by TMantissa
      if (divisor == 0.0) {
        exponent = exponent * 10.0 + double(c - '0');
      } else {
        exponent = exponent + double(c - '0') / divisor;
        divisor = divisor * 10.0;
      }
    }
  }
  double value = 0.0;
  if (plain && std::from_chars(number, p, value).ec == std::errc()) return sign * value;
  TMantissa mantissa(number, p);
  // A zero mantissa gives a signed zero whatever the exponent.
  if (mantissa.IsZero()) return sign * 0.0;
  const double power = exponentSign * exponent;
  const double whole = std::floor(power);
  if (whole == power) return sign * mantissa.Nearest(power);
  // A fractional exponent names no decimal: its whole part is taken with the
  // digits, the rest by the power function.
  return sign * mantissa.Nearest(whole) * std::pow(10.0, power - whole);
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
