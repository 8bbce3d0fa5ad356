// TElementStore<T>: the elements of one kind of the classification dictionary,
// each owned and filed under its key (the dictionary passes upper-cased ids),
// in ascending byte order of the keys. Positions follow that order through an
// id cache that is rebuilt on the first query after any change of the key set.
// Lookups never copy an element; an element leaves only by Erase or Clear,
// which delete it. A failed insert or re-key changes nothing and leaks nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ObjectModel.h"

template <class T>
class TElementStore {
 public:
  TElementStore() = default;
  TElementStore(const TElementStore&) = delete;
  TElementStore& operator=(const TElementStore&) = delete;
  virtual ~TElementStore() = default;

  int32_t Count() const { return int32_t(FMap.size()); }

  // The key at position i; "" when i is outside 0..count-1.
  std::string KeyAt(int32_t i) {
    RebuildKeys();
    if (i < 0 || size_t(i) >= FKeys.size()) return std::string();
    return FKeys[size_t(i)];
  }

  T* Find(const std::string& key) const {
    const auto found = FMap.find(key);
    return found == FMap.end() ? nullptr : found->second.Get();
  }

  // Takes the element over in every case: files it under the key, or deletes
  // it and answers false when the key is present already.
  bool Insert(const std::string& key, T* element) {
    TPtr<T> owner(element);
    const auto [entry, inserted] = FMap.try_emplace(key);
    if (!inserted) return false;
    entry->second = owner.Release();
    FStale = true;
    return true;
  }

  bool Erase(const std::string& key) {
    if (FMap.erase(key) == 0) return false;
    FStale = true;
    return true;
  }

  // Files the element under oldKey under newKey instead, the element itself
  // untouched; false when oldKey is absent or newKey present.
  bool Rekey(const std::string& oldKey, const std::string& newKey) {
    if (!FMap.contains(oldKey) || FMap.contains(newKey)) return false;
    std::string key = newKey;
    auto node = FMap.extract(oldKey);
    node.key().swap(key);
    FMap.insert(std::move(node));
    FStale = true;
    return true;
  }

  void Clear() {
    FMap.clear();
    FKeys.clear();
    FStale = true;
  }

 private:
  void RebuildKeys() {
    if (!FStale) return;
    std::vector<std::string> keys;
    keys.reserve(FMap.size());
    for (const auto& entry : FMap) keys.push_back(entry.first);
    FKeys.swap(keys);
    FStale = false;
  }

  std::map<std::string, TPtr<T>> FMap;
  std::vector<std::string> FKeys;
  bool FStale = true;
};
