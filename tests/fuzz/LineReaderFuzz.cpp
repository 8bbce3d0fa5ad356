// Reads any bytes as lines through both line readers, in both forms, and
// aborts when they disagree: the whole-file reader and the sliding reader
// with its smallest window must give the same lines, and the pieces of a
// small buffer must join up to the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/TextFileReader.h"
#include "core/TextFileReader64.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

template <class Reader>
std::vector<std::string> WholeLines(Reader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

// Every byte of the text the pieces carry, in order.
template <class Reader>
std::string PieceText(Reader& reader, uint32_t max) {
  std::string text;
  std::vector<char> buf(max + 1);
  while (reader.ReadLine(buf.data(), max)) text += buf.data();
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && std::memchr(data, 0, size)) return 0;
  TFuzzFile file(data, size, ".txt");
  if (!file.Made()) return 0;
  try {
    TTextFileReader whole(file.Name());
    TTextFileReader64 sliding(file.Name(), 0);
    const std::vector<std::string> lines = WholeLines(whole);
    if (WholeLines(sliding) != lines) std::abort();
    TTextFileReader wholeAgain(file.Name());
    TTextFileReader64 slidingAgain(file.Name(), 0);
    const uint32_t max = size > 0 ? 1 + data[0] % 16 : 1;
    if (PieceText(wholeAgain, max) != Joined(lines) || PieceText(slidingAgain, max) != Joined(lines)) std::abort();
  } catch (...) {
  }
  return 0;
}
