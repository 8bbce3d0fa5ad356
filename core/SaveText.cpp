#include "core/SaveText.h"

#include <cstdio>

#include "core/File.h"

bool SaveText(const char* fileName, std::string_view text) {
  try {
    TFile file(fileName, "wb");
    if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size()) return false;
    return file.Close();
  } catch (...) {
    return false;
  }
}
