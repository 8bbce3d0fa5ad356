// Loads any bytes as a binary index (its header's size and magic made right
// for even inputs, so entries are reached) and as a text index, and walks and
// searches what was loaded.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/Bytes.h"
#include "tests/fuzz/FuzzFile.h"
#include "vector/SpatialIndex.h"

namespace {

void Walk(velm::TSpatialIndexEx& index) {
  volatile uint64_t sink = 0;
  while (index.Next()) sink = sink + uint64_t(index.Current()->spatialPosition) + uint32_t(index.Current()->endPoint);
  index.Reset();
  if (index.Next() && index.Find(index.Current()->id)) sink = sink + uint64_t(index.Current()->attributePosition);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size >= sizeof(velm::BINDEXHEADER) && (data[size - 1] & 1) == 0) {
    StoreLE<uint64_t>(bytes.data(), bytes.size());
    std::memcpy(bytes.data() + 16, velm::BINDEX_MAGIC, sizeof velm::BINDEX_MAGIC);
  }
  TFuzzFile binary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ".bindex");
  TFuzzFile text(data, size, ".index");
  try {
    velm::TSpatialIndexEx index;
    if (binary.Made() && index.LoadBinary(binary.Name())) Walk(index);
    if (text.Made() && index.LoadText(text.Name())) Walk(index);
  } catch (...) {
  }
  return 0;
}
