#include "vector/AttributeWriterEx.h"

#include "core/TextConvert.h"
#include "vector/DatasetName.h"
#include "vector/ValueText.h"

namespace velm {

TAttributeWriterEx::TAttributeWriterEx(const char* name, bool binary, bool appendExtension)
    : FWriter(AttributeFileName(name, binary, appendExtension), binary) {}

int64_t TAttributeWriterEx::AddRecord(int id, int userId, const char* classCode) {
  return FWriter([&](auto& writer) { return writer.AddRecord(id, userId, classCode); });
}

bool TAttributeWriterEx::AddAttribute(const char* name, const char* text) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddAttribute(name, text);
  return FWriter.GetText()->AppendAttribute(name, text);
}

bool TAttributeWriterEx::AddIntAttribute(const char* name, int value) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddIntAttribute(name, value);
  return FWriter.GetText()->AppendAttribute(name, IntToText(value).c_str());
}

bool TAttributeWriterEx::AddDoubleAttribute(const char* name, double value) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddDoubleAttribute(name, value);
  return FWriter.GetText()->AppendAttribute(name, DoubleToText(value).c_str());
}

bool TAttributeWriterEx::AddBlobAttribute(const char* name, const void* bytes, int length) {
  if (TBinaryAttributeWriter* binary = FWriter.GetBinary()) return binary->AddBlobAttribute(name, bytes, length);
  return FWriter.GetText()->AppendAttribute(name, BlobToHex(static_cast<const unsigned char*>(bytes), length).c_str());
}

}  // namespace velm
