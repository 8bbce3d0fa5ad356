// Coordinate tables: TCoords, the ICoords of the client header, holds points
// of a fixed dimension, each a run of that many doubles, in insertion order,
// and reads and writes them as a coordinate file:
//   one point a line; reading takes blank-separated tokens (blank, tab, CR,
//   LF), a token counts as a number when it begins with a digit or '-', the
//   numbers of a line end at its first other token, and at most dimension of
//   them count; a line without numbers is skipped, a line with fewer than
//   dimension numbers fails the load. Writing gives every value as "%20.10f "
//   and ends every point with CR LF. Lines may be of any length.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ObjectModel.h"

class TCoords : public TApiObject<ICoords> {
 public:
  explicit TCoords(int32_t dimension) : FDimension(dimension) {}

  // Both throw std::out_of_range("invalid vector<T> subscript") for a point
  // index outside 0..count-1; coord is the caller's to keep in range.
  double GetValue(int point, int coord) override;
  double* GetPoint(int point) override;
  int Add(const double* values) override;
  bool Delete(int point) override;
  int GetCount() override;
  int GetDimension() override;
  void Clear() override;
  // Appends the points of the file; false, the table as it was, when it
  // cannot be read, a line holds too few numbers or memory runs out.
  bool Load(const char* fileName) override;
  // Replaces the file with every point, as SaveText replaces a file
  // (core/SaveText.h: by rename, or in place where a rename would change what
  // the user had); false when it cannot be made, written, flushed or closed,
  // and false without writing when a value is not finite (an infinity or a
  // not-a-number would not load back).
  bool Save(const char* fileName) override;

 private:
  std::vector<double>& PointAt(int point);
  bool LoadLines(const char* fileName);
  bool SaveLines(const char* fileName);

  int32_t FDimension;
  // Each point's values have their own storage, so an array handed out by
  // GetPoint stays in place while other points come and go.
  std::vector<std::vector<double>> FPoints;
};

// A new table (count 0) of the dimension, loaded from fileName when it is not
// null; null when the dimension is below 1 or the load fails. Out of memory
// throws.
ICoords* MakeCoords(const char* fileName, int32_t dimension);
