#include "vector/SpatialIndex.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "core/Bytes.h"
#include "core/FileReader64.h"
#include "core/TextConvert.h"
#include "core/TextFileReader64.h"
#include "vector/DatasetName.h"

namespace velm {

namespace {

constexpr size_t ENTRY_SIZE = sizeof(TSpatialIndexEx::SI);
constexpr size_t FIELDS_WITH_LINKS = 15;
constexpr size_t FIELDS_WITHOUT_LINKS = 9;
// Lines of an .index file are read this many characters at a time; the rest
// of a longer line is read as a line of its own.
constexpr uint32_t LINE_LIMIT = 1023;

// A field that holds a decimal integer and nothing else but blanks around it.
template <class T>
bool ReadInteger(std::string_view field, T& value) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  return error == std::errc() && stop == end;
}

// One line of an .index file: id, reserved1, spatialPosition,
// attributePosition, minX, minY, maxX, maxY, reserved2, then optionally
// leftFace, rightFace, leftEdge, rightEdge, startPoint, endPoint.
bool ReadEntry(std::string_view line, TSpatialIndexEx::SI& entry) {
  std::string_view fields[FIELDS_WITH_LINKS];
  std::string_view rest = line;
  size_t count = 0;
  for (;;) {
    if (count == FIELDS_WITH_LINKS) return false;
    const size_t comma = rest.find(',');
    fields[count++] = rest.substr(0, comma);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (count != FIELDS_WITH_LINKS && count != FIELDS_WITHOUT_LINKS) return false;

  entry = TSpatialIndexEx::SI{};
  if (!ReadInteger(fields[0], entry.id) || !ReadInteger(fields[1], entry.reserved1) ||
      !ReadInteger(fields[2], entry.spatialPosition) || !ReadInteger(fields[3], entry.attributePosition))
    return false;
  // The fields are views into the zero-ended line, so each number ends at
  // its comma or at the end of the line.
  for (int i = 0; i < 4; ++i) entry.bound[i] = TextToDouble(fields[4 + i].data());
  entry.reserved2 = TextToDouble(fields[8].data());
  if (count == FIELDS_WITHOUT_LINKS) return true;
  int32_t* links[] = {&entry.leftFace,  &entry.rightFace,  &entry.leftEdge,
                      &entry.rightEdge, &entry.startPoint, &entry.endPoint};
  for (int i = 0; i < 6; ++i)
    if (!ReadInteger(fields[9 + i], *links[i])) return false;
  return true;
}

}  // namespace

void TSpatialIndexEx::Clear() {
  FEntries.clear();
  FHasCurrent = false;
  FAtStart = true;
}

bool TSpatialIndexEx::LoadBinary(const char* fileName) {
  Clear();
  try {
    TFileReader64 file(fileName, DATASET_WINDOW);
    const char* bytes = file.Get(0, sizeof(BINDEXHEADER));
    if (!bytes) return false;
    const auto header = LoadLE<BINDEXHEADER>(bytes);
    // The size the header vouches for bounds the walk: a file cut while it is
    // read fails at the cut rather than ending there.
    const uint64_t size = file.FileSize();
    if (header.fileSize != size || std::memcmp(header.magic, BINDEX_MAGIC, sizeof BINDEX_MAGIC) != 0) return false;
    // A piece shorter than an entry at the end of the file is ignored.
    for (uint64_t pos = sizeof(BINDEXHEADER); size - pos >= ENTRY_SIZE; pos += ENTRY_SIZE) {
      bytes = file.Get(pos, ENTRY_SIZE);
      if (!bytes) {
        Clear();
        return false;
      }
      Insert(LoadLE<SI>(bytes));
    }
  } catch (...) {
    Clear();
    return false;
  }
  return true;
}

bool TSpatialIndexEx::LoadText(const char* fileName) {
  Clear();
  try {
    TTextFileReader64 file(fileName, DATASET_WINDOW);
    char line[LINE_LIMIT + 1];
    SI entry;
    while (file.ReadLine(line, LINE_LIMIT))
      if (ReadEntry(line, entry)) Insert(entry);
    // A line that could not be read leaves an index that lacks its rest.
    if (!file.AtEnd()) {
      Clear();
      return false;
    }
  } catch (...) {
    Clear();
    return false;
  }
  return !FEntries.empty();
}

void TSpatialIndexEx::Reset() { FAtStart = true; }

bool TSpatialIndexEx::Next() {
  if (FAtStart) {
    FAtStart = false;
    FCurrent = FEntries.begin();
  } else if (FHasCurrent) {
    ++FCurrent;
  } else {
    return false;
  }
  FHasCurrent = FCurrent != FEntries.end();
  return FHasCurrent;
}

bool TSpatialIndexEx::Find(int64_t key) {
  const auto found = FEntries.find(key);
  if (found == FEntries.end()) return false;
  FCurrent = found;
  FHasCurrent = true;
  FAtStart = false;
  return true;
}

}  // namespace velm
