#include "classify/Feature.h"

#include <algorithm>

#include "classify/Value.h"
#include "core/TextUtils.h"

TFeature::TFeature(const char* id) : FId(TextOrEmpty(id)) {}

void TFeature::SetId(const char* text) { FId = TextOrEmpty(text); }
void TFeature::SetName(const char* text) { FName = TextOrEmpty(text); }
void TFeature::SetName2(const char* text) { FName2 = TextOrEmpty(text); }
void TFeature::SetAnno(const char* text) { FAnno = TextOrEmpty(text); }
void TFeature::SetGraphId(const char* text) { FGraphId = TextOrEmpty(text); }

std::string TFeature::GetAttributeId(int32_t i) const {
  if (i < 0 || i >= GetAttributeCount()) return std::string();
  return FAttributeIds[size_t(i)];
}

std::vector<std::string>::iterator TFeature::FindAttribute(const std::string& key) {
  return std::find(FAttributeIds.begin(), FAttributeIds.end(), key);
}

bool TFeature::AddAttribute(const char* id, bool) {
  std::string key = ToUpper(TextOrEmpty(id));
  if (FindAttribute(key) != FAttributeIds.end()) return false;
  FAttributeIds.push_back(std::move(key));
  return true;
}

bool TFeature::ReplaceAttribute(int32_t i, const char* id, bool) {
  std::string key = ToUpper(TextOrEmpty(id));
  if (FindAttribute(key) != FAttributeIds.end()) return false;
  if (i < 0 || i >= GetAttributeCount()) return false;
  FAttributeIds[size_t(i)] = std::move(key);
  return true;
}

bool TFeature::IsAttributeMustBe(const char*) const { return false; }

void TFeature::EraseAttribute(const char* id) {
  const auto found = FindAttribute(ToUpper(TextOrEmpty(id)));
  if (found != FAttributeIds.end()) FAttributeIds.erase(found);
}
