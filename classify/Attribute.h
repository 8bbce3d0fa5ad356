// TAttribute: one attribute type of the classification dictionary: identity
// texts, a DataType code with a free sub-type text, a default, the allowed
// values (each with an annotation, duplicates allowed) and an optional range.
//
// A value is checked against the range when a limit is set (a missing limit
// leaves that side open), otherwise against the allowed values, otherwise it
// passes; a failed check leaves its reason ("value not in range", "value not in
// allowed values list", "wrong datatype"). A double that is not finite fails
// before either ("value not finite"). Limits, the value under test and
// the keys of the value index are always typed with the current DataType; the
// value index is rebuilt lazily after the allowed values or the type changed.
// Out-of-range positions are ignored by setters and read as "" by getters; a
// null text counts as "". Checks and look-ups never throw.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "classify/Value.h"

class TAttribute {
 public:
  explicit TAttribute(const char* id);
  virtual ~TAttribute() = default;

  std::string GetId() const { return FId; }
  void SetId(const char* text);
  std::string GetName() const { return FName; }
  void SetName(const char* text);
  std::string GetName2() const { return FName2; }
  void SetName2(const char* text);
  std::string GetAnno() const { return FAnno; }
  void SetAnno(const char* text);
  std::string GetUnit() const { return FUnit; }
  void SetUnit(const char* text);
  std::string GetDataSubType() const { return FDataSubType; }
  void SetDataSubType(const char* text);

  int32_t GetDataType() const { return FDataType; }
  // Stores the code unchecked and retypes both limits and the value index.
  void SetDataType(int32_t code);

  std::string GetDefault() const { return FDefault; }
  // The text as written; the empty text becomes "0" (see LiteralType).
  void SetDefault(const char* text);
  void ClearDefault() { FDefault.clear(); }

  int32_t GetValueCount() const { return int32_t(FValues.size()); }
  bool HasValues() const { return !FValues.empty(); }
  std::string GetValue(int32_t i) const;
  void SetValue(int32_t i, const char* text);
  std::string GetValueAnno(int32_t i) const;
  void SetValueAnno(int32_t i, const char* text);
  // Appends the pair; an empty value is ignored.
  void AddValue(const char* value, const char* anno);
  void EraseValue(int32_t i);
  // Removes every value equal to the text ignoring case, with its annotation.
  void EraseValue2(const char* value);
  void ClearValues();

  bool HasLimits() const { return !FMin.empty() || !FMax.empty(); }
  std::string GetMax() const { return FMax; }
  std::string GetMin() const { return FMin; }
  // An empty text removes that limit; the range stays while the other is set.
  void SetMax(const char* text);
  void SetMin(const char* text);
  void ClearMinMax();

  bool CheckString(const char* text);
  bool CheckInt(int32_t value);
  bool CheckDouble(double value);
  std::string GetReason() const { return FReason; }
  // The position of the first allowed value equal to the text under the
  // current DataType; -1 when there is none or the search failed.
  int32_t FindValueIndex(const char* text);

 private:
  struct TAllowedValue {
    std::string value;
    std::string anno;
  };

  bool ValidPosition(int32_t i) const { return i >= 0 && i < GetValueCount(); }
  void SetLimit(std::string& limit, TValue& typed, const char* text);
  bool InRange(const TValue& probe) const;
  void RebuildValueIndex();
  // The position the value index files the probe under, or -1.
  int32_t LookUp(const TValue& probe);

  std::string FId;
  std::string FName;
  std::string FName2;
  std::string FAnno;
  int32_t FDataType = 5;
  std::string FDataSubType;
  std::string FDefault;
  std::vector<TAllowedValue> FValues;
  std::string FMax;
  std::string FMin;
  std::string FUnit;
  // Always one of the fixed reason texts, so recording a reason cannot fail.
  const char* FReason = "";
  TValue FMinValue;
  TValue FMaxValue;
  std::map<TValue, int32_t> FValueIndex;
  bool FIndexStale = true;
};
