// An element's own id and the key its dictionary files it under, as the
// client header tells them apart: Add gives the key, Rename gives a feature
// or attribute type the id as passed and a group or graphic representation
// the id upper-cased, SetId re-files nothing, and a save and a load file the
// element under its own id.
#include <velmapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

// One kind of element through its exports, the element as an untyped handle.
struct TKind {
  const char* name;
  std::function<bool(HCLASSIFY, const char*)> add;
  std::function<void*(HCLASSIFY, const char*)> get;
  std::function<bool(HCLASSIFY, const char*, const char*)> rename;
  std::function<int(HCLASSIFY, int, char*, unsigned)> key;
  std::function<int(void*, char*, unsigned)> ownId;
  std::function<void(void*, const char*)> setId;
  const char* renamedOwnId;  // the own id after a rename to "street"
};

void PrintTo(const TKind& kind, std::ostream* out) { *out << kind.name; }

template <class Handle>
std::function<int(void*, char*, unsigned)> Getter(int (*get)(Handle, char*, unsigned)) {
  return [get](void* element, char* buffer, unsigned size) { return get(static_cast<Handle>(element), buffer, size); };
}

template <class Handle>
std::function<void(void*, const char*)> Setter(void (*set)(Handle, const char*)) {
  return [set](void* element, const char* text) { set(static_cast<Handle>(element), text); };
}

const TKind kKinds[] = {
    {"Feature", [](HCLASSIFY cs, const char* id) { return AddFeatureCS(cs, id) == 1; },
     [](HCLASSIFY cs, const char* id) -> void* { return GetFeatureCS(cs, id); },
     [](HCLASSIFY cs, const char* from, const char* to) { return RenameFeatureCS(cs, from, to) == 1; }, GetFeatureIdCS,
     Getter(GetIdFT), Setter(SetIdFT), "street"},
    {"Attribute",
     [](HCLASSIFY cs, const char* id) {
       if (!AddAttributeCS(cs, id)) return false;
       SetNameAT(GetAttributeCS(cs, id), "width");  // a save needs a name
       return true;
     },
     [](HCLASSIFY cs, const char* id) -> void* { return GetAttributeCS(cs, id); },
     [](HCLASSIFY cs, const char* from, const char* to) { return RenameAttributeCS(cs, from, to) == 1; },
     GetAttributeIdCS, Getter(GetIdAT), Setter(SetIdAT), "street"},
    {"Group", AddGroupCS, [](HCLASSIFY cs, const char* id) -> void* { return GetGroupCS(cs, id); }, RenameGroupCS,
     GetGroupIdCS, Getter(GetIdGT), Setter(SetIdGT), "STREET"},
    {"Graph", AddGraphCS, [](HCLASSIFY cs, const char* id) -> void* { return GetGraphCS(cs, id); },
     [](HCLASSIFY cs, const char* from, const char* to) { return RenameGraphCS(cs, from, to) == 1; }, GetGraphIdCS,
     Getter(GetIdRT), Setter(SetIdRT), "STREET"},
};

class ClassifyIds : public ::testing::TestWithParam<TKind> {
 protected:
  ClassifyIds() : cs(CreateCS()) {}
  ~ClassifyIds() override { FreeCS(cs); }

  std::string OwnId(void* element) const {
    char buffer[32];
    GetParam().ownId(element, buffer, sizeof buffer);
    return buffer;
  }
  std::string Key(HCLASSIFY dictionary) const {
    char buffer[32];
    GetParam().key(dictionary, 0, buffer, sizeof buffer);
    return buffer;
  }

  HCLASSIFY cs;
};

TEST_P(ClassifyIds, OwnIdAndKeyPartUntilASaveAndALoad) {
  const TKind& kind = GetParam();
  ASSERT_TRUE(kind.add(cs, "road"));
  void* element = kind.get(cs, "Road");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(OwnId(element), "ROAD");
  EXPECT_EQ(Key(cs), "ROAD");

  ASSERT_TRUE(kind.rename(cs, "road", "street"));
  EXPECT_EQ(kind.get(cs, "Street"), element);
  EXPECT_EQ(OwnId(element), kind.renamedOwnId);
  EXPECT_EQ(Key(cs), "STREET");

  kind.setId(element, "lane");
  EXPECT_EQ(OwnId(element), "lane");
  EXPECT_EQ(kind.get(cs, "lane"), nullptr);
  EXPECT_EQ(kind.get(cs, "street"), element);
  EXPECT_EQ(Key(cs), "STREET");

  TTestFolder folder;
  const std::string file = folder / "ids.cls";
  ASSERT_TRUE(SaveFileCS(cs, file.c_str()));
  HCLASSIFY loaded = CreateCS();
  ASSERT_TRUE(LoadFileCS(loaded, file.c_str()));
  EXPECT_EQ(Key(loaded), "LANE");
  EXPECT_EQ(kind.get(loaded, "street"), nullptr);
  void* reloaded = kind.get(loaded, "lane");
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(OwnId(reloaded), "LANE");
  FreeCS(loaded);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClassifyIds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
