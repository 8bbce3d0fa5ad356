// Reads any bytes as a coordinate file in several dimensions, reads every
// value back and saves the table again.
#include <cstdint>

#include "core/Coords.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".txt");
  TFuzzFile saved(nullptr, 0, ".txt");
  if (!file.Made() || !saved.Made()) return 0;
  for (int32_t dimension : {1, 2, 4}) {
    try {
      TCoords coords(dimension);
      coords.Load(file.Name());
      for (int point = 0; point < coords.GetCount(); ++point) {
        for (int coord = 0; coord < dimension; ++coord) coords.GetValue(point, coord);
      }
      coords.Save(saved.Name());
    } catch (...) {
    }
  }
  return 0;
}
