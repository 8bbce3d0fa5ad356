/*
 * Builds the failure tests' fixtures through the library's spatial writer and the raster test
 * helpers, with no injection armed, so later sweeps start from complete files.
 */
#include "tests/failures/Datasets.h"

#include <velmapi.h>
#include "tests/raster/TawsFiles.h"

std::vector<double> RecordXY(int id) { return {10.0 * id, double(id), 10.0 * id + 1, id + 2.0}; }

std::vector<int64_t> WriteLineRecords(const std::string& name, bool binary, int count) {
  std::vector<int64_t> positions;
  HSPATIALWRITER sw = CreateExSW(name.c_str(), binary);
  const int counts[] = {2};
  // Each record is one part of two vertices; the position AddRecordSW answers is kept in id order,
  // so positions[id - 1] belongs to id.
  for (int id = 1; id <= count; ++id) positions.push_back(AddRecordSW(sw, id, 2, counts, RecordXY(id).data(), 1));
  FreeSW(sw);
  return positions;
}

std::string TextIndexLine(int id, int64_t position) {
  // For example id 2 at position 40 gives "2,0,40,0,0,0,1,1,0\r\n".
  return std::to_string(id) + ",0," + std::to_string(position) + ",0,0,0,1,1,0\r\n";
}

void WriteTileGroup(const std::string& folder, const std::string& list) {
  WriteFileBytes(folder + "/E010N50.taws", TawsBytes(kTawsDimension, [](int r, int c) { return r + c; }));
  WriteFileBytes(folder + "/E011N50.taws", TawsBytes(kTawsDimension, [](int r, int c) { return 1000 + r - c; }));
  WriteTileList(list, {"1, 10, 50, 11, 51, E010N50", "2, 11, 50, 12, 51, E011N50"});
}
