/*
 * Typed getters over whichever format reader the pair holds: the binary reader answers from its
 * stored types, while the text reader keeps only text, so each getter here converts that text
 * instead. Untyped calls go straight to either reader through the pair.
 */
#include "vector/AttributeReaderEx.h"

#include "core/TextConvert.h"
#include "vector/DatasetName.h"
#include "vector/ValueText.h"

namespace velm {

TAttributeReaderEx::TAttributeReaderEx(const char* name, bool binary, bool appendExtension)
    : FReader(AttributeFileName(name, binary, appendExtension), binary) {}

int TAttributeReaderEx::GetAttributeDataType(int i) {
  if (TBinaryAttributeReader* binary = FReader.GetBinary()) return binary->GetAttributeDataType(i);
  // Text files store no types, so every index reports DATA_STRING, even one outside the record.
  return DATA_STRING;
}

double TAttributeReaderEx::GetDoubleAttribute(int i) {
  if (TBinaryAttributeReader* binary = FReader.GetBinary()) return binary->GetDoubleAttribute(i);
  return TextToAnyDouble(FReader.GetText()->GetAttribute(i).c_str());
}

int TAttributeReaderEx::GetIntAttribute(int i) {
  if (TBinaryAttributeReader* binary = FReader.GetBinary()) return binary->GetIntAttribute(i);
  return TextToInt(FReader.GetText()->GetAttribute(i).c_str());
}

int TAttributeReaderEx::GetBlobAttribute(int i, void* buf, int size) {
  if (TBinaryAttributeReader* binary = FReader.GetBinary()) return binary->GetBlobAttribute(i, buf, size);
  // HexToBlob fills buf only when the decoded bytes fit size, and answers the byte count either
  // way.
  return HexToBlob(static_cast<unsigned char*>(buf), size, FReader.GetText()->GetAttribute(i).c_str());
}

}  // namespace velm
