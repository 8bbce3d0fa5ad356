// Corner files: the coordinate file of dimension 4 beside a raster whose rows
// pair a world position (columns 0 and 1) with a cell position (columns 2
// and 3, the integer position of a cell being its centre). Readers take the
// first ten rows of at least three; with the geo flag set, column 0 holds
// world y and column 1 world x.
#pragma once

#include <cstdint>

#include "include/velmapi.h"

// Up to ten corner pairs, from = cell position, to = world position, ready to
// fit a transform from cells to the world.
struct TCornerPairs {
  static constexpr int32_t kMaxCount = 10;
  double to[2 * kMaxCount];
  double from[2 * kMaxCount];
  int32_t count = 0;
};

// Reads the first min(count, 10) rows of a table of dimension 4 or more
// holding 3 rows or more; false for any other table (null included).
bool ReadCornerPairs(ICoords* table, bool geo, TCornerPairs& pairs);

// Loads fileName as a coordinate table of dimension 4 and reads its pairs;
// false when it cannot be loaded or holds fewer than 3 rows.
bool LoadCornerPairs(const char* fileName, bool geo, TCornerPairs& pairs);

// A new transform of the model (count 0) fitted to the pairs; null for any
// failure.
template <class TModel>
ITransform* FitTransform(const double* to, const double* from, int n) {
  try {
    return new TModel(to, from, n);
  } catch (...) {
    return nullptr;
  }
}

// A new transform of the model fitted to the pairs of a corner file; null for
// any failure.
template <class TModel>
ITransform* LoadCornerTransform(const char* fileName, bool geo) {
  try {
    TCornerPairs pairs;
    if (!LoadCornerPairs(fileName, geo, pairs)) return nullptr;
    return FitTransform<TModel>(pairs.to, pairs.from, pairs.count);
  } catch (...) {
    return nullptr;
  }
}

// Writes the corner file of a raster of width x height cells covering bound
// (minimum x, minimum y, maximum x, maximum y), replacing the file: the
// centres of the corner cells top left, top right, bottom right, bottom left.
// False, writing nothing, for a null name or bound, a width or height below 1
// or a corner position that is not finite; false when the file cannot be
// written. The file is replaced as SaveText replaces one (core/SaveText.h: by
// rename, or in place where a rename would change what the user had).
bool WriteCornerFile(const char* fileName, int32_t width, int32_t height, const double* bound);
