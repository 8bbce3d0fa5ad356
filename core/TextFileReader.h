// TTextFileReader: TFileReader read line by line from a position that starts
// at 0. Lines end as core/LineScan.h says. Both forms of ReadLine answer false
// at the end of the file.
#pragma once

#include <cstdint>
#include <string>

#include "core/FileReader.h"

class TTextFileReader : public TFileReader {
 public:
  explicit TTextFileReader(const char* name) : TFileReader(name) {}

  // The next line, or its next max bytes when it is longer, into buf, which
  // must hold max + 1 bytes; a zero byte follows the text.
  bool ReadLine(char* buf, uint32_t max);
  // The next line whole, whatever its length.
  bool ReadLine(std::string& line);

 private:
  uint64_t FPosition = 0;
};
