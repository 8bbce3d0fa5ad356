// Reads any bytes as sectioned text, from a file and from a memory block, and
// asks every question of what was loaded.
#include <cstdint>
#include <string>

#include "core/Ini.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

void ReadAll(TIni& ini) {
  const int32_t sections = ini.ReadSections();
  for (int32_t s = -1; s <= sections; ++s) {
    const std::string section = ini.GetSection(s);
    ini.ReadSection(section.c_str());
    for (int32_t k = -1; k <= ini.GetKeyCount(); ++k) {
      ini.ReadString(section.c_str(), ini.GetKey(k).c_str(), ini.GetValue(k).c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIni memory;
  try {
    memory.LoadBuffer(reinterpret_cast<const char*>(data), int32_t(size));
  } catch (...) {
  }
  ReadAll(memory);

  TFuzzFile file(data, size, ".ini");
  if (!file.Made()) return 0;
  TIni ini;
  try {
    ini.LoadFile(file.Name());
  } catch (...) {
  }
  ReadAll(ini);
  return 0;
}
