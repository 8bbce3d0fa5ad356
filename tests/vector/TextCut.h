// Text dataset files cut as a write-out cut short leaves them (the piece
// written followed by zeros, where the file reached before the write), and
// the whole records each cut must read as.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

struct TTextCut {
  const char* label;
  std::string endsAfter;  // the file is cut after the first place that holds this
  size_t records;         // the records whole before the cut
};

// The zeros a cut write-out leaves after its piece.
inline const std::string kCutZeros(100, '\0');

// The file cut after the first place that holds text.
inline std::string CutAfter(const std::string& whole, const std::string& text) {
  const size_t at = whole.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return (at == std::string::npos ? whole : whole.substr(0, at + text.size())) + kCutZeros;
}

// How many records a file cut after cut bytes holds whole, given where the
// line end after each record's last line begins.
inline size_t RecordsEndedInside(const std::vector<size_t>& lastLineEnds, size_t cut) {
  return size_t(std::count_if(lastLineEnds.begin(), lastLineEnds.end(), [cut](size_t end) { return end < cut; }));
}
