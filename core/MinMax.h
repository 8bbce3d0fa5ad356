// TMin<T> and TMax<T>: a running minimum and maximum. The first value fed in
// becomes the current one; empty stays true until then.
#pragma once

template <class T, class Better>
class TExtreme {
 public:
  virtual ~TExtreme() = default;
  void Add(const T& v) {
    if (empty || Better()(v, value)) {
      value = v;
      empty = false;
    }
  }

  bool empty = true;
  T value{};
};

template <class T>
struct TLess {
  bool operator()(const T& a, const T& b) const { return a < b; }
};
template <class T>
struct TGreater {
  bool operator()(const T& a, const T& b) const { return b < a; }
};

template <class T>
using TMin = TExtreme<T, TLess<T>>;
template <class T>
using TMax = TExtreme<T, TGreater<T>>;
