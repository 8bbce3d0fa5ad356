#include "core/TextFileReader.h"

#include "core/LineScan.h"

namespace {

// The whole file is in view, so every byte is at hand.
auto WholeView(const TFileReader& reader) {
  return [&reader](uint64_t pos, uint64_t&) { return reader.View() + pos; };
}

}  // namespace

bool TTextFileReader::ReadLine(char* buf, uint32_t max) { return ScanLineInto(buf, max, FPosition, Size(), WholeView(*this)); }

bool TTextFileReader::ReadLine(std::string& line) { return ScanLineInto(line, FPosition, Size(), WholeView(*this)); }
