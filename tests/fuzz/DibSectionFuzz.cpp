// Reads any bytes as a BMP image into a bitmap wrapper and touches every
// pixel of what was made.
#include <cstdint>
#include <cstring>

#include "raster/drawing/DibSection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  try {
    mt::TDibSection dib(data, int(size), nullptr);
    uint32_t sum = 0;
    for (int y = -1; y <= dib.GetHeight(); ++y) {
      const uint8_t* row = dib.GetLine(y);
      if (!row) continue;
      for (int i = 0; i < 3 * dib.GetWidth(); ++i) sum += row[i];
    }
    dib.MakeMask(sum & 0xFFFFFF);
  } catch (const char*) {
  } catch (const mt::MtException&) {
  }
  return 0;
}
