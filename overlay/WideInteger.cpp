/*
 * Stores a signed integer of any width as a sign flag and a vector of 32-bit limbs, least
 * significant first, always trimmed of leading zero limbs, so zero is the empty vector with the
 * sign clear. Values come in from an int64, or from a double split into its odd part and exponent
 * and placed by Shifted. Addition handles mixed signs by subtracting magnitudes, multiplication is
 * schoolbook over limbs, and FloorShifted reads 64 bits back out.
 */
#include "overlay/WideInteger.h"

#include <algorithm>
#include <cmath>
#include <utility>

TWideInteger::TWideInteger(int64_t value) {
  FNegative = value < 0;
  uint64_t magnitude = FNegative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  // Each pass takes the low 32 bits, so 2^32 + 5 becomes limbs {5, 1}, and zero pushes none.
  for (; magnitude != 0; magnitude >>= 32) FLimbs.push_back(uint32_t(magnitude));
}

TWideInteger TWideInteger::Shifted(uint64_t magnitude, bool negative, int shift) {
  TWideInteger result;
  if (magnitude == 0) return result;
  result.FNegative = negative;
  // Whole limbs of zeros cover shift / 32; the rest, shift % 32, moves bits within limbs: for
  // shift 40, one zero limb, then the magnitude moved up 8 bits.
  result.FLimbs.assign(size_t(shift / 32), 0);
  // The magnitude spreads over three limbs once shifted within a limb.
  const int bit = shift % 32;
  const uint64_t low = magnitude << bit;
  // The bit == 0 case is kept apart because shifting a 64-bit value by 64 is undefined.
  const uint64_t high = bit == 0 ? 0 : magnitude >> (64 - bit);
  for (const uint32_t limb : {uint32_t(low), uint32_t(low >> 32), uint32_t(high)}) result.FLimbs.push_back(limb);
  Trim(result.FLimbs);
  return result;
}

uint64_t TWideInteger::OddPart(double value, int& exponent) {
  int binary = 0;
  const double fraction = std::frexp(std::fabs(value), &binary);
  // frexp gives a fraction in [0.5, 1); times 2^53 it is the exact integer significand. For 6:
  // fraction 0.75, binary 3, whole 3 * 2^51, zeros 51, exponent 1, odd 3.
  const uint64_t whole = uint64_t(std::ldexp(fraction, 53));
  const int zeros = __builtin_ctzll(whole);
  exponent = binary - 53 + zeros;
  return whole >> zeros;
}

TWideInteger TWideInteger::OfDouble(double value, int unitExponent) {
  if (value == 0) return TWideInteger();
  int exponent = 0;
  const uint64_t odd = OddPart(value, exponent);
  return Shifted(odd, value < 0, exponent - unitExponent);
}

void TWideInteger::Trim(TLimbs& limbs) {
  while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
}

int TWideInteger::CompareMagnitudes(const TLimbs& a, const TLimbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

TWideInteger TWideInteger::operator-() const {
  TWideInteger result = *this;
  result.FNegative = !FLimbs.empty() && !FNegative;
  return result;
}

TWideInteger& TWideInteger::operator+=(const TWideInteger& other) {
  if (FNegative == other.FNegative) {
    // The extra limb takes a final carry; Trim drops it when unused.
    FLimbs.resize(std::max(FLimbs.size(), other.FLimbs.size()) + 1, 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < FLimbs.size(); ++i) {
      carry += uint64_t(FLimbs[i]) + (i < other.FLimbs.size() ? other.FLimbs[i] : 0);
      FLimbs[i] = uint32_t(carry);
      carry >>= 32;
    }
    Trim(FLimbs);
    return *this;
  }
  // Signs differ: the smaller magnitude from the larger, the larger's sign.
  const int order = CompareMagnitudes(FLimbs, other.FLimbs);
  // Equal magnitudes of opposite sign give zero, which must carry no sign.
  if (order == 0) return *this = TWideInteger();
  const TLimbs& larger = order > 0 ? FLimbs : other.FLimbs;
  const TLimbs& smaller = order > 0 ? other.FLimbs : FLimbs;
  TLimbs difference(larger.size(), 0);
  int64_t borrow = 0;
  for (size_t i = 0; i < larger.size(); ++i) {
    int64_t digit = int64_t(larger[i]) - (i < smaller.size() ? int64_t(smaller[i]) : 0) - borrow;
    borrow = digit < 0 ? 1 : 0;
    // A negative digit gets 2^32 added back, and the borrow passes to the next limb.
    difference[i] = uint32_t(digit + (borrow << 32));
  }
  Trim(difference);
  FNegative = order > 0 ? FNegative : other.FNegative;
  FLimbs = std::move(difference);
  return *this;
}

TWideInteger operator*(const TWideInteger& a, const TWideInteger& b) {
  TWideInteger result;
  if (a.FLimbs.empty() || b.FLimbs.empty()) return result;
  result.FLimbs.assign(a.FLimbs.size() + b.FLimbs.size(), 0);
  for (size_t i = 0; i < a.FLimbs.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.FLimbs.size(); ++j) {
      // The largest sum, (2^32 - 1)^2 plus two limbs, is exactly 2^64 - 1, so carry never
      // overflows.
      carry += uint64_t(a.FLimbs[i]) * b.FLimbs[j] + result.FLimbs[i + j];
      result.FLimbs[i + j] = uint32_t(carry);
      carry >>= 32;
    }
    result.FLimbs[i + b.FLimbs.size()] = uint32_t(carry);
  }
  TWideInteger::Trim(result.FLimbs);
  result.FNegative = a.FNegative != b.FNegative;
  return result;
}

std::strong_ordering TWideInteger::operator<=>(const TWideInteger& other) const {
  if (FNegative != other.FNegative) return FNegative ? std::strong_ordering::less : std::strong_ordering::greater;
  // Between two negatives the larger magnitude is the smaller value, so the order flips.
  const int order = CompareMagnitudes(FLimbs, other.FLimbs) * (FNegative ? -1 : 1);
  return order <=> 0;
}

int TWideInteger::BitLength() const {
  if (FLimbs.empty()) return 0;
  // The top limb is nonzero after trimming, so __builtin_clz gets a valid argument.
  return int(32 * (FLimbs.size() - 1)) + (32 - __builtin_clz(FLimbs.back()));
}

bool TWideInteger::Bit(int i) const {
  const size_t limb = size_t(i / 32);
  return limb < FLimbs.size() && ((FLimbs[limb] >> (i % 32)) & 1) != 0;
}

int64_t TWideInteger::FloorShifted(int k) const {
  uint64_t magnitude = 0;
  // Bits from k + 64 up are not read; the result is right only when the value fits.
  for (int i = 63; i >= 0; --i) magnitude = magnitude << 1 | (Bit(k + i) ? 1 : 0);
  if (!FNegative) return int64_t(magnitude);
  // Rounding down a negative value rounds its magnitude up.
  bool dropped = false;
  // A set bit below k means the exact value was cut; for -5 shifted by 1, the magnitude gives 2,
  // bit 0 is set, and the result is -3, the floor of -2.5.
  for (int i = 0; i < k && !dropped; ++i) dropped = Bit(i);
  return -int64_t(magnitude) - (dropped ? 1 : 0);
}
