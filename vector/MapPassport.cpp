#include "vector/MapPassport.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/Ini.h"
#include "core/Paths.h"
#include "core/SaveText.h"
#include "core/TextConvert.h"
#include "core/TextUtils.h"
#include "vector/SpatialReaderEx.h"
#include "vector/SpatialRecord.h"

namespace velm {

namespace {

// The form under which names are compared and stored.
std::string NormalName(const char* name) { return TrimSpaces(ToUpper(name).c_str()); }

bool IsFixedKey(const std::string& key) { return key == "ALIAS" || key == "BOUND"; }

// A key that a passport file gives back as written: not empty, no '=', CR or
// LF, and no line that would read as a header or a comment.
bool IsSavableKey(const std::string& key) {
  return !key.empty() && key.find_first_of("=\r\n") == std::string::npos && key[0] != '[' && key[0] != ';';
}

// Reads "%lg,%lg,%lg,%lg" as the C library does in the classic locale, whatever
// locale the process runs under: blanks before each number skipped, one sign,
// the commas matched exactly, anything after the fourth number ignored; so
// the words of infinity and not-a-number, "+INF" and "-NAN" as they are
// written among them, give those values. A number beyond the range of double
// is read as TextToDouble reads it: the largest double as printed gives that
// double, what lies beyond it infinity, and what lies below the smallest
// subnormal a signed zero.
bool ScanBound(const std::string& text, double values[4]) {
  const char* p = text.c_str();
  const char* const end = p + text.size();
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      if (p == end || *p != ',') return false;
      ++p;
    }
    while (p != end && IsBlank(*p)) ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || *p == '-' || *p == '+') return false;
    const auto result = std::from_chars(p, end, values[k], std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
      values[k] = TextToDouble(std::string(p, result.ptr).c_str());
    } else if (result.ec != std::errc()) {
      return false;
    }
    if (negative) values[k] = -values[k];
    p = result.ptr;
  }
  return true;
}

}  // namespace

TMapPassport::TMapPassport()
    : FAttributeNames(new std::vector<std::string>), FAttributeValues(new std::vector<std::string>) {}

TMapPassport::~TMapPassport() = default;

// The passport file is the name followed by ".passport"; a name whose last
// component is blank would make it a hidden file named after nothing, or one
// named by blanks alone.
bool TMapPassport::TakeFileName(const char* path) {
  std::string name = ReplaceFileExt(path, "");
  if (IsBlankName(::GetFileName(name.c_str()).c_str())) return false;
  FFileName = std::move(name);
  return true;
}

void TMapPassport::SetFileName(const char* fileName) {
  if (!TakeFileName(fileName)) throw "no file name";
}

// Ordered by "first >= second", so that a not-a-number keeps its place.
void TMapPassport::SetBound(double x1, double y1, double x2, double y2) {
  if (x1 >= x2) std::swap(x1, x2);
  if (y1 >= y2) std::swap(y1, y2);
  FBound = {x1, y1, x2, y2};
}

void TMapPassport::Save() const {
  std::string text = "[COMMON]\r\nALIAS=" + OneLine(FAlias) + "\r\nBOUND=" + DoubleToText(FBound[0]) + ',' +
                     DoubleToText(FBound[1]) + ',' + DoubleToText(FBound[2]) + ',' + DoubleToText(FBound[3]) +
                     "\r\n";
  for (size_t i = 0; i < FAttributeValues->size(); ++i) {
    text += (*FAttributeNames)[i] + '=' + OneLine((*FAttributeValues)[i]) + "\r\n";
  }
  const std::string fileName = FFileName + ".passport";
  if (!SaveText(fileName.c_str(), text)) throw "can't write pasport";
}

