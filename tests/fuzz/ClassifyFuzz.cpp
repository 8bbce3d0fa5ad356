// Reads any bytes as a classification file, from memory and from a file; then
// checks a value against every attribute type, saves what was loaded and
// loads the saved file again. A dictionary that came from the writer must
// come back whole: saving it once more writes the same bytes.
#include <cstdint>
#include <cstdlib>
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

// Saves the dictionary, loads the file into it again and answers the bytes
// written; "" when the save was refused.
std::string SaveAndReload(TClassify& cs) {
  TFuzzFile saved(nullptr, 0, ".cls");
  if (!saved.Made() || !cs.SaveFile(saved.Name())) return std::string();
  const std::string text = saved.Bytes();
  if (!cs.LoadFile(saved.Name())) std::abort();
  return text;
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
  // The first save normalises what the input held (ids, defaults, words);
  // from then on nothing may change.
  SaveAndReload(cs);
  const std::string second = SaveAndReload(cs);
  if (second.empty()) return 0;
  if (SaveAndReload(cs) != second) std::abort();
  return 0;
}
