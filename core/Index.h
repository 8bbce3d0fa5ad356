// The string index and the 64-bit key index: maps from case-sensitive byte
// strings, or from unsigned 64-bit keys, to 32-bit values. Insert never
// changes the value of a key that is present. Nothing can see the order of
// the keys, so they are kept in hash tables: find, insert and delete take
// constant expected time. The hashes are keyed with a secret drawn once per
// process, so key texts cannot be chosen to fall into one chain. Running out
// of memory throws std::bad_alloc and leaves the index as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/ObjectModel.h"

// SipHash-1-3 of the bytes under the process key.
uint64_t KeyedHash(std::string_view bytes) noexcept;
// A keyed mix of a 64-bit key under the process key.
uint64_t KeyedHash(uint64_t key) noexcept;

// Hashes std::string and std::string_view alike, so look-ups need no copy of the key.
struct TKeyedStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return size_t(KeyedHash(key)); }
};

struct TKeyedInt64Hash {
  size_t operator()(uint64_t key) const noexcept { return size_t(KeyedHash(key)); }
};

using TStringMap = std::unordered_map<std::string, int32_t, TKeyedStringHash, std::equal_to<>>;
using TInt64Map = std::unordered_map<uint64_t, int32_t, TKeyedInt64Hash>;

template <class Key, class LookupKey, class Map>
class TKeyIndex {
 public:
  TKeyIndex() : FMap(new Map) {}
  virtual ~TKeyIndex() = default;

  bool Find(const LookupKey& key, int* value) const {
    const auto found = FMap->find(key);
    if (found == FMap->end()) return false;
    *value = found->second;
    return true;
  }
  bool Insert(const LookupKey& key, int value) {
    if (FMap->find(key) != FMap->end()) return false;
    return FMap->emplace(Key(key), value).second;
  }
  int Count() const { return int(FMap->size()); }
  void Delete(const LookupKey& key) {
    const auto found = FMap->find(key);
    if (found != FMap->end()) FMap->erase(found);
  }
  void Clear() { FMap->clear(); }

 private:
  TPtr<Map> FMap;
};

// Keys are C strings; a null key throws std::logic_error, as building a
// string from it would.
class TStringIndex : private TKeyIndex<std::string, std::string_view, TStringMap> {
  using TBase = TKeyIndex<std::string, std::string_view, TStringMap>;

 public:
  bool Find(const char* key, int* value) const { return TBase::Find(View(key), value); }
  bool Insert(const char* key, int value) { return TBase::Insert(View(key), value); }
  void Delete(const char* key) { TBase::Delete(View(key)); }
  using TBase::Clear;
  using TBase::Count;

 private:
  static std::string_view View(const char* key);
};
class TInt64Index : public TKeyIndex<uint64_t, uint64_t, TInt64Map> {};
