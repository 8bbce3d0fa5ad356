// The texts that carry typed attribute values. A text attribute file keeps
// every value as text, so ints, doubles and byte blocks pass through these on
// their way in and out; the binary attribute reader uses the same ones for the
// text form of its items and for a typed request of another type.
#pragma once

#include <cstdint>
#include <string>

namespace velm {

// Two lower-case hexadecimal digits per byte, high four bits first; "" for a
// length of 0. A negative length, or a null block of positive length, throws
// the text "invalid blob".
std::string BlobToHex(const unsigned char* bytes, int32_t length);

// Decodes the pairs of hexadecimal digits of the text (either case; any other
// character counts as 0; a last unpaired character is ignored) into out, but
// only when their count fits the capacity and out is not null. Answers that
// count whether or not it copied, so a caller can size its buffer.
int32_t HexToBlob(unsigned char* out, int32_t capacity, const char* text);

}  // namespace velm
