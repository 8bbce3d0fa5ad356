// The string index and the 64-bit key index: maps from case-sensitive byte
// strings, or from unsigned 64-bit keys, to 32-bit values. Insert never
// changes the value of a key that is present; every operation is logarithmic.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ObjectModel.h"

using TStringMap = std::map<std::string, int32_t>;
using TInt64Map = std::map<uint64_t, int32_t>;

template <class Key, class Map>
class TKeyIndex {
 public:
  TKeyIndex() : FMap(new Map) {}
  virtual ~TKeyIndex() = default;

  bool Find(const Key& key, int* value) const {
    const auto found = FMap->find(key);
    if (found == FMap->end()) return false;
    *value = found->second;
    return true;
  }
  bool Insert(const Key& key, int value) { return FMap->emplace(key, value).second; }
  int Count() const { return int(FMap->size()); }
  void Delete(const Key& key) { FMap->erase(key); }
  void Clear() { FMap->clear(); }

 private:
  TPtr<Map> FMap;
};

class TStringIndex : public TKeyIndex<std::string, TStringMap> {};
class TInt64Index : public TKeyIndex<uint64_t, TInt64Map> {};
