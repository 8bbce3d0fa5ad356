// The four dataset writers that the writer tests run through, each by the
// kind of record it stores and its format.
#pragma once

struct TDatasetWriter {
  const char* label;
  bool attribute;
  bool binary;

  const char* Extension() const {
    if (attribute) return binary ? ".battribute" : ".attribute";
    return binary ? ".bspatial" : ".spatial";
  }
};

inline constexpr TDatasetWriter kDatasetWriters[] = {
    {"TextSpatial", false, false},
    {"BinarySpatial", false, true},
    {"TextAttribute", true, false},
    {"BinaryAttribute", true, true},
};
