// Reads any bytes as a coordinate file in several dimensions, reads every
// value back and saves the table again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Coords.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".txt");
  if (!file.Made()) return 0;
  const std::string saved = std::string(file.Name()) + ".saved";
  for (int32_t dimension : {1, 2, 4}) {
    try {
      TCoords coords(dimension);
      coords.Load(file.Name());
      for (int point = 0; point < coords.GetCount(); ++point) {
        for (int coord = 0; coord < dimension; ++coord) coords.GetValue(point, coord);
      }
      coords.Save(saved.c_str());
    } catch (...) {
    }
  }
  std::remove(saved.c_str());
  return 0;
}
