// Reads any bytes as a text attribute file: every record, every getter, and
// reading again from positions the input names.
#include <cstdint>

#include "tests/fuzz/FuzzFile.h"
#include "vector/TextAttribute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".attribute");
  if (!file.Made()) return 0;
  try {
    velm::TAttributeReader reader(file.Name());
    for (int records = 0; reader.Next() && records < 10000; ++records) {
      reader.GetClassCode();
      for (int32_t i = -1; i <= reader.GetAttributeCount(); ++i) {
        try {
          reader.GetAttributeId(i);
          reader.GetAttribute(i);
        } catch (...) {
        }
      }
    }
    for (size_t k = 0; k < size && k < 8; ++k) reader.SetPosition(int64_t(data[k]) * 3 - 5);
  } catch (...) {
  }
  return 0;
}
