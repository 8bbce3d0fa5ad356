// The decimal integer at the start of a text, read the way the C library's
// atoi reads it but without consulting the locale: blanks (bytes 9..13 and 32)
// skipped, one optional sign, then digits up to the first other character.
// A text without digits gives 0; a value beyond 32 bits is clamped to the
// nearest 32-bit limit.
#pragma once

#include <cstdint>

namespace velm {

int32_t LeadingInt(const char* text);

}  // namespace velm
