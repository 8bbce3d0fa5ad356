/*
 * Converts and compares a TValue, which keeps only the field of its type filled. Set clears all
 * three fields before filling one, so the unused fields read as 0, 0.0 and the empty text.
 */
#include "classify/Value.h"

#include <cmath>

#include "core/TextConvert.h"
#include "core/TextUtils.h"

void TValue::Set(int32_t type, const char* text) {
  FInt = 0;
  FDouble = 0.0;
  FText.clear();
  if (type == 1) {
    FType = 1;
    FInt = TextToInt(text);
  } else if (type == 2) {
    FType = 2;
    FDouble = TextToDouble(text);
  } else {
    FType = 5;
    FText = TextOrEmpty(text);
  }
}

int32_t TValue::AsInt() const {
  switch (FType) {
    case 1:
      return FInt;
    case 2:
      // Truncated toward zero; beyond 32 bits the value saturates.
      if (std::isnan(FDouble)) return 0;
      if (FDouble >= 2147483647.0) return INT32_MAX;
      if (FDouble <= -2147483648.0) return INT32_MIN;
      // For example 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MAX.
      return int32_t(FDouble);
    default:
      return TextToInt(FText.c_str());
  }
}

double TValue::AsDouble() const {
  switch (FType) {
    case 1:
      return double(FInt);
    case 2:
      return FDouble;
    default:
      return TextToDouble(FText.c_str());
  }
}

std::string TValue::AsString() const {
  switch (FType) {
    case 1:
      return IntToText(FInt);
    case 2:
      return DoubleToText(FDouble);
    default:
      return FText;
  }
}

// A numeric right operand of a text value compares as the empty text, since Set cleared its FText.
// A text right operand of a number is converted.
bool TValue::operator<(const TValue& right) const {
  switch (FType) {
    case 1:
      return FInt < right.AsInt();
    case 2:
      return FDouble < right.AsDouble();
    default:
      // The right operand's stored text, also when it holds a number.
      return CompareTextNoCase(FText, right.FText) < 0;
  }
}
