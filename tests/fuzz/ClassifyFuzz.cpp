// Reads any bytes as a classification file, from memory and from a file; then
// checks a value against every attribute type and saves what was loaded, and
// loads the saved file again.
#include <cstdint>
#include <string>

#include "classify/Classify.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

void Exercise(TClassify& cs, const std::string& probe) {
  for (int32_t i = 0; i < cs.GetAttributeCount(); ++i) {
    TAttribute* attribute = cs.GetAttribute(cs.GetAttributeId(i).c_str());
    if (!attribute) continue;
    attribute->CheckString(probe.c_str());
    attribute->FindValueIndex(probe.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string probe = text.substr(0, text.find('\0')).substr(0, 16);
  TClassify cs;
  try {
    cs.LoadMemory(text.data(), int32_t(text.size()));
    Exercise(cs, probe);
  } catch (...) {
  }
  TFuzzFile file(data, size, ".cls");
  if (!file.Made()) return 0;
  try {
    if (cs.LoadFile(file.Name())) Exercise(cs, probe);
  } catch (...) {
  }
  TFuzzFile saved(data, 0, ".cls");
  if (!saved.Made()) return 0;
  try {
    if (cs.SaveFile(saved.Name())) cs.LoadFile(saved.Name());
  } catch (...) {
  }
  return 0;
}
