#include "core/TextFileReader64.h"

#include "core/LineScan.h"

bool TTextFileReader64::SetPos(uint64_t pos) {
  if (pos >= FileSize()) return false;
  FPosition = pos;
  return true;
}

bool TTextFileReader64::ReadLine(char* buf, uint32_t max) {
  return ScanLineInto(buf, max, FPosition, Size(), AtHand(), &FLineEnded);
}

bool TTextFileReader64::ReadLine(std::string& line) {
  return ScanLineInto(line, FPosition, Size(), AtHand(), &FLineEnded);
}
