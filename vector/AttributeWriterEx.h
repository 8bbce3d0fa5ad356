// TAttributeWriterEx: writes the attribute records of a dataset in the text
// or the binary format (TAttributeWriter or TBinaryAttributeWriter), chosen
// when it is built. The binary format keeps ints, doubles and byte blocks
// typed; the text format gets their text: the decimal int, the double as
// "%-.16g", the bytes as hexadecimal. Building it replaces the file;
// destroying it writes the record still open and finishes the file.
#pragma once

#include <cstdint>

#include "vector/BinaryAttribute.h"
#include "vector/FormatPair.h"
#include "vector/TextAttribute.h"

namespace velm {

class TAttributeWriterEx {
 public:
  // The file is name followed by ".battribute" or ".attribute" when
  // appendExtension is set, else name exactly.
  TAttributeWriterEx(const char* name, bool binary, bool appendExtension);
  virtual ~TAttributeWriterEx() = default;

  // Closes the open record, opens a new one and answers its position.
  int64_t AddRecord(int id, int userId, const char* classCode);
  // Append one attribute to the open record; false, with nothing written,
  // when the format refuses it (no record open).
  bool AddAttribute(const char* name, const char* text);
  bool AddIntAttribute(const char* name, int value);
  bool AddDoubleAttribute(const char* name, double value);
  bool AddBlobAttribute(const char* name, const void* bytes, int length);

 private:
  // Appends the text makeText() gives to the text file's open record.
  template <class MakeText>
  bool AppendText(const char* name, MakeText makeText);

  TFormatPair<TBinaryAttributeWriter, TAttributeWriter> FWriter;
};

}  // namespace velm
