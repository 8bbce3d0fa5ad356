#include "raster/terrain/TileList.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/Paths.h"
#include "core/TextFileReader64.h"
#include "core/TextUtils.h"

namespace velm {

TBoundEx::TBoundEx(const TBoundEx& other) : base::BOUND(other) {
  if (!(x1 < x2)) std::swap(x1, x2);
  if (!(y1 < y2)) std::swap(y1, y2);
}

}  // namespace velm

namespace {

// The longest piece of a line handled as one line.
constexpr uint32_t kPieceLength = 1022;
// Pieces read without any match before a list is given up as no tile list.
constexpr int32_t kPiecesWithoutMatch = 100;

bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsHexMarker(char c) { return c == 'x' || c == 'X'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

template <class Predicate>
const char* SkipWhile(const char* p, Predicate is) {
  while (is(*p)) ++p;
  return p;
}

// "%i": [sign] 0x hex digits ("0x" alone reads 0), 0 octal digits, or
// decimal digits. Answers the end of the integer, or null.
const char* ScanInteger(const char* p) {
  p = SkipBlanks(p);
  if (IsSign(*p)) ++p;
  if (*p == '0') {
    ++p;
    if (IsHexMarker(*p)) return SkipWhile(p + 1, IsHexDigit);
    return SkipWhile(p, IsOctalDigit);
  }
  if (!IsDigit(*p)) return nullptr;
  return SkipWhile(p, IsDigit);
}

// Whether a number float cannot hold is below 1 (an underflow, not an
// overflow): the sign of the exponent decides for values no double holds.
bool IsTiny(std::string_view text, bool negativeExponent) {
  double value;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return std::fabs(value) < 1;
  return negativeExponent;
}

// "%f": [sign] digits with at most one '.' and at least one digit, then an
// optional e or E with an optional sign and digits; a marker without digits is
// taken and adds nothing. Answers the end of the number with the value rounded
// to float, or null for no number, a hexadecimal float or a value beyond float
// range (a value too small for float reads as 0, as the C library's does).
const char* ScanFloat(const char* p, float& value) {
  p = SkipBlanks(p);
  std::string text;
  if (IsSign(*p)) {
    if (*p == '-') text += '-';
    ++p;
  }
  const char* mantissa = p;
  p = SkipWhile(p, IsDigit);
  if (*p == '.') p = SkipWhile(p + 1, IsDigit);
  const bool hasDigit = IsDigit(*mantissa) || (*mantissa == '.' && IsDigit(mantissa[1]));
  if (!hasDigit || (*mantissa == '0' && IsHexMarker(mantissa[1]))) return nullptr;
  text.append(mantissa, p);
  bool negativeExponent = false;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = ++p;
    if (IsSign(*p)) ++p;
    if (IsDigit(*p)) {
      negativeExponent = *exponent == '-';
      p = SkipWhile(p, IsDigit);
      text += 'e';
      text.append(*exponent == '+' ? exponent + 1 : exponent, p);
    }
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return nullptr;
  if (error == std::errc::result_out_of_range) {
    if (!IsTiny(text, negativeExponent)) return nullptr;
    value = text[0] == '-' ? -0.0f : 0.0f;
  } else if (error != std::errc() || !std::isfinite(value)) {
    return nullptr;
  }
  return p;
}

// The tile file field: the sixth piece of the line cut at commas, empty
// pieces not counted, trimmed; "" when there is none.
std::string TileFileField(char* line) {
  NextToken(line, ",");
  std::string field;
  for (int i = 0; i < 5; ++i) field = NextToken(nullptr, ",");
  return TrimSpaces(field.c_str());
}

}  // namespace

bool ScanTileRecord(const char* line, double corners[4]) {
  const char* p = ScanInteger(line);
  float values[4];
  for (float& value : values) {
    if (!p || *p != ',') return false;
    p = ScanFloat(p + 1, value);
  }
  if (!p) return false;
  for (int i = 0; i < 4; ++i) corners[i] = values[i];
  return true;
}

bool TMapDatabase::Load(const char* name) {
  Clear();
  try {
    TTextFileReader64 reader(name);
    listName = name;
    listDir = NameFolder(name);
    char piece[kPieceLength + 1];
    int32_t pieces = 0;
    int32_t matched = 0;
    while (reader.ReadLine(piece, kPieceLength)) {
      if (++pieces > kPiecesWithoutMatch && matched == 0) return true;
      double corners[4];
      if (!ScanTileRecord(piece, corners)) continue;
      ++matched;
      std::string field = TileFileField(piece);
      if (field.empty()) continue;
      bounds.push_back(velm::TBoundEx(corners[0], corners[1], corners[2], corners[3]));
      files.push_back(std::move(field));
    }
    return reader.GetPos() == reader.FileSize();
  } catch (...) {
    return false;
  }
}

std::string TMapDatabase::GetFileName(int32_t i) const {
  std::string field = files.at(size_t(i));
  const bool absolute = field.front() == '/';
  for (char& c : field) {
    if (c == '\\') c = '/';
  }
  return absolute ? field : listDir + field;
}

std::string TMapDatabase::GetTileFile(int32_t i) const {
  static constexpr std::string_view kExtension = ".taws";
  std::string path = GetFileName(i);
  if (!std::string_view(path).ends_with(kExtension)) path += kExtension;
  return path;
}

void TMapDatabase::Clear() {
  files.clear();
  bounds.clear();
}
