// TTextFileReader64: TFileReader64 read line by line from a position that
// starts at 0. Lines end as core/LineScan.h says. Both forms of ReadLine
// answer false at the end of the file and when the bytes cannot be read
// (the position then stays); AtEnd tells the two apart.
#pragma once

#include <cstdint>
#include <string>

#include "core/FileReader64.h"

class TTextFileReader64 : public TFileReader64 {
 public:
  // The window every user asks for: 1,000,000 bytes.
  explicit TTextFileReader64(const char* name) : TTextFileReader64(name, 1000000) {}
  TTextFileReader64(const char* name, uint32_t window) : TFileReader64(name, window) {}

  uint64_t GetPos() const { return FPosition; }
  // Answers false, keeping the position, when pos is not inside the file.
  bool SetPos(uint64_t pos);
  // Whether the position is at the end of the file: after a false ReadLine,
  // true for the end and false for bytes that could not be read. A file cut
  // underneath ends at the cut.
  bool AtEnd() const { return FPosition >= FileSize(); }

  // The next line, or its next max bytes when it is longer, into buf, which
  // must hold max + 1 bytes; a zero byte follows the text.
  bool ReadLine(char* buf, uint32_t max);
  // The next line whole, whatever its length.
  bool ReadLine(std::string& line);
  // Whether the line last read runs to the end of the file without a line
  // end: a file cut inside a write ends in such a piece of a line, which
  // may have lost the rest of a number or of a field.
  bool LineUnended() const { return !FLineEnded && AtEnd(); }

 private:
  // The size as it stands now: a read that meets a cut makes it smaller.
  auto Size() const {
    return [this] { return FileSize(); };
  }
  auto AtHand() {
    return [this](uint64_t pos, uint64_t& len) { return GetAtHand(pos, len); };
  }

  uint64_t FPosition = 0;
  bool FLineEnded = false;  // the line last read was ended by a line end
};
