/*
 * Adds attributes through the format the pair holds: the binary writer takes typed values, and the
 * text writer takes their text. Each conversion is passed to AppendText as a lambda, not made
 * beforehand, so a memory failure while making the text happens where AppendText can catch it,
 * drop the open record and rethrow.
 */
#include "vector/AttributeWriterEx.h"

#include <new>
#include <string>

#include "core/TextConvert.h"
#include "vector/DatasetName.h"
#include "vector/ValueText.h"

namespace velm {

TAttributeWriterEx::TAttributeWriterEx(const char* name, bool binary, bool appendExtension)
    : FWriter(AttributeFileName(name, binary, appendExtension), binary) {}

int64_t TAttributeWriterEx::AddRecord(int id, int userId, const char* classCode) {
  // Both writers share this signature, so one generic lambda serves either format.
  return FWriter([&](auto& writer) { return writer.AddRecord(id, userId, classCode); });
}

bool TAttributeWriterEx::AddAttribute(const char* name, const char* text) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddAttribute(name, text);
  return FWriter.GetText()->AppendAttribute(name, text);
}

bool TAttributeWriterEx::AddIntAttribute(const char* name, int value) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddIntAttribute(name, value);
  // The lambda defers IntToText until AppendText can guard it.
  return AppendText(name, [value] { return IntToText(value); });
}

bool TAttributeWriterEx::AddDoubleAttribute(const char* name, double value) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddDoubleAttribute(name, value);
  return AppendText(name, [value] { return DoubleToText(value); });
}

bool TAttributeWriterEx::AddBlobAttribute(const char* name, const void* bytes, int length) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddBlobAttribute(name, bytes, length);
  // The hex text is twice the length of the blob, so long blobs are most likely to fail for memory
  // here.
  return AppendText(name, [bytes, length] { return BlobToHex(static_cast<const unsigned char*>(bytes), length); });
}

// An attribute whose text cannot be made (no memory for it) cannot be
// stored: its record is lost, as for any attribute that cannot be stored.
template <class MakeText>
bool TAttributeWriterEx::AppendText(const char* name, MakeText makeText) {
  TAttributeWriter* text = FWriter.GetText();
  std::string value;
  try {
    value = makeText();
  } catch (const std::bad_alloc&) {
    // Dropping the record keeps one that lacks this attribute out of the file; the caller still
    // sees the bad_alloc.
    text->DropRecord();
    throw;
  }
  // False when the text writer refuses, as when no record is open.
  return text->AppendAttribute(name, value.c_str());
}

}  // namespace velm
