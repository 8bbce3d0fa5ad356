#include "core/Coords.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/SaveText.h"
#include "core/TextFileReader.h"
#include "core/TextUtils.h"

namespace {

const char* const TokenBlanks = " \n\t\r";

bool IsNumberToken(const std::string& token) { return !token.empty() && (IsDigit(token[0]) || token[0] == '-'); }

// Whether a decimal number too large or too small for a double is too large:
// its first significant digit stands at a positive power of ten.
bool ExceedsDouble(const char* first, const char* last) {
  int64_t magnitude = 0;
  bool significant = false, fraction = false;
  const char* p = first;
  for (; p != last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (IsDigit(*p)) {
      significant = significant || *p != '0';
      if (significant && !fraction) ++magnitude;
      if (!significant && fraction) --magnitude;
    }
  }
  if (p == last) return magnitude > 0;
  ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t exponent = 0;
  for (; p != last; ++p) exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), INT32_MAX);
  return magnitude + (negative ? -exponent : exponent) > 0;
}

// The number at the start of a token as the C library's atof reads it in the
// C locale: decimal digits with '.', an optional exponent, 0 when there is
// none; beyond the range of double an infinity or a zero with its sign.
double ReadNumber(const std::string& token) {
  const char* first = token.data();
  const char* last = first + token.size();
  double value = 0.0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc::result_out_of_range) return value;
  const double saturated = ExceedsDouble(*first == '-' ? first + 1 : first, result.ptr) ? HUGE_VAL : 0.0;
  return *first == '-' ? -saturated : saturated;
}

// One value as "%20.10f " writes it: fixed, ten decimals, right-aligned in
// twenty characters or wider, then a blank.
void AppendValue(std::string& row, double value) {
  char digits[352];  // the widest double in fixed notation takes 321
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 10);
  const size_t length = size_t(result.ptr - digits);
  if (length < 20) row.append(20 - length, ' ');
  row.append(digits, length);
  row += ' ';
}

}  // namespace

std::vector<double>& TCoords::PointAt(int point) {
  if (point < 0 || size_t(point) >= FPoints.size()) throw std::out_of_range("invalid vector<T> subscript");
  return FPoints[size_t(point)];
}

double TCoords::GetValue(int point, int coord) { return PointAt(point)[size_t(coord)]; }

double* TCoords::GetPoint(int point) { return PointAt(point).data(); }

int TCoords::Add(const double* values) {
  FPoints.emplace_back(values, values + FDimension);
  return int(FPoints.size()) - 1;
}

bool TCoords::Delete(int point) {
  if (point < 0 || size_t(point) >= FPoints.size()) return false;
  FPoints.erase(FPoints.begin() + point);
  return true;
}

int TCoords::GetCount() { return int(FPoints.size()); }

int TCoords::GetDimension() { return FDimension; }

void TCoords::Clear() { FPoints.clear(); }

bool TCoords::Load(const char* fileName) {
  try {
    return LoadLines(fileName);
  } catch (...) {
    return false;
  }
}

bool TCoords::Save(const char* fileName) {
  try {
    return SaveLines(fileName);
  } catch (...) {
    return false;
  }
}

// The points are read aside and appended only once the whole file has been
// read and room for them made, so a load that fails leaves the table as it
// was.
bool TCoords::LoadLines(const char* fileName) {
  TTextFileReader reader(fileName);
  std::vector<std::vector<double>> loaded;
  std::string line;
  while (reader.ReadLine(line)) {
    std::vector<double> values;
    for (std::string token = NextToken(line.data(), TokenBlanks);
         values.size() < size_t(FDimension) && IsNumberToken(token); token = NextToken(nullptr, TokenBlanks)) {
      values.push_back(ReadNumber(token));
    }
    if (values.empty()) continue;
    if (values.size() < size_t(FDimension)) return false;
    loaded.push_back(std::move(values));
  }
  FPoints.reserve(FPoints.size() + loaded.size());
  std::move(loaded.begin(), loaded.end(), std::back_inserter(FPoints));
  return true;
}

bool TCoords::SaveLines(const char* fileName) {
  // "%20.10f" writes an infinity or a not-a-number as a word, which the
  // loader takes for the end of the numbers: the whole table would be lost.
  for (const std::vector<double>& point : FPoints) {
    if (!std::all_of(point.begin(), point.end(), [](double value) { return std::isfinite(value); })) return false;
  }
  std::string text;
  for (const std::vector<double>& point : FPoints) {
    for (double value : point) AppendValue(text, value);
    text += "\r\n";
  }
  return SaveText(fileName, text);
}

ICoords* MakeCoords(const char* fileName, int32_t dimension) {
  if (dimension < 1) return nullptr;
  TPtr<TCoords> coords(new TCoords(dimension));
  if (fileName && !coords->Load(fileName)) return nullptr;
  return coords.Release();
}
