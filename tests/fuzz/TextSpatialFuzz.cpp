// Reads any bytes as a text spatial file: every record with all its arrays,
// and reading again from positions the input names.
#include <cstdint>

#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/SpatialFuzz.h"
#include "vector/TextSpatial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".spatial");
  if (!file.Made()) return 0;
  try {
    velm::TSpatialReader reader(file.Name());
    WalkSpatialReader(reader, data, size, 0);
  } catch (...) {
  }
  return 0;
}
