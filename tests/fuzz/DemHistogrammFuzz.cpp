// Reads any bytes as a height histogram file; records that load are saved and
// must load again unchanged, and weight a limited palette over a range taken
// from the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Bytes.h"
#include "core/ObjectModel.h"
#include "raster/palettes/DemHistogramm.h"
#include "raster/palettes/DemPalette.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/LargeBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".hst");
  TFuzzFile saved(nullptr, 0, ".hst");
  if (!file.Made() || !saved.Made()) return 0;
  TDemHistogramm histogram;
  if (!histogram.Load(file.Name())) return 0;
  if (histogram.GetCount() > 0) {
    if (!histogram.Save(saved.Name())) std::abort();
    TDemHistogramm again;
    if (!again.Load(saved.Name()) || again.GetCount() != histogram.GetCount()) std::abort();
    if (std::memcmp(again.GetRecords(), histogram.GetRecords(), sizeof(SHORTHISTORECORD) * size_t(again.GetCount()))) {
      std::abort();
    }
  }
  const int16_t minimum = size >= 24 ? LoadLE<int16_t>(data + 20) : 0;
  const int16_t maximum = size >= 24 ? LoadLE<int16_t>(data + 22) : 100;
  TAutoRelease<IPalette> palette(NewLimitedDemPalette(&histogram, minimum, maximum, TDemColors{}));
  return 0;
}
