/*
 * Validates the arrays handed to a writer with a record, summing the vertex counts in 64 bits, and
 * computes the bound of a record's x,y pairs.
 */
#include "vector/SpatialRecord.h"

#include <algorithm>

namespace velm {

int32_t CountRecordVertices(const int* vertexCounts, const double* xy, int vectorCount) {
  if (vectorCount < 0 || (vectorCount > 0 && !vertexCounts)) throw "bad spatial record";
  int64_t total = 0;
  for (int i = 0; i < vectorCount; ++i) {
    if (vertexCounts[i] < 0) throw "bad spatial record";
    total += vertexCounts[i];
    // The check runs after each add: counts {INT32_MAX, 1} reach 2147483648 at the second vector
    // and throw.
    if (total > INT32_MAX) throw "bad spatial record";
  }
  if (total > 0 && !xy) throw "bad spatial record";
  return int32_t(total);
}

void VertexBound(const double* xy, int32_t vertexCount, double bound[4]) {
  std::fill(bound, bound + 4, 0.0);
  for (int32_t k = 0; k < vertexCount; ++k) {
    const double x = xy[2 * k];
    const double y = xy[2 * k + 1];
    bound[0] = k == 0 ? x : std::min(bound[0], x);
    bound[1] = k == 0 ? y : std::min(bound[1], y);
    bound[2] = k == 0 ? x : std::max(bound[2], x);
    bound[3] = k == 0 ? y : std::max(bound[3], y);
  }
}

}  // namespace velm
