// Text dataset files cut as a write cut short leaves them, and the whole
// records each cut must read as.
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

// The file cut after the first place that holds text.
inline std::string CutAfter(const std::string& whole, const std::string& text) {
  const size_t at = whole.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return at == std::string::npos ? whole : whole.substr(0, at + text.size());
}

// How many records a file cut after cut bytes holds whole, given where the
// line end after each record's last line begins.
inline size_t RecordsEndedInside(const std::vector<size_t>& lastLineEnds, size_t cut) {
  return size_t(std::count_if(lastLineEnds.begin(), lastLineEnds.end(), [cut](size_t end) { return end < cut; }));
}
