/*
 * Converts byte blocks to hexadecimal text and back. HexToBlob always answers the pair count, so a
 * caller can call it once with null out to size a buffer, then again to copy.
 */
#include "vector/ValueText.h"

#include <cstring>

namespace velm {

namespace {

const char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

std::string BlobToHex(const unsigned char* bytes, int32_t length) {
  if (length < 0 || (length > 0 && !bytes)) throw "invalid blob";
  std::string text(size_t(length) * 2, '0');
  for (int32_t k = 0; k < length; ++k) {
    // For the byte 0x3c, the high nibble 3 gives '3' and the low nibble 12 gives 'c'.
    text[size_t(k) * 2] = kHexDigits[bytes[k] >> 4];
    text[size_t(k) * 2 + 1] = kHexDigits[bytes[k] & 15];
  }
  return text;
}

int32_t HexToBlob(unsigned char* out, int32_t capacity, const char* text) {
  if (!text) return 0;
  // For "ab1", strlen is 3, giving one pair that decodes to 0xab; the trailing '1' is dropped.
  const size_t pairs = std::strlen(text) / 2;
  if (pairs > size_t(INT32_MAX)) return INT32_MAX;
  const int32_t count = int32_t(pairs);
  if (!out || count > capacity) return count;
  for (int32_t k = 0; k < count; ++k) {
    out[k] = static_cast<unsigned char>(HexValue(text[2 * k]) << 4 | HexValue(text[2 * k + 1]));
  }
  return count;
}

}  // namespace velm
