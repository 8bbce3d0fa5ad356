/*
 * Checks reference counting on a test object that bumps a caller's counter when destroyed. A new
 * object starts at count zero, AddRef and Release answer the new count, and Release to zero
 * destroys the object. TAutoRelease holds one reference for its life, and TPtr owns the object
 * outright.
 */
#include "core/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

class ICounted : public IApiObject {
 public:
  virtual int Value() = 0;
};

// Records its own destruction so the tests can see when Release destroys it.
class TCounted : public TApiObject<ICounted> {
 public:
  explicit TCounted(int* destroyed) : FDestroyed(destroyed) {}
  ~TCounted() override { ++*FDestroyed; }
  int Value() override { return 42; }

 private:
  int* FDestroyed;
};

TEST(ReferenceCounting, NewObjectStartsAtZeroAndOneReleaseDestroysIt) {
  int destroyed = 0;
  ICounted* object = new TCounted(&destroyed);
  // The count starts at zero, so one Release is enough to destroy the object.
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounting, AddRefThenReleaseCountsUpAndDown) {
  int destroyed = 0;
  ICounted* object = new TCounted(&destroyed);
  EXPECT_EQ(object->AddRef(), 1);
  EXPECT_EQ(object->AddRef(), 2);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(AutoRelease, HoldsOneReferenceForItsScope) {
  int destroyed = 0;
  ICounted* object = new TCounted(&destroyed);
  object->AddRef();
  {
    TAutoRelease<ICounted> held(object);
    EXPECT_EQ(held->Value(), 42);
    // The count is 3: one from the AddRef before the scope, one taken by held, and this one.
    EXPECT_EQ(object->AddRef(), 3);
    object->Release();
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(AutoRelease, ReplacingReleasesTheOldAndKeepsTheNew) {
  int destroyedA = 0, destroyedB = 0;
  TAutoRelease<ICounted> held(new TCounted(&destroyedA));
  // Assigning a new pointer releases the old object, whose count drops from 1 to 0.
  held = new TCounted(&destroyedB);
  EXPECT_EQ(destroyedA, 1);
  EXPECT_EQ(destroyedB, 0);
  held = nullptr;
  EXPECT_EQ(destroyedB, 1);
  EXPECT_FALSE(held);
}

TEST(AutoRelease, GivenThePointerItHoldsKeepsTheObjectAlive) {
  int destroyed = 0;
  TAutoRelease<ICounted> held(new TCounted(&destroyed));
  // Assigning the pointer it already holds must not drop the only reference on the way.
  held = held.Get();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(held->Value(), 42);
}

TEST(Ptr, DestroysWhatItOwnsAndIgnoresItsOwnPointer) {
  int destroyed = 0;
  {
    TPtr<TCounted> owner(new TCounted(&destroyed));
    // Self-assignment is ignored; assigning a different object deletes the owned one.
    owner = owner.Get();
    EXPECT_EQ(destroyed, 0);
    owner = new TCounted(&destroyed);
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(Ptr, ReleaseHandsTheObjectOver) {
  int destroyed = 0;
  TCounted* object;
  {
    TPtr<TCounted> owner(new TCounted(&destroyed));
    object = owner.Release();
  }
  EXPECT_EQ(destroyed, 0);
  delete object;
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
