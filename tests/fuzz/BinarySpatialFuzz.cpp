// Reads any bytes as a binary spatial file, with the file size in its header
// made right for even-ended inputs so that the records are reached: every
// record with all its arrays and its bound, and reading again from positions
// the input names.
#include <cstdint>
#include <string>

#include "core/Bytes.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/SpatialFuzz.h"
#include "vector/BinarySpatial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Odd-ended inputs keep their own header, so the size check is fuzzed too.
  if (size >= 8 && (data[size - 1] & 1) == 0) StoreLE<uint64_t>(bytes.data(), bytes.size());
  TFuzzFile file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ".bspatial");
  if (!file.Made()) return 0;
  try {
    velm::TBinarySpatialReader64 reader(file.Name());
    WalkSpatialReader(reader, data, size, 1);
    volatile double sink = reader.GetBound()[0] + reader.GetBound()[3];
    (void)sink;
  } catch (...) {
  }
  return 0;
}