bool TMapPassport::Load(const char* path) {
  FAttributeNames->clear();
  FAttributeValues->clear();
  FPositions.clear();
  const std::string passportName = ReplaceFileExt(path, ".passport");
  TakeFileName(path);
  TIni ini;
  if (!ini.LoadFile(passportName.c_str()) || !ini.ReadSection("COMMON")) return false;
  // The keys come in byte order, so ALIAS is taken before BOUND, and a bad
  // BOUND leaves the alias and the attributes that sort before it. A key
  // written after a tab may begin with '[' or ';', and one lent by a section
  // named "COMMON:..." may begin with a blank; saved again it would read as a
  // header or a comment, or be trimmed, so such a key is no attribute. A
  // section named ":COMMON" lends its keys under their own names, before
  // those of COMMON itself: a key that comes twice keeps its first place and
  // takes the later value, as a second ALIAS does, since a file that names a
  // key twice does not load.
  for (int32_t i = 0; i < ini.GetKeyCount(); ++i) {
    const std::string key = ini.GetKey(i);
    const std::string value = ini.GetValue(i);
    if (key == "ALIAS") {
      FAlias = TrimSpaces(value.c_str());
    } else if (key == "BOUND") {
      double bound[4];
      if (!ScanBound(value, bound)) return false;
      SetBound(bound[0], bound[1], bound[2], bound[3]);
    } else if (IsSavableKey(key) && NormalName(key.c_str()) == key) {
      Put(key, value);
    }
  }
  return true;
}

bool TMapPassport::Find(const char* path, bool binary) {
  const std::string dataset = ReplaceFileExt(path, "");
  TakeFileName(path);
  FAlias = ReplaceFileExt(::GetFileName(path).c_str(), "");
  try {
    TPtr<TSpatialReaderEx> reader(new TSpatialReaderEx(dataset.c_str(), binary, true));
    reader->Reset();
    // The union is kept aside until the last record is read: a read that
    // fails part way leaves the passport's bound as it was.
    std::array<double, 4> bound = FBound;
    bool taken = false;
    while (reader->Next()) {
      if (reader->GetLocal() == TXT) continue;
      const double* b = reader->GetBound();
      const std::array<double, 4> record = {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]),
                                            std::max(b[1], b[3])};
      if (!taken) {
        bound = record;
        taken = true;
      } else {
        bound = {std::min(bound[0], record[0]), std::min(bound[1], record[1]), std::max(bound[2], record[2]),
                 std::max(bound[3], record[3])};
      }
    }
    FBound = bound;
    return true;
  } catch (...) {
    return false;
  }
}

int32_t TMapPassport::Position(const std::string& key) const {
  const auto found = FPositions.find(key);
  return found == FPositions.end() ? -1 : found->second;
}

void TMapPassport::Put(const std::string& key, std::string value) {
  const auto [entry, added] = FPositions.try_emplace(key, int32_t(FAttributeNames->size()));
  if (!added) {
    (*FAttributeValues)[size_t(entry->second)] = std::move(value);
    return;
  }
  try {
    FAttributeNames->push_back(key);
    FAttributeValues->push_back(std::move(value));
  } catch (...) {
    // Out of memory: the lists stay parallel and the index names only them.
    FAttributeNames->resize(FPositions.size() - 1);
    FPositions.erase(entry);
    throw;
  }
}

std::string TMapPassport::GetAttributeIdPos(int32_t i) const {
  return i >= 0 && size_t(i) < FAttributeNames->size() ? (*FAttributeNames)[size_t(i)] : std::string();
}

std::string TMapPassport::GetAttributePos(int32_t i) const {
  return i >= 0 && size_t(i) < FAttributeValues->size() ? (*FAttributeValues)[size_t(i)] : std::string();
}

std::string TMapPassport::GetAttribute(const char* name) const {
  const int32_t i = Position(NormalName(name));
  return i < 0 ? std::string() : (*FAttributeValues)[size_t(i)];
}

bool TMapPassport::RemoveAttribute(const char* name) {
  const std::string key = NormalName(name);
  const int32_t i = IsFixedKey(key) ? -1 : Position(key);
  if (i < 0) return false;
  FAttributeValues->erase(FAttributeValues->begin() + i);
  FAttributeNames->erase(FAttributeNames->begin() + i);
  FPositions.erase(key);
  // The later attributes moved up by one.
  for (size_t later = size_t(i); later < FAttributeNames->size(); ++later) {
    FPositions[(*FAttributeNames)[later]] = int32_t(later);
  }
  return true;
}

bool TMapPassport::AddAttribute(const char* name, const char* value) {
  const std::string key = NormalName(name);
  if (IsFixedKey(key) || !IsSavableKey(key)) return false;
  Put(key, TrimSpaces(value));
  return true;
}

}  // namespace velm
