#include "vector/Selection.h"

#include <string>

#include "core/SaveText.h"
#include "core/TextConvert.h"
#include "core/TextFileReader.h"
#include "core/TextUtils.h"

namespace velm {

namespace {

const uint32_t kMaxLine = 2047;
const char kSeparators[] = ".,;\t\r\n";

}  // namespace

TSelection::TSelection() : FIds(new std::set<int32_t>) {}

TSelection::~TSelection() = default;

bool TSelection::Load(const char* fileName) {
  try {
    TPtr<TTextFileReader> file(new TTextFileReader(fileName));
    char line[kMaxLine + 1];
    while (file->ReadLine(line, kMaxLine)) {
      // The token alone: read from the line, TextToInt would skip a tab that
      // ends a token of blanks.
      const std::string token = NextToken(line, kSeparators);
      if (!token.empty()) Add(TextToInt(token.c_str()));
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TSelection::Save(const char* fileName) const {
  try {
    std::string text;
    for (const int32_t id : *FIds) text += IntToText(id) + "\r\n";
    return SaveText(fileName, text);
  } catch (...) {
    return false;
  }
}

}  // namespace velm
