// Reads any bytes as a tile list, and every line of it through the record
// scan, and aborts when a record comes back without its tile field or with
// a bound that is not ordered.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "raster/MapDatabase.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  double corners[4];
  ScanTileRecord(text.c_str(), corners);
  TFuzzFile file(data, size, ".txt");
  if (!file.Made()) return 0;
  TMapDatabase database;
  if (!database.Load(file.Name())) return 0;
  for (int32_t i = 0; i < database.GetCount(); ++i) {
    const velm::TBoundEx bound = database.GetBound(i);
    if (!(bound.x1 <= bound.x2) || !(bound.y1 <= bound.y2)) std::abort();
    if (database.GetFileName(i).empty() || database.GetTileFile(i).size() < 5) std::abort();
  }
  return 0;
}
