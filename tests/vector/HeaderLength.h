// The binary dataset files whose leading 64-bit length says where their
// records end: what a reader walks in bytes given another length.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "tests/core/FileTestFolder.h"

// A file's bytes, the length its header is given, and the ids a reader
// walks there.
struct TLengthCase {
  const char* what;
  uint64_t length;
  std::string bytes;
  std::vector<int> ids;
};

// Writes bytes to path with their length field set to length, and answers
// the ids the Reader walks there; the reader's size is the file's.
template <class Reader>
std::vector<int> IdsReadWithLength(const std::string& path, std::string bytes, uint64_t length) {
  StoreLE<uint64_t>(bytes.data(), length);
  WriteBytes(path, bytes);
  Reader reader(path.c_str());
  EXPECT_EQ(reader.GetSize(), int64_t(bytes.size()));
  std::vector<int> ids;
  while (reader.Next()) ids.push_back(reader.GetId());
  return ids;
}
