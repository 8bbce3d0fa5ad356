// Splits arbitrary bytes as a line of fields: the quoted-field walk must never
// read past the line's terminator, whatever the quotes and backslashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  TTokenizer tokenizer(line.c_str());
  size_t total = 0;
  while (tokenizer.Next()) total += tokenizer.GetString().size();
  if (total > line.size()) __builtin_trap();
  // An exhausted line stays exhausted until the next text.
  if (tokenizer.Next()) __builtin_trap();
  return 0;
}
