// TRecentCache keeps the values last asked for by key, at most a fixed
// number of them (1 or more): adding one more drops the one asked for
// longest ago. A value it answers stays valid until the next Add. Not
// thread-safe: the drawing calls that use it hold the drawing lock.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <utility>

template <class Key, class Value>
class TRecentCache {
 public:
  explicit TRecentCache(size_t capacity) : FCapacity(capacity) {}

  // The value of the key, now the most recent; null when none is kept.
  Value* Find(const Key& key) {
    auto found = FIndex.find(key);
    if (found == FIndex.end()) return nullptr;
    FEntries.splice(FEntries.begin(), FEntries, found->second);
    return &found->second->second;
  }

  // Keeps the value under the key (replacing one kept there) as the most
  // recent and answers it.
  Value& Add(const Key& key, Value value) {
    if (Value* kept = Find(key)) return *kept = std::move(value);
    FEntries.emplace_front(key, std::move(value));
    try {
      FIndex.emplace(key, FEntries.begin());
    } catch (...) {
      FEntries.pop_front();
      throw;
    }
    if (FEntries.size() > FCapacity) {
      FIndex.erase(FEntries.back().first);
      FEntries.pop_back();
    }
    return FEntries.front().second;
  }

  // Drops the key's value, when one is kept.
  void Erase(const Key& key) {
    auto found = FIndex.find(key);
    if (found == FIndex.end()) return;
    FEntries.erase(found->second);
    FIndex.erase(found);
  }

  size_t Size() const { return FEntries.size(); }

 private:
  using TEntries = std::list<std::pair<Key, Value>>;
  size_t FCapacity;
  TEntries FEntries;
  std::map<Key, typename TEntries::iterator> FIndex;
};
