// TArray<T>: a growable array of plain values on the run-time heap. A request
// beyond the capacity sets the capacity to five quarters of the request; the
// storage never shrinks. A request that cannot be met (a negative count, a
// capacity beyond 32 bits, no memory) throws std::bad_alloc and leaves the
// array as it was, so a user never writes past its storage.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

template <class T>
class TArray {
  static_assert(std::is_trivially_copyable_v<T>, "TArray holds plain values");

 public:
  TArray() = default;
  TArray(const TArray&) = delete;
  TArray& operator=(const TArray&) = delete;
  virtual ~TArray() { std::free(data); }

  void Resize(int32_t n) {
    if (n < 0) throw std::bad_alloc();
    if (n > capacity) {
      const int64_t grown = int64_t(n) * 5 / 4;
      if (grown > INT32_MAX) throw std::bad_alloc();
      void* storage = std::realloc(data, size_t(grown) * sizeof(T));
      if (!storage) throw std::bad_alloc();
      data = static_cast<T*>(storage);
      capacity = int32_t(grown);
    }
    count = n;
  }
  void Resize(const T& value, int32_t n) {
    Resize(n);
    for (int32_t i = 0; i < n; ++i) data[i] = value;
  }
  T& operator[](int32_t i) { return data[i]; }
  const T& operator[](int32_t i) const { return data[i]; }

  int32_t count = 0;
  int32_t capacity = 0;
  T* data = nullptr;
};
