// Small datasets for the failure tests, written without any failure
// injected: line records and text index lines through the client header, and
// a tile group of two tiles byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The vertices of line record id: two, at (10 id, id) and (10 id + 1, id + 2).
std::vector<double> RecordXY(int id);
// Writes the line records 1..count to the spatial file of that exact name;
// answers their positions.
std::vector<int64_t> WriteLineRecords(const std::string& name, bool binary, int count);
// The text index line (with CR LF) of the entry of id at position, bound
// (0, 0)-(1, 1).
std::string TextIndexLine(int id, int64_t position);

// The side of the group's tiles: each gives 32 rows and columns.
constexpr int kTawsDimension = 33;
// Two tiles side by side and their list: E010N50, cell (r, c) = r + c, and
// E011N50 east of it, cell (r, c) = 1000 + r - c.
void WriteTileGroup(const std::string& folder, const std::string& list);
