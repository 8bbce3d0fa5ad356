// Little-endian loads and stores at any alignment. File data is read and
// written through these, never by casting a pointer into a mapped view.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "file formats are little-endian like this machine");

template <class T>
T LoadLE(const void* source) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, source, sizeof value);
  return value;
}

template <class T>
void StoreLE(void* target, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(target, &value, sizeof value);
}
