/*
 * Keeps a feature's attribute ids in two matching containers: the vector gives their order and
 * index, the set answers the duplicate checks. Every change touches both, in an order where a
 * throw leaves them matching. The other texts are stored unchanged.
 */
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

bool TFeature::AddAttribute(const char* id, bool) {
  std::string key = ToUpper(TextOrEmpty(id));
  if (FindAttribute(key)) return false;
  // Appended first: if push_back throws, neither container has changed yet.
  FAttributeIds.push_back(key);
  try {
    FAttributeKeys.insert(std::move(key));
  } catch (...) {  // the list and the set hold the same ids, also when memory runs out
    FAttributeIds.pop_back();
    throw;
  }
  return true;
}

bool TFeature::ReplaceAttribute(int32_t i, const char* id, bool) {
  std::string key = ToUpper(TextOrEmpty(id));
  // The id already at i is in the set, so writing the same id back at i also gives false.
  if (FindAttribute(key)) return false;
  if (i < 0 || i >= GetAttributeCount()) return false;
  std::string& listed = FAttributeIds[size_t(i)];
  FAttributeKeys.insert(key);  // the one step that can fail, before anything changed
  FAttributeKeys.erase(listed);
  listed = std::move(key);
  return true;
}

bool TFeature::IsAttributeMustBe(const char*) const { return false; }

void TFeature::EraseAttribute(const char* id) {
  const std::string key = ToUpper(TextOrEmpty(id));
  if (!FindAttribute(key)) return;
  // The set reported the id as listed, so find does not return end here.
  FAttributeIds.erase(std::find(FAttributeIds.begin(), FAttributeIds.end(), key));
  FAttributeKeys.erase(key);
}
