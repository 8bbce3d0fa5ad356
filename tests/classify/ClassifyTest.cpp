/*
 * Tests TClassify's four keyed collections. Look-up ignores the case of an id but not its blanks,
 * and positions follow the byte order of the upper-cased keys. Renaming moves an element to a new
 * key, Erase and Clear empty positions, and out-of-range positions give an empty id.
 */
#include "classify/Classify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects group ids by position, so a comparison also checks their order.
std::vector<std::string> GroupIds(TClassify& cs) {
  std::vector<std::string> ids;
  for (int32_t i = 0; i < cs.GetGroupCount(); ++i) ids.push_back(cs.GetGroupId(i));
  return ids;
}

TEST(Classify, LooksUpIgnoringCaseButNotBlanks) {
  TClassify cs;
  EXPECT_TRUE(cs.AddFeature("road"));
  TFeature* road = cs.GetFeature("ROAD");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetId(), "ROAD");
  EXPECT_EQ(cs.GetFeature("Road"), road);
  EXPECT_EQ(cs.GetFeature("road"), road);
  // A leading blank makes a different key, so nothing is found.
  EXPECT_EQ(cs.GetFeature(" road"), nullptr);
  EXPECT_FALSE(cs.AddFeature("ROAD"));
  EXPECT_EQ(cs.GetFeatureCount(), 1);
  // The kinds are separate name spaces.
  EXPECT_EQ(cs.GetAttribute("road"), nullptr);
  EXPECT_TRUE(cs.AddAttribute("road"));
  // An empty id is a valid key; only a null pointer is refused.
  EXPECT_TRUE(cs.AddAttribute(""));
  EXPECT_FALSE(cs.AddAttribute(nullptr));
  EXPECT_NE(cs.GetAttribute(""), nullptr);
}

TEST(Classify, PositionsFollowTheUpperCaseKeys) {
  TClassify cs;
  EXPECT_EQ(cs.GetGroupId(0), "");
  cs.AddGroup("b");
  cs.AddGroup("a");
  cs.AddGroup("C");
  EXPECT_EQ(GroupIds(cs), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(cs.GetGroupId(3), "");
  EXPECT_EQ(cs.GetGroupId(-1), "");
  // '_' sorts after the capital letters in byte order. Because keys are upper-cased, "_X" comes
  // after "ROAD" and lands last.
  for (const char* id : {"road", "Area", "_x"}) cs.AddAttribute(id);
  EXPECT_EQ(cs.GetAttributeId(0), "AREA");
  EXPECT_EQ(cs.GetAttributeId(1), "ROAD");
  EXPECT_EQ(cs.GetAttributeId(2), "_X");
  // Adds the graph and looks it up by its upper-cased id in one comma expression.
  TGraph* graph = (cs.AddGraph("g"), cs.GetGraph("G"));
  EXPECT_EQ(graph->GetId(), "G");
  EXPECT_EQ(graph->GetAnno(), "");
}

TEST(Classify, RenameKeepsTheElementAndGivesItsOwnIdByKind) {
  TClassify cs;
  cs.AddFeature("road");
  TFeature* road = cs.GetFeature("road");
  // A renamed feature type keeps the new id as given, "Street", while groups and graphs below take
  // the upper-cased form.
  EXPECT_TRUE(cs.RenameFeature("road", "Street"));
  EXPECT_EQ(road->GetId(), "Street");
  EXPECT_EQ(cs.GetFeature("street"), road);
  EXPECT_EQ(cs.GetFeature("road"), nullptr);
  EXPECT_EQ(cs.GetFeatureId(0), "STREET");

  cs.AddGroup("a");
  TGroup* group = cs.GetGroup("a");
  EXPECT_TRUE(cs.RenameGroup("a", "Bb"));
  EXPECT_EQ(group->GetId(), "BB");
  EXPECT_EQ(cs.GetGroup("bb"), group);
  cs.AddGraph("g");
  EXPECT_TRUE(cs.RenameGraph("g", "h2"));
  EXPECT_EQ(cs.GetGraph("H2")->GetId(), "H2");

  cs.AddAttribute("x");
  TAttribute* x = cs.GetAttribute("x");
  // Renaming to the same key, or onto a key already in use, fails and leaves the element where it
  // was. A rename to a free key keeps the given case, "zz".
  EXPECT_FALSE(cs.RenameAttribute("x", "X"));
  EXPECT_FALSE(cs.RenameAttribute("missing", "y"));
  cs.AddAttribute("y");
  EXPECT_FALSE(cs.RenameAttribute("x", "Y"));
  EXPECT_EQ(x->GetId(), "X");
  EXPECT_EQ(cs.GetAttribute("x"), x);
  EXPECT_TRUE(cs.RenameAttribute("x", "zz"));
  EXPECT_EQ(x->GetId(), "zz");
}

TEST(Classify, AnElementsOwnIdDoesNotMoveIt) {
  TClassify cs;
  cs.AddGroup("abc");
  // SetId changes only the element's own id, and the element stays under its key ABC.
  cs.GetGroup("ABC")->SetId("other");
  EXPECT_NE(cs.GetGroup("abc"), nullptr);
  EXPECT_EQ(cs.GetGroup("other"), nullptr);
}

TEST(Classify, EraseAndClear) {
  TClassify cs;
  cs.AddGraph("g");
  cs.AddGraph("h");
  EXPECT_EQ(cs.GetGraphId(0), "G");
  EXPECT_TRUE(cs.EraseGraph("g"));
  // After the erase the key is gone, so a second erase, in another case, finds nothing.
  EXPECT_FALSE(cs.EraseGraph("G"));
  EXPECT_EQ(cs.GetGraph("g"), nullptr);
  EXPECT_EQ(cs.GetGraphCount(), 1);
  EXPECT_EQ(cs.GetGraphId(0), "H");

  cs.AddFeature("f");
  cs.AddAttribute("a");
  cs.AddGroup("x");
  cs.Clear();
  EXPECT_EQ(cs.GetFeatureCount() + cs.GetAttributeCount() + cs.GetGroupCount() + cs.GetGraphCount(), 0);
  EXPECT_EQ(cs.GetFeatureId(0), "");
  EXPECT_EQ(cs.GetAttributeId(0), "");
  EXPECT_EQ(cs.GetGroupId(0), "");
  EXPECT_EQ(cs.GetGraphId(0), "");
  // After Clear the same id can be added again.
  EXPECT_TRUE(cs.AddFeature("f"));
}

}  // namespace
