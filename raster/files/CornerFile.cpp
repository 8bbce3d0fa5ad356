/*
 * Moves corner files to and from cell-to-world point pairs. ReadCornerPairs copies table columns
 * into TCornerPairs, and LoadCornerPairs first loads the named file as a table of dimension 4.
 * WriteCornerFile works out the four corner cell centres from a bound, checks them and saves them
 * through a table made without a file name.
 */
#include "raster/files/CornerFile.h"

#include <algorithm>
#include <cmath>

#include "core/Coords.h"

namespace {

constexpr int32_t kCornerDimension = 4;

bool AllFinite(const double (&values)[kCornerDimension]) {
  return std::all_of(std::begin(values), std::end(values), [](double value) { return std::isfinite(value); });
}

}  // namespace

bool ReadCornerPairs(ICoords* table, bool geo, TCornerPairs& pairs) {
  if (!table || table->GetDimension() < kCornerDimension || table->GetCount() < 3) return false;
  // Rows past kMaxCount are ignored. A table of 25 rows gives a count of 10.
  pairs.count = std::min(table->GetCount(), TCornerPairs::kMaxCount);
  // With geo set, world x is read from column 1 and world y from column 0.
  const int worldX = geo ? 1 : 0;
  for (int32_t i = 0; i < pairs.count; ++i) {
    pairs.to[2 * i] = table->GetValue(i, worldX);
    pairs.to[2 * i + 1] = table->GetValue(i, 1 - worldX);
    pairs.from[2 * i] = table->GetValue(i, 2);
    pairs.from[2 * i + 1] = table->GetValue(i, 3);
  }
  return true;
}

bool LoadCornerPairs(const char* fileName, bool geo, TCornerPairs& pairs) {
  if (!fileName) return false;
  const TAutoRelease<ICoords> table(MakeCoords(fileName, kCornerDimension));
  return ReadCornerPairs(table.Get(), geo, pairs);
}

bool WriteCornerFile(const char* fileName, int32_t width, int32_t height, const double* bound) {
  if (!fileName || !bound || width < 1 || height < 1) return false;
  const double minX = bound[0], minY = bound[1], maxX = bound[2], maxY = bound[3];
  // The cell size on each axis. For example, minX 0, maxX 8 and width 4 give dx 2, so the corner x
  // values are 1 and 7.
  const double dx = (maxX - minX) / width, dy = (maxY - minY) / height;
  const double right = width - 1, bottom = height - 1;
  const double corners[4][kCornerDimension] = {
      {minX + dx / 2, maxY - dy / 2, 0, 0},
      {maxX - dx / 2, maxY - dy / 2, right, 0},
      {maxX - dx / 2, minY + dy / 2, right, bottom},
      {minX + dx / 2, minY + dy / 2, 0, bottom},
  };
  // Checking before the table is made means that a bad bound or an overflowing size leaves the
  // file untouched.
  if (!std::all_of(std::begin(corners), std::end(corners), AllFinite)) return false;
  const TAutoRelease<ICoords> table(MakeCoords(nullptr, kCornerDimension));
  if (!table) return false;
  for (const auto& corner : corners) table->Add(corner);
  return table->Save(fileName);
}
