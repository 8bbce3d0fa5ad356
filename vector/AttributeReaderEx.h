// TAttributeReaderEx: reads the attribute records of a dataset in the text or
// the binary format (TAttributeReader or TBinaryAttributeReader), chosen when
// it is built. A binary file keeps each value's DataType; a text file keeps
// text only, so its every attribute reports DataType 5 and the typed getters
// convert the value text: TextToAnyDouble, the leading decimal integer, the
// hexadecimal bytes. Building it throws what the format reader throws on
// opening; the getters throw "attribute index out of range" for an index
// outside the record (the text value getter takes -1 for the class code).
#pragma once

#include <cstdint>
#include <string>

#include "vector/BinaryAttribute.h"
#include "vector/FormatPair.h"
#include "vector/TextAttribute.h"

namespace velm {

class TAttributeReaderEx {
 public:
  // The file is name followed by ".battribute" or ".attribute" when
  // appendExtension is set, else name exactly.
  TAttributeReaderEx(const char* name, bool binary, bool appendExtension);
  virtual ~TAttributeReaderEx() = default;

  void Reset() {
    FReader([](auto& reader) { reader.Reset(); });
  }
  bool Next() {
    return FReader([](auto& reader) { return reader.Next(); });
  }
  bool SetPosition(int64_t position) {
    return FReader([&](auto& reader) { return reader.SetPosition(position); });
  }
  int GetId() {
    return FReader([](auto& reader) { return reader.GetId(); });
  }
  int GetUserId() {
    return FReader([](auto& reader) { return reader.GetUserId(); });
  }
  std::string GetClassCode() {
    return FReader([](auto& reader) { return reader.GetClassCode(); });
  }
  int GetAttributeCount() {
    return FReader([](auto& reader) { return reader.GetAttributeCount(); });
  }
  std::string GetAttributeId(int i) {
    return FReader([&](auto& reader) { return reader.GetAttributeId(i); });
  }
  std::string GetAttribute(int i) {
    return FReader([&](auto& reader) { return reader.GetAttribute(i); });
  }
  int64_t GetPosition() {
    return FReader([](auto& reader) { return reader.GetPosition(); });
  }
  int64_t GetSize() {
    return FReader([](auto& reader) { return reader.GetSize(); });
  }

  int GetAttributeDataType(int i);
  double GetDoubleAttribute(int i);
  int GetIntAttribute(int i);
  // The blob's byte count; the bytes reach buf only when they fit its size.
  int GetBlobAttribute(int i, void* buf, int size);

 private:
  TFormatPair<TBinaryAttributeReader, TAttributeReader> FReader;
};

}  // namespace velm
