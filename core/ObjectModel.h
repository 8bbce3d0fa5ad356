// The object model every subsystem builds on: the reference-counting base of
// the interface objects the library hands out, and the two owning templates.
//
// TApiObject<I> implements AddRef and Release of an interface I once for every
// implementing class: a new object starts with the count 0, Release destroys
// it through its virtual destructor when the count drops below 1 and answers 0.
// TAutoRelease<I> holds one counted reference; TPtr<T> is the sole owner of a
// heap object. Neither acts when handed the pointer it already holds.
#pragma once

#include <cstdint>
#include <utility>

#include "include/velmapi.h"

template <class I>
class TApiObject : public I {
 public:
  int AddRef() override { return ++FRefCount; }
  int Release() override {
    if (--FRefCount < 1) {
      delete this;
      return 0;
    }
    return FRefCount;
  }
  virtual ~TApiObject() = default;

 private:
  int32_t FRefCount = 0;
};

template <class I>
class TAutoRelease {
 public:
  explicit TAutoRelease(I* object = nullptr) : FObject(object) {
    if (FObject) FObject->AddRef();
  }
  TAutoRelease(const TAutoRelease&) = delete;
  TAutoRelease& operator=(const TAutoRelease&) = delete;
  virtual ~TAutoRelease() {
    if (FObject) FObject->Release();
  }

  TAutoRelease& operator=(I* object) {
    if (object == FObject) return *this;
    if (object) object->AddRef();
    if (FObject) FObject->Release();
    FObject = object;
    return *this;
  }
  I* Get() const { return FObject; }
  I* operator->() const { return FObject; }
  explicit operator bool() const { return FObject != nullptr; }

 private:
  I* FObject;
};

template <class T>
class TPtr {
 public:
  explicit TPtr(T* object = nullptr) : FObject(object) {}
  TPtr(const TPtr&) = delete;
  TPtr& operator=(const TPtr&) = delete;
  virtual ~TPtr() { delete FObject; }

  TPtr& operator=(T* object) {
    if (object == FObject) return *this;
    delete std::exchange(FObject, object);
    return *this;
  }
  // Hands the object over to the caller, leaving this owner empty.
  T* Release() { return std::exchange(FObject, nullptr); }
  T* Get() const { return FObject; }
  T* operator->() const { return FObject; }
  T& operator*() const { return *FObject; }
  explicit operator bool() const { return FObject != nullptr; }

 private:
  T* FObject;
};
