#include "vector/TextAttribute.h"

#include <cstring>
#include <new>

#include "core/TextConvert.h"
#include "core/TextUtils.h"
#include "core/Tokenizer.h"
#include "vector/DatasetName.h"
#include "vector/WriterFile.h"

namespace velm {

namespace {

const char kWriteFailed[] = "can't write file";

// A name that the field splitter would not give back as written.
bool NeedsQuotes(const char* name) {
  return IsBlank(name[0]) || std::strpbrk(name, ",\"\\\r\n") != nullptr;
}

}  // namespace

// ---- writer ----

TAttributeWriter::TAttributeWriter(const char* fileName) : FFile(CreateWriterFile(fileName)) {}

TAttributeWriter::~TAttributeWriter() {
  // A destructor cannot report: a failure here loses the open record.
  try {
    Flush();
  } catch (...) {
  }
}

void TAttributeWriter::Append(const char* text, size_t length) {
  const int32_t at = FLine.size;
  if (length > size_t(INT32_MAX - at) || !FLine.Resize(at + int32_t(length))) throw std::bad_alloc();
  std::memcpy(FLine.data + at, text, length);
}

void TAttributeWriter::AppendQuoted(const char* text) {
  std::string line(text);
  std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
  const std::string quoted = QuotedField(line);
  Append(quoted.data(), quoted.size());
}

int64_t TAttributeWriter::AddRecord(int32_t id, int32_t userId, const char* classCode) {
  Flush();
  if (FFailed) throw kWriteFailed;
  // Failed until the record start is in the line and has room: a throw
  // anywhere between leaves it so.
  FFailed = true;
  const std::string start = IntToText(id) + ',' + IntToText(userId) + ',';
  Append(start.data(), start.size());
  AppendQuoted(classCode ? classCode : "");
  Append(",", 1);
  FFailed = !HasRoom();
  if (FFailed) {
    FLine.Resize(0);
    throw kWriteFailed;
  }
  return int64_t(FFile->GetPos());
}

bool TAttributeWriter::AppendAttribute(const char* name, const char* value) {
  if (FLine.size == 0 || FFailed) return false;
  if (!name) name = "";
  // Failed until the whole attribute is in the line and has room: a throw in
  // the middle of it (a line past the buffer's 2 GiB) leaves the line failed,
  // so it is dropped rather than written with half an attribute.
  FFailed = true;
  if (NeedsQuotes(name)) {
    AppendQuoted(name);
  } else {
    Append(name, std::strlen(name));
  }
  Append(",", 1);
  AppendQuoted(value ? value : "");
  Append(",", 1);
  FFailed = !HasRoom();
  return !FFailed;
}

bool TAttributeWriter::HasRoom() {
  const uint64_t length = uint64_t(FLine.size) + 2;
  return length <= UINT32_MAX && FFile->MapRange(FFile->GetPos(), uint32_t(length));
}

void TAttributeWriter::Flush() {
  if (FLine.size == 0) return;
  // A line that lost an attribute is dropped rather than written without it.
  if (!FFailed) {
    FFailed = true;
    Append("\r\n", 2);
    FFailed = !FFile->Write(FLine.data, uint32_t(FLine.size));
  }
  FLine.Resize(0);
  if (FFailed) throw kWriteFailed;
  FFile->Commit();
}

void TAttributeWriter::DropRecord() {
  if (FLine.size > 0) FFailed = true;
}

// ---- reader ----

TAttributeReader::TAttributeReader(const char* fileName)
    : FFile(new TTextFileReader64(fileName, DATASET_WINDOW, true)) {
  Reset();
}

TAttributeReader::~TAttributeReader() = default;

void TAttributeReader::Reset() {
  FFile->SetPos(0);
  ClearRecord();
  FNames.reserve(20);
  FValues.reserve(20);
}

void TAttributeReader::ClearRecord() {
  FNames.clear();
  FValues.clear();
  FClassCode.clear();
  FId = 0;
  FUserId = 0;
}

bool TAttributeReader::Next() {
  for (;;) {
    const uint64_t position = FFile->GetPos();
    try {
      if (!FFile->ReadLine(FLine)) {
        if (!FFile->AtEnd()) throw kReadFailed;
        return false;
      }
      if (ParseLine()) {
        FPosition = int64_t(position);
        return true;
      }
    } catch (...) {
      // The line that failed is read again by the next call.
      FFile->SetPos(position);
      ClearRecord();
      throw;
    }
  }
}

// Splits the line into the current record; true when it is one. Throws
// std::bad_alloc when the line cannot be split for memory, so that a record
// is never taken for a line without one.
bool TAttributeReader::ParseLine() {
  FNames.clear();
  FValues.clear();
  FTokenizer.SetText(FLine.c_str());
  if (FTokenizer.OutOfMemory()) throw std::bad_alloc();
  int32_t field = 0;
  for (; FTokenizer.Next(); ++field) {
    const char* text = FTokenizer.Get();
    if (field == 0) {
      FId = TextToInt(text);
    } else if (field == 1) {
      FUserId = TextToInt(text);
    } else if (field == 2) {
      FClassCode = text;
    } else if (field % 2 == 1) {
      FNames.emplace_back(text);
    } else {
      FValues.emplace_back(text);
    }
  }
  return field >= 3 && FId != 0;
}

bool TAttributeReader::SetPosition(int64_t position) {
  if (position < 0 || !FFile->SetPos(uint64_t(position))) return false;
  return Next();
}

std::string TAttributeReader::GetAttributeId(int32_t i) const {
  if (i < 0 || size_t(i) >= FNames.size()) throw "attribute index out of range";
  return FNames[size_t(i)];
}

std::string TAttributeReader::GetAttribute(int32_t i) const {
  if (i == -1) return FClassCode;
  if (i < 0 || size_t(i) >= FNames.size()) throw "attribute index out of range";
  return size_t(i) < FValues.size() ? FValues[size_t(i)] : std::string();
}

}  // namespace velm
