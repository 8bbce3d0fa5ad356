// Reads any bytes as a corner file, plain and geo, fits the affine transform
// to its pairs and maps a point forward and back.
#include <cstdint>

#include "raster/files/AffineTransform.h"
#include "raster/files/CornerFile.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".corners");
  if (!file.Made()) return 0;
  for (const bool geo : {false, true}) {
    TCornerPairs pairs;
    if (!LoadCornerPairs(file.Name(), geo, pairs)) continue;
    try {
      itrans::TTransform transform(pairs.to, pairs.from, pairs.count);
      double point[] = {pairs.from[0], pairs.from[1]};
      transform.Forward(point, point, 1);
      transform.Inverse(point, point, 1);
    } catch (const char*) {
    }
  }
  return 0;
}
