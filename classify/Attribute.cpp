/*
 * Implements the attribute type's setters, range and value checks. Every text setter turns a null
 * text into "". Changes to the allowed values or to the DataType mark the value index stale, and
 * LookUp rebuilds it before it searches. Each limit is kept twice, as written text and as a TValue
 * typed with the DataType. CheckString types the text, tests it against the range or the allowed
 * values, and records one fixed reason text.
 */
#include "classify/Attribute.h"

#include <cmath>
#include <string_view>

#include "classify/Vocabulary.h"
#include "core/TextConvert.h"
#include "core/TextUtils.h"

TAttribute::TAttribute(const char* id) : FId(TextOrEmpty(id)) {}

void TAttribute::SetId(const char* text) { FId = TextOrEmpty(text); }
void TAttribute::SetName(const char* text) { FName = TextOrEmpty(text); }
void TAttribute::SetName2(const char* text) { FName2 = TextOrEmpty(text); }
void TAttribute::SetAnno(const char* text) { FAnno = TextOrEmpty(text); }
void TAttribute::SetUnit(const char* text) { FUnit = TextOrEmpty(text); }
void TAttribute::SetDataSubType(const char* text) { FDataSubType = TextOrEmpty(text); }

// Each limit is retyped from its stored text, so InRange compares values of the new type. The
// index is only marked stale here and is rebuilt on the next look-up.
void TAttribute::SetDataType(int32_t code) {
  FDataType = code;
  FMinValue.Set(code, FMin.c_str());
  FMaxValue.Set(code, FMax.c_str());
  FIndexStale = true;
}

// The default is typed by what the literal itself looks like, not by the attribute's DataType, and
// is stored as that value's text.
void TAttribute::SetDefault(const char* text) { FDefault = TValue(LiteralType(text), text).AsString(); }

std::string TAttribute::GetValue(int32_t i) const {
  return ValidPosition(i) ? FValues[size_t(i)].value : std::string();
}

void TAttribute::SetValue(int32_t i, const char* text) {
  if (!ValidPosition(i)) return;
  FValues[size_t(i)].value = TextOrEmpty(text);
  FIndexStale = true;
}

std::string TAttribute::GetValueAnno(int32_t i) const {
  return ValidPosition(i) ? FValues[size_t(i)].anno : std::string();
}

void TAttribute::SetValueAnno(int32_t i, const char* text) {
  // Annotations are not part of the value index, so changing one leaves the index valid.
  if (ValidPosition(i)) FValues[size_t(i)].anno = TextOrEmpty(text);
}

void TAttribute::AddValue(const char* value, const char* anno) {
  // A null value is dropped here too, before a std::string is built from it.
  if (!value || !*value) return;
  FValues.push_back({value, TextOrEmpty(anno)});
  FIndexStale = true;
}

void TAttribute::EraseValue(int32_t i) {
  if (!ValidPosition(i)) return;
  FValues.erase(FValues.begin() + i);
  FIndexStale = true;
}

void TAttribute::EraseValue2(const char* value) {
  const std::string_view text(TextOrEmpty(value));
  std::erase_if(FValues, [text](const TAllowedValue& entry) { return CompareTextNoCase(entry.value, text) == 0; });
  FIndexStale = true;
}

void TAttribute::ClearValues() {
  FValues.clear();
  FIndexStale = true;
}

// An empty text clears only the text. The typed value keeps its old content, but InRange ignores
// it because it tests the text for emptiness.
void TAttribute::SetLimit(std::string& limit, TValue& typed, const char* text) {
  if (text && *text) {
    typed.Set(FDataType, text);
    limit = text;
  } else {
    limit.clear();
  }
}

void TAttribute::SetMax(const char* text) { SetLimit(FMax, FMaxValue, text); }
void TAttribute::SetMin(const char* text) { SetLimit(FMin, FMinValue, text); }

void TAttribute::ClearMinMax() {
  FMax.clear();
  FMin.clear();
  FMaxValue.Set(FDataType, "");
  FMinValue.Set(FDataType, "");
}

// Only operator< is used, so a probe equal to a limit passes. With min "10" and no max, 5 fails
// and 100 passes.
bool TAttribute::InRange(const TValue& probe) const {
  if (!FMin.empty() && probe < FMinValue) return false;
  if (!FMax.empty() && FMaxValue < probe) return false;
  return true;
}

void TAttribute::RebuildValueIndex() {
  if (!FIndexStale) return;
  // Built aside, so a failure leaves the index stale and the next use retries.
  std::map<TValue, int32_t> index;
  // emplace keeps the first entry among equal keys, so for values "2","2" a look-up of 2 answers
  // position 0.
  for (size_t i = 0; i < FValues.size(); ++i) index.emplace(TValue(FDataType, FValues[i].value.c_str()), int32_t(i));
  FValueIndex.swap(index);
  FIndexStale = false;
}

int32_t TAttribute::LookUp(const TValue& probe) {
  RebuildValueIndex();
  const auto found = FValueIndex.lower_bound(probe);
  // lower_bound gives the first key not below the probe. The probe matches only if it is not below
  // that key either.
  if (found == FValueIndex.end() || probe < found->first) return -1;
  return found->second;
}

bool TAttribute::CheckString(const char* text) {
  FReason = "";
  try {
    const TValue probe(FDataType, text);
    // Once a limit is set, the allowed values are not consulted at all.
    if (HasLimits()) {
      if (!InRange(probe)) FReason = "value not in range";
    } else if (!FValues.empty() && LookUp(probe) < 0) {
      FReason = "value not in allowed values list";
    }
  } catch (...) {
    FReason = "wrong datatype";
  }
  return !*FReason;
}

bool TAttribute::CheckInt(int32_t value) { return CheckString(DoubleToText(double(value)).c_str()); }

// Such a value would go in as "+INF" or "+NAN", which a numeric DataType
// reads as 0, so the range or the list would judge a number it is not.
bool TAttribute::CheckDouble(double value) {
  if (!std::isfinite(value)) {
    FReason = "value not finite";
    return false;
  }
  return CheckString(DoubleToText(value).c_str());
}

int32_t TAttribute::FindValueIndex(const char* text) {
  try {
    // The catch also covers building the probe, which can throw for a text the DataType cannot
    // read.
    return LookUp(TValue(FDataType, text));
  } catch (...) {
    return -1;
  }
}
