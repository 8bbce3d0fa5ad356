// Loads any bytes as a selection file, then checks that what the selection
// saves loads again to the same set.
#include <cstdint>

#include "tests/fuzz/FuzzFile.h"
#include "vector/Selection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile input(data, size, ".sel");
  TFuzzFile first(nullptr, 0, ".sel"), second(nullptr, 0, ".sel");
  if (!input.Made() || !first.Made() || !second.Made()) return 0;
  velm::TSelection selection;
  if (!selection.Load(input.Name())) __builtin_trap();
  if (!selection.Save(first.Name())) return 0;
  velm::TSelection again;
  if (!again.Load(first.Name()) || !again.Save(second.Name())) __builtin_trap();
  if (first.Bytes() != second.Bytes()) __builtin_trap();
  return 0;
}
