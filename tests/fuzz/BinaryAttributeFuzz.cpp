// Reads any bytes as a binary attribute file: every record, every getter of
// every item, and reading again from positions the input names.
#include <cstdint>

#include "core/Bytes.h"
#include "tests/fuzz/FuzzFile.h"
#include "vector/BinaryAttribute.h"

namespace {

void ReadRecord(const velm::TBinaryAttributeReader& reader) {
  reader.GetClassCode();
  unsigned char blob[64];
  for (int32_t i = -1; i <= reader.GetAttributeCount(); ++i) {
    try {
      reader.GetAttributeId(i);
      reader.GetAttributeDataType(i);
      reader.GetAttribute(i);
      reader.GetIntAttribute(i);
      reader.GetDoubleAttribute(i);
      reader.GetBlobAttribute(i, blob, int32_t(sizeof blob));
    } catch (...) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".battribute");
  if (!file.Made()) return 0;
  try {
    velm::TBinaryAttributeReader reader(file.Name());
    for (int records = 0; reader.Next() && records < 10000; ++records) ReadRecord(reader);
    for (size_t k = 0; k + 4 <= size && k < 32; k += 4) {
      if (reader.SetPosition(LoadLE<int32_t>(data + k))) ReadRecord(reader);
    }
  } catch (...) {
  }
  return 0;
}
