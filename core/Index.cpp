/*
 * Holds the keyed hashes behind the index hash tables and the null check of TStringIndex. A secret
 * pair of 64-bit words is drawn once per process from std::random_device on first use. The string
 * hash runs SipHash-1-3 under that pair: one round per 8-byte word, then three finishing rounds.
 * The integer hash mixes the key with both words by multiply and shift.
 */
#include "core/Index.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace {

struct TProcessKey {
  uint64_t k0;
  uint64_t k1;
};

const TProcessKey& ProcessKey() {
  // A function-local static is set up once, and thread-safely, so whichever hash runs first draws
  // the key and every later call sees the same one.
  static const TProcessKey key = [] {
    std::random_device device;
    // Each device() call gives an unsigned int; two of them are combined into one 64-bit word.
    const auto draw = [&device] { return (uint64_t(device()) << 32) ^ device(); };
    return TProcessKey{draw(), draw()};
  }();
  return key;
}

// b must lie in 1..63, since b of 0 would shift by 64; the rounds pass only 13, 16, 17, 21 and 32.
uint64_t RotateLeft(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct TSipState {
  uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
  }

  void Absorb(uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

uint64_t LoadWord(const char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);  // the host is little-endian, as SipHash reads words
  return word;
}

}  // namespace

uint64_t KeyedHash(std::string_view bytes) noexcept {
  const TProcessKey& key = ProcessKey();
  TSipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
              key.k1 ^ 0x7465646279746573ull};
  // The length rounded down to a multiple of 8: a 13-byte key gives 8, so one whole word is
  // absorbed and 5 bytes are left over.
  const size_t whole = bytes.size() & ~size_t(7);
  for (size_t i = 0; i < whole; i += 8) s.Absorb(LoadWord(bytes.data() + i));
  // The last word carries the leftover bytes in its low bytes and the length modulo 256 in its top
  // byte; for 13 bytes, 5 bytes fill bits 0 to 39 and 13 sits in bits 56 to 63.
  uint64_t last = uint64_t(bytes.size()) << 56;
  for (size_t i = whole; i < bytes.size(); ++i) last |= uint64_t(uint8_t(bytes[i])) << (8 * (i - whole));
  s.Absorb(last);
  s.v2 ^= 0xff;
  s.Round();
  s.Round();
  s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Two rounds of multiply and shift: each output bit depends on every key bit
// and on both secret words.
uint64_t KeyedHash(uint64_t value) noexcept {
  const TProcessKey& key = ProcessKey();
  uint64_t x = value ^ key.k0;
  x = (x ^ (x >> 32)) * 0xd6e8feb86659fd93ull;
  x ^= key.k1;
  x = (x ^ (x >> 32)) * 0xd6e8feb86659fd93ull;
  return x ^ (x >> 32);
}

std::string_view TStringIndex::View(const char* key) {
  // Building a string_view from a null pointer is undefined, so the null is refused first.
  if (!key) throw std::logic_error("a null key");
  return key;
}
