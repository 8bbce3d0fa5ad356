// TTextFileReader64: TFileReader64 read line by line from a position that
// starts at 0. Lines end as core/LineScan.h says. Both forms of ReadLine
// answer false at the end of the text and when the bytes cannot be read
// (the position then stays); AtEnd tells the two apart.
//
// The text ends at the end of the file, and, for a reader made with
// zeroEndsText, at a zero byte: the library's text writers leave one where a
// write-out of theirs is not whole yet (its first byte, written last) and
// after the piece a cut one left (zeros the file reached before the write),
// so a line that meets a zero byte is no line, whatever it holds before it.
// A last line without a line end is a line.
#pragma once

#include <cstdint>
#include <string>

#include "core/FileReader64.h"

class TTextFileReader64 : public TFileReader64 {
 public:
  // The window every user asks for: 1,000,000 bytes.
  explicit TTextFileReader64(const char* name) : TTextFileReader64(name, 1000000) {}
  TTextFileReader64(const char* name, uint32_t window, bool zeroEndsText = false)
      : TFileReader64(name, window), FZeroEndsText(zeroEndsText) {}

  uint64_t GetPos() const { return FPosition; }
  // Answers false, keeping the position, when pos is not inside the file.
  bool SetPos(uint64_t pos);
  // Whether the position is at the end of the text: after a false ReadLine,
  // true for the end and false for bytes that could not be read. A file cut
  // underneath ends at the cut.
  bool AtEnd() const { return FAtZero || FPosition >= FileSize(); }

  // The next line, or its next max bytes when it is longer, into buf, which
  // must hold max + 1 bytes; a zero byte follows the text.
  bool ReadLine(char* buf, uint32_t max);
  // The next line whole, whatever its length.
  bool ReadLine(std::string& line);

 private:
  // The size as it stands now: a read that meets a cut makes it smaller.
  auto Size() const {
    return [this] { return FileSize(); };
  }
  auto AtHand() {
    return [this](uint64_t pos, uint64_t& len) { return GetAtHand(pos, len); };
  }
  bool* ZeroStop() { return FZeroEndsText ? &FAtZero : nullptr; }
  // A scan from start that met a zero byte read no line: the position goes
  // back to its start.
  bool LineRead(uint64_t start, bool moved);

  uint64_t FPosition = 0;
  bool FZeroEndsText;
  bool FAtZero = false;  // the line at the position meets a zero byte
};
