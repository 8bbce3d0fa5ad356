// The line records that the writer tests fill their room with: ten vertices
// a record, and their heights, different for every record and exact in both
// the binary and the text format.
#pragma once

#include <vector>

inline constexpr int kVertices = 10;

inline std::vector<double> LineOf(int record) {
  std::vector<double> xy(2 * kVertices);
  for (int k = 0; k < kVertices; ++k) {
    xy[2 * k] = 1000.5 + record + k;
    xy[2 * k + 1] = -2000.25 - record * 0.5 - k;
  }
  return xy;
}

inline std::vector<double> HeightsOf(int record) {
  std::vector<double> z(kVertices);
  for (int k = 0; k < kVertices; ++k) z[k] = record * 0.25 + k;
  return z;
}
