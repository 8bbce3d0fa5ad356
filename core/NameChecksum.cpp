/*
 * Computes a 32-bit table-driven checksum of a name's bytes and formats it as lower-case
 * hexadecimal text.
 */
#include "core/NameChecksum.h"

#include <array>

#include "core/TextUtils.h"

namespace {

// Built at compile time: each entry is its index after eight shift and conditional xor steps.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x77073096u);

}  // namespace

uint32_t NameChecksum(const void* data, int32_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t reg = 0xFFFFFFFFu;
  // Four extra zero bytes push the last name bytes through the register's top. The 64-bit counter
  // keeps length plus 4 from overflowing.
  for (int64_t i = 0; i < int64_t(length) + 4; ++i) {
    const uint32_t top = reg >> 24;
    // The byte counts as a signed char: 128 and above set the upper 24 bits.
    const uint32_t b = i < length ? uint32_t(int32_t(int8_t(bytes[i]))) : 0u;
    reg = ((reg << 8) | b) ^ kTable[top];
  }
  return reg;
}

std::string CrcNameText(const char* name) {
  const std::string lower = ToLower(name);
  const uint32_t sum = NameChecksum(lower.data(), int32_t(lower.size()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result = "crcName[";
  // Eight digits, most significant first: a sum of 0x1A2B3C4D gives "crcName[1a2b3c4d]".
  for (int shift = 28; shift >= 0; shift -= 4) result += kHex[(sum >> shift) & 0xF];
  result += ']';
  return result;
}
