// TGroup: a group of the classification dictionary, an id and an annotation.
// Texts are stored as passed (a null text counts as ""); the dictionary files
// the group under a key of its own, so SetId does not re-file it.
#pragma once

#include <string>

class TGroup {
 public:
  TGroup(const char* id, const char* anno);
  virtual ~TGroup() = default;

  std::string GetId() const { return FId; }
  void SetId(const char* id);
  std::string GetAnno() const { return FAnno; }
  void SetAnno(const char* anno);

 private:
  std::string FId;
  std::string FAnno;
};
