// What the classification tests compare as lists: a feature type's attribute
// ids in order, and an attribute type's allowed values as "value|note".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classify/Attribute.h"
#include "classify/Feature.h"

inline std::vector<std::string> AttributeIds(const TFeature& feature) {
  std::vector<std::string> ids;
  for (int32_t i = 0; i < feature.GetAttributeCount(); ++i) ids.push_back(feature.GetAttributeId(i));
  return ids;
}

inline std::vector<std::string> Values(const TAttribute& attribute) {
  std::vector<std::string> values;
  for (int32_t i = 0; i < attribute.GetValueCount(); ++i) values.push_back(attribute.GetValue(i) + "|" + attribute.GetValueAnno(i));
  return values;
}
