/*
 * Tests TElementStore, which owns heap elements under string keys. Insert refuses a duplicate key,
 * Find looks up by exact key, and Rekey and Erase change the key set. KeyAt gives the key at a
 * position in the byte order of the keys, and every change is seen by the next position query.
 * TCounted shows that the number of living elements returns to zero.
 */
#include "classify/ElementStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classify/Attribute.h"

namespace {

// Counts its living instances, to show the store neither leaks nor double-frees.
struct TCounted {
  // Each instance adds one to the shared counter, and its destruction subtracts one.
  explicit TCounted(int* alive) : FAlive(alive) { ++*FAlive; }
  virtual ~TCounted() { --*FAlive; }
  int* FAlive;
};

std::vector<std::string> Keys(TElementStore<TAttribute>& store) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < store.Count(); ++i) keys.push_back(store.KeyAt(i));
  return keys;
}

TEST(ElementStore, PositionsFollowTheByteOrderOfTheKeys) {
  TElementStore<TAttribute> store;
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.KeyAt(0), "");
  // "\xE4" is a single byte above 0x7F. It sorts after "_X", so keys compare as unsigned bytes.
  for (const char* key : {"ROAD", "AREA", "_X", "\xE4", "A"}) EXPECT_TRUE(store.Insert(key, new TAttribute(key)));
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"A", "AREA", "ROAD", "_X", "\xE4"}));
  EXPECT_EQ(store.KeyAt(-1), "");
  EXPECT_EQ(store.KeyAt(5), "");
}

TEST(ElementStore, EveryChangeOfTheKeySetReachesTheNextPositionQuery) {
  TElementStore<TAttribute> store;
  store.Insert("B", new TAttribute("B"));
  EXPECT_EQ(store.KeyAt(0), "B");
  store.Insert("A", new TAttribute("A"));
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"A", "B"}));
  TAttribute* b = store.Find("B");
  // Rekey moves the same element to "0", which sorts before "A".
  EXPECT_TRUE(store.Rekey("B", "0"));
  EXPECT_EQ(store.Find("0"), b);
  EXPECT_EQ(store.Find("B"), nullptr);
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"0", "A"}));
  // Rekey onto a key already in use fails, as does a missing source key.
  EXPECT_FALSE(store.Rekey("A", "0"));
  EXPECT_FALSE(store.Rekey("missing", "C"));
  EXPECT_TRUE(store.Erase("A"));
  EXPECT_FALSE(store.Erase("A"));
  EXPECT_EQ(Keys(store), (std::vector<std::string>{"0"}));
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.KeyAt(0), "");
}

TEST(ElementStore, AnElementKeepsItsOwnIdUnderItsKey) {
  TElementStore<TAttribute> store;
  store.Insert("AREA", new TAttribute("AREA"));
  store.Find("AREA")->SetId("other");
  EXPECT_NE(store.Find("AREA"), nullptr);
  EXPECT_EQ(store.Find("OTHER"), nullptr);
}

TEST(ElementStore, OwnsEveryElementItIsGiven) {
  int alive = 0;
  {
    TElementStore<TCounted> store;
    EXPECT_TRUE(store.Insert("A", new TCounted(&alive)));
    // A duplicate insert returns false and still deletes the element it was given, so alive stays
    // at 1.
    EXPECT_FALSE(store.Insert("A", new TCounted(&alive)));
    EXPECT_EQ(alive, 1);
    store.Insert("B", new TCounted(&alive));
    // Erase deletes the element it removes.
    store.Erase("B");
    EXPECT_EQ(alive, 1);
    store.Insert("C", new TCounted(&alive));
  }
  // Leaving the scope destroys the store, which deletes A and C.
  EXPECT_EQ(alive, 0);
}

}  // namespace
