#include "vector/SpatialRecord.h"

namespace velm {

int32_t CountRecordVertices(const int* vertexCounts, const double* xy, int vectorCount) {
  if (vectorCount < 0 || (vectorCount > 0 && !vertexCounts)) throw "bad spatial record";
  int64_t total = 0;
  for (int i = 0; i < vectorCount; ++i) {
    if (vertexCounts[i] < 0) throw "bad spatial record";
    total += vertexCounts[i];
    if (total > INT32_MAX) throw "bad spatial record";
  }
  if (total > 0 && !xy) throw "bad spatial record";
  return int32_t(total);
}

}  // namespace velm
