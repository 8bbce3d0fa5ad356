// TMapDatabase: a tile list read into memory. A tile list is a text file that
// names one elevation tile a line:
//
//   <id>, <x1>, <y1>, <x2>, <y2>, <tile file>[, <name>...]
//
// The id is an integer as "%i" reads it (not kept); x1, y1, x2, y2 are two
// opposite corners of the tile's ground in degrees, read to single precision;
// the tile file names the tile's ".taws" file, usually without extension.
// Lines are read in pieces of at most 1022 bytes, each a line of its own;
// pieces that are no record are skipped, and reading stops after 100 pieces
// when none of them matched the five numbers. Records keep their order.
//
// Load answers false when the list cannot be opened or read. Record indexes
// outside [0, GetCount()) throw std::out_of_range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace base {

struct BOUND {
  double x1;
  double y1;
  double x2;
  double y2;
};

}  // namespace base

namespace velm {

// A bound whose copies are ordered: copying one exchanges x1 and x2 unless
// x1 < x2, and likewise y1 and y2, so a stored bound has x1 <= x2, y1 <= y2.
struct TBoundEx : base::BOUND {
  TBoundEx(double x1, double y1, double x2, double y2) : base::BOUND{x1, y1, x2, y2} {}
  TBoundEx(const TBoundEx& other);
  TBoundEx& operator=(const TBoundEx& other) = default;
};

}  // namespace velm

// Matches "%i, %f, %f, %f, %f" at the start of line as the C library's
// formatted scan does in the C locale, except that a number that is not
// finite (inf, nan, a hexadecimal float, a value beyond float range) does not
// match. On a match the four corners are stored, rounded to float.
bool ScanTileRecord(const char* line, double corners[4]);

class TMapDatabase {
 public:
  TMapDatabase() = default;
  TMapDatabase(const TMapDatabase&) = delete;
  TMapDatabase& operator=(const TMapDatabase&) = delete;
  virtual ~TMapDatabase() = default;

  // Replaces the records by those of the list; false when it cannot be
  // opened or read (the records read until then stay).
  bool Load(const char* listName);
  int32_t GetCount() const { return int32_t(files.size()); }
  velm::TBoundEx GetBound(int32_t i) const { return bounds.at(size_t(i)); }
  // The record's tile file field as a path: '\' and '/' both separate (each
  // '\' becomes '/'); a field starting with '/' is absolute, any other is
  // taken inside the list's folder as it was at Load (NameFolder of the
  // list's name: a backslash in that name is part of it).
  std::string GetFileName(int32_t i) const;
  // GetFileName followed by ".taws", unless it ends in ".taws" already.
  std::string GetTileFile(int32_t i) const;
  // Removes the records; the list's name stays until the next Load.
  void Clear();

 private:
  std::string listName;
  std::string listDir;
  std::vector<std::string> files;
  std::vector<velm::TBoundEx> bounds;
};
