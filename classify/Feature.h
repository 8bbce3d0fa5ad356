// TFeature: one feature type of the classification dictionary: id, two names,
// annotation, geometry kind (Local, a Localization code, 5 when new), the id
// of its graphic representation and the ordered list of its attribute ids.
// Attribute ids are kept upper-cased and never twice, in the order they were
// added, with a set of the same ids beside the list so that the duplicate
// check of adding and replacing is a logarithmic search; nothing here checks
// them against the dictionary. Texts are stored as passed; a null text counts
// as "".
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TFeature {
 public:
  explicit TFeature(const char* id);
  virtual ~TFeature() = default;

  std::string GetId() const { return FId; }
  void SetId(const char* text);
  std::string GetName() const { return FName; }
  void SetName(const char* text);
  std::string GetName2() const { return FName2; }
  void SetName2(const char* text);
  std::string GetAnno() const { return FAnno; }
  void SetAnno(const char* text);
  std::string GetGraphId() const { return FGraphId; }
  void SetGraphId(const char* text);
  int32_t GetLocal() const { return FLocal; }
  void SetLocal(int32_t code) { FLocal = code; }

  int32_t GetAttributeCount() const { return int32_t(FAttributeIds.size()); }
  // "" when i is outside 0..count-1.
  std::string GetAttributeId(int32_t i) const;
  // False, and no change, when the upper-cased id is listed already. The
  // mandatory mark is accepted and not kept.
  bool AddAttribute(const char* id, bool mustBe);
  // False, and no change, when the upper-cased id is listed anywhere (also
  // at i) or i is outside 0..count-1.
  bool ReplaceAttribute(int32_t i, const char* id, bool mustBe);
  bool IsAttributeMustBe(const char* id) const;
  void EraseAttribute(const char* id);

 private:
  bool FindAttribute(const std::string& key) const { return FAttributeKeys.contains(key); }

  std::string FId;
  std::string FName;
  std::string FName2;
  std::string FAnno;
  int32_t FLocal = 5;
  std::vector<std::string> FAttributeIds;
  std::set<std::string> FAttributeKeys;  // the ids of FAttributeIds
  std::string FGraphId;
};
