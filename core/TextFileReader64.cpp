/*
 * Both ReadLine forms record where the scan began and hand its answer to LineRead, which undoes a
 * scan that a zero byte stopped.
 */
#include "core/TextFileReader64.h"

#include "core/LineScan.h"

bool TTextFileReader64::SetPos(uint64_t pos) {
  if (pos >= FileSize()) return false;
  FPosition = pos;
  // Clearing the flag lets AtEnd and the next read start afresh at pos.
  FAtZero = false;
  return true;
}

bool TTextFileReader64::ReadLine(char* buf, uint32_t max) {
  const uint64_t start = FPosition;
  return LineRead(start, ScanLineInto(buf, max, FPosition, Size(), AtHand(), ZeroStop()));
}

bool TTextFileReader64::ReadLine(std::string& line) {
  const uint64_t start = FPosition;
  return LineRead(start, ScanLineInto(line, FPosition, Size(), AtHand(), ZeroStop()));
}

bool TTextFileReader64::LineRead(uint64_t start, bool moved) {
  if (!FAtZero) return moved;
  // A later read starts at the line's start again.
  FPosition = start;
  return false;
}
