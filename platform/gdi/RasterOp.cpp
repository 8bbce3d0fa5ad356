#include "platform/gdi/RasterOp.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// x ? a : b, bit by bit.
constexpr uint64_t Choose(uint64_t x, uint64_t a, uint64_t b) { return b ^ ((a ^ b) & x); }

// The operation as a tree of choices on D, S and P; with the code known at
// compile time the constant leaves fold the tree down to the operation's own
// expression (S ^ D for SRCINVERT, and so on).
template <uint8_t Code>
constexpr uint64_t Combine(uint64_t p, uint64_t s, uint64_t d) {
  constexpr auto k = [](int m) { return (Code >> m & 1) ? ~uint64_t(0) : uint64_t(0); };
  return Choose(d, Choose(s, Choose(p, k(7), k(3)), Choose(p, k(5), k(1))),
                Choose(s, Choose(p, k(6), k(2)), Choose(p, k(4), k(0))));
}

template <uint8_t Code>
void Row(uint8_t* destination, const uint8_t* source, const uint8_t* pattern, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t p, s, d;
    std::memcpy(&p, pattern + i, 8);
    std::memcpy(&s, source + i, 8);
    std::memcpy(&d, destination + i, 8);
    const uint64_t r = Combine<Code>(p, s, d);
    std::memcpy(destination + i, &r, 8);
  }
  for (; i < n; ++i) destination[i] = uint8_t(Combine<Code>(pattern[i], source[i], destination[i]));
}

template <size_t... Codes>
constexpr std::array<TRasterRow, 256> MakeRows(std::index_sequence<Codes...>) {
  return {&Row<uint8_t(Codes)>...};
}

constexpr std::array<TRasterRow, 256> kRows = MakeRows(std::make_index_sequence<256>());

// A copy needs no combining; memcpy is the fastest there is.
void CopyRow(uint8_t* destination, const uint8_t* source, const uint8_t*, size_t n) { std::memcpy(destination, source, n); }

}  // namespace

TRasterRow RasterRowFor(uint8_t code) { return code == 0xCC ? &CopyRow : kRows[code]; }

// The result depends on S when flipping S changes it for some P and D.
bool RasterUsesSource(uint8_t code) { return ((code >> 2 ^ code) & 0x33) != 0; }

bool RasterUsesPattern(uint8_t code) { return ((code >> 4 ^ code) & 0x0F) != 0; }
