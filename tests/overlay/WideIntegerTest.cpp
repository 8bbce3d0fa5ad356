// TWideInteger against 128-bit integer arithmetic, which holds every sum,
// difference and product of two 62-bit values exactly: signs, carries and
// borrows across limbs, and halving by powers of two rounding down.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "overlay/WideInteger.h"

namespace {

__extension__ typedef __int128 TWide;
__extension__ typedef unsigned __int128 TWideUnsigned;

// The 128-bit value as a wide integer, built from its two halves.
TWideInteger Of(TWide value) {
  const bool negative = value < 0;
  const TWideUnsigned magnitude = negative ? -static_cast<TWideUnsigned>(value) : TWideUnsigned(value);
  const TWideInteger low = TWideInteger::Shifted(uint64_t(magnitude), false, 0);
  const TWideInteger high = TWideInteger::Shifted(uint64_t(magnitude >> 64), false, 64);
  return negative ? -(low + high) : low + high;
}

TEST(WideInteger, ArithmeticAgreesWith128BitIntegers) {
  std::mt19937_64 random(5);
  // Values of every width up to 62 bits, both signs, and the edges.
  const auto value = [&random]() -> int64_t {
    const int bits = int(random() % 63);
    const int64_t magnitude = bits == 0 ? 0 : int64_t(random() >> (64 - bits));
    return random() % 2 == 0 ? magnitude : -magnitude;
  };
  for (int i = 0; i < 20000; ++i) {
    const int64_t a = value();
    const int64_t b = i % 7 == 0 ? a : value();
    const TWideInteger wa(a);
    const TWideInteger wb(b);
    ASSERT_EQ(wa + wb, Of(TWide(a) + b)) << a << " + " << b;
    ASSERT_EQ(wa - wb, Of(TWide(a) - b)) << a << " - " << b;
    ASSERT_EQ(wa * wb, Of(TWide(a) * b)) << a << " * " << b;
    ASSERT_EQ(wa < wb, a < b) << a << " < " << b;
    ASSERT_EQ(wa == wb, a == b) << a << " == " << b;
    const int shift = int(random() % 40);
    const TWide product = TWide(a) * b;
    // Rounding down: an arithmetic shift of the 128-bit value.
    const TWide floor = product >> shift;
    if (floor >= INT64_MIN && floor <= INT64_MAX) {
      ASSERT_EQ((wa * wb).FloorShifted(shift), int64_t(floor)) << a << " * " << b;
    }
  }
}

TEST(WideInteger, DoublesAreExactMultiplesOfTheirUnit) {
  EXPECT_EQ(TWideInteger::OfDouble(0.75, -2), TWideInteger(3));
  EXPECT_EQ(TWideInteger::OfDouble(-0.75, -4), TWideInteger(-12));
  EXPECT_EQ(TWideInteger::OfDouble(1e9, 0), TWideInteger(1000000000));
  EXPECT_EQ(TWideInteger::OfDouble(0x1p-1074, -1074), TWideInteger(1));
  EXPECT_EQ(TWideInteger::OfDouble(0x1p1023, 0).BitLength(), 1024);
  EXPECT_EQ(TWideInteger::OfDouble(0, -10), TWideInteger(0));
}

}  // namespace
