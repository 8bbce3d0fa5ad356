// TWideInteger is a signed integer of any width, for the exact tests of the
// snap-rounding noder where coordinates span more bits than 64-bit
// arithmetic holds (a far vertex beside coordinates with bits far below the
// grid's step). It adds, subtracts, multiplies, compares and halves (by a
// power of two, rounding down); nothing it does can overflow or round.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

class TWideInteger {
 public:
  TWideInteger() = default;
  TWideInteger(int64_t value);  // implicit, as an integer widens
  // magnitude * 2^shift, negated when negative; shift >= 0.
  static TWideInteger Shifted(uint64_t magnitude, bool negative, int shift);
  // A finite double in units of 2^unitExponent, of which it is a multiple.
  static TWideInteger OfDouble(double value, int unitExponent);
  // |value| = odd * 2^exponent for a finite double other than 0.
  static uint64_t OddPart(double value, int& exponent);

  TWideInteger operator-() const;
  TWideInteger& operator+=(const TWideInteger& other);
  TWideInteger& operator-=(const TWideInteger& other) { return *this += -other; }
  friend TWideInteger operator+(TWideInteger a, const TWideInteger& b) { return a += b; }
  friend TWideInteger operator-(TWideInteger a, const TWideInteger& b) { return a -= b; }
  friend TWideInteger operator*(const TWideInteger& a, const TWideInteger& b);
  std::strong_ordering operator<=>(const TWideInteger& other) const;
  bool operator==(const TWideInteger& other) const = default;

  // The value divided by 2^k, rounded down, as a 64-bit integer: the caller
  // knows that it fits.
  int64_t FloorShifted(int k) const;
  // The bits of the magnitude: how many, and bit i.
  int BitLength() const;
  bool Bit(int i) const;

 private:
  // Magnitudes, least significant limb first, without leading zero limbs.
  using TLimbs = std::vector<uint32_t>;
  static int CompareMagnitudes(const TLimbs& a, const TLimbs& b);
  static void Trim(TLimbs& limbs);

  bool FNegative = false;  // never for zero
  TLimbs FLimbs;
};
