// Reads any bytes as a sign file, and again as the block of a first sign
// named "Z" (a sign header and a BMP image) behind a valid start; every sign
// of a library that opens is measured, drawn, recoloured, unloaded and drawn
// again.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/Bytes.h"
#include "raster/drawing/SignLibrary.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/gdi/TestDc.h"

namespace {

void Exercise(const uint8_t* data, size_t size) {
  TFuzzFile file(data, size, ".pgm");
  if (!file.Made()) return;
  try {
    TPgm signs(file.Name());
    TTestDc dc(32, 32, RGB(10, 20, 30));
    for (int i = -1; i <= signs.Count(); ++i) {
      try {
        signs.GetWidth(i);
      } catch (const std::out_of_range&) {
      }
      signs.Draw(dc.Dc(), 16, 16, i);
      signs.Recolor(i, RGB(0, 0, 0), RGB(255, 0, 0));
      signs.Draw(dc.Dc(), 0, 31, i);
      signs.Unload(i);
      signs.Recolor(i, RGB(255, 255, 255), RGB(0, 0, 0));
    }
  } catch (const char*) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Exercise(data, size);
  std::string framed(16, '\0');
  char lengths[4];
  StoreLE<uint32_t>(lengths, 1);
  framed.append(lengths, 4);
  framed += 'Z';
  StoreLE<uint32_t>(lengths, uint32_t(size));
  framed.append(lengths, 4);
  framed.append(reinterpret_cast<const char*>(data), size);
  Exercise(reinterpret_cast<const uint8_t*>(framed.data()), framed.size());
  return 0;
}
