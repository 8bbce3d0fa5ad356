// TValue: one attribute value under a DataType code, held as an int (1), a
// double (2) or a text (every other code is kept as 5). Making a value never
// fails: texts are converted leniently and a text without a number gives 0.
// Values of one type are strictly weakly ordered (numbers by value, texts by
// their ASCII case-folded bytes); the left operand's type decides a comparison.
//
// The conversions are locale-free and decimal only; they take a null text as "".
#pragma once

#include <cstdint>
#include <string>

// Every setter and check of the classification system takes a null text as "".
inline const char* TextOrEmpty(const char* text) { return text ? text : ""; }

class TValue {
 public:
  TValue() = default;
  TValue(int32_t type, const char* text) { Set(type, text); }

  void Set(int32_t type, const char* text);

  int32_t GetType() const { return FType; }
  int32_t AsInt() const;
  double AsDouble() const;
  std::string AsString() const;

  bool operator<(const TValue& right) const;

 private:
  int32_t FInt = 0;
  double FDouble = 0.0;
  std::string FText;
  int32_t FType = 5;
};
