/*
 * Checks TFeature's id, localization, graph id and upper-cased attribute list, and that TGroup and
 * TGraph return what their setters stored. AttributeIds reads a feature's attribute ids in list
 * order, so each expected vector shows both the stored case and the position of every id.
 */
#include "classify/Feature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classify/Graph.h"
#include "classify/Group.h"
#include "tests/classify/ElementLists.h"

namespace {

// A new feature keeps its id as given and starts at localization 5 with an empty name and graph
// id. An attribute position with nothing there answers "". SetId stores the lower-case "road"
// unchanged.
TEST(Feature, StartsEmptyWithMixedLocalization) {
  TFeature feature("ROAD");
  EXPECT_EQ(feature.GetId(), "ROAD");
  EXPECT_EQ(feature.GetLocal(), 5);
  EXPECT_EQ(feature.GetName(), "");
  EXPECT_EQ(feature.GetGraphId(), "");
  EXPECT_EQ(feature.GetAttributeCount(), 0);
  EXPECT_EQ(feature.GetAttributeId(0), "");
  feature.SetId("road");
  feature.SetLocal(14);
  feature.SetGraphId("g1");
  EXPECT_EQ(feature.GetId(), "road");
  EXPECT_EQ(feature.GetLocal(), 14);
  EXPECT_EQ(feature.GetGraphId(), "g1");
}

// A repeat is found after upper-casing, so "WIDTH" fails against the "WIDTH" stored from "width",
// and the list keeps two entries.
TEST(Feature, AttributeListIsUpperCasedWithoutRepeats) {
  TFeature feature("F");
  EXPECT_TRUE(feature.AddAttribute("width", true));
  EXPECT_FALSE(feature.AddAttribute("WIDTH", false));
  EXPECT_TRUE(feature.AddAttribute("b", false));
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"WIDTH", "B"}));
  EXPECT_FALSE(feature.IsAttributeMustBe("width"));
  // Positions below zero or at the count answer "" rather than failing.
  EXPECT_EQ(feature.GetAttributeId(-1), "");
  EXPECT_EQ(feature.GetAttributeId(2), "");
}

// A refused replace leaves the list untouched. It is refused for an id already listed, even the
// one at the same position as with "A", and for a position outside 0 to count - 1.
TEST(Feature, ReplaceRefusesListedIdsAndBadPositions) {
  TFeature feature("F");
  feature.AddAttribute("a", false);
  feature.AddAttribute("b", false);
  EXPECT_FALSE(feature.ReplaceAttribute(0, "b", false));
  EXPECT_FALSE(feature.ReplaceAttribute(0, "A", false));
  EXPECT_FALSE(feature.ReplaceAttribute(2, "c", false));
  EXPECT_FALSE(feature.ReplaceAttribute(-1, "c", false));
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(feature.ReplaceAttribute(0, "c", false));
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"C", "B"}));
  // The replaced id is free again, the new one taken.
  EXPECT_FALSE(feature.AddAttribute("C", false));
  EXPECT_TRUE(feature.AddAttribute("a", false));
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"C", "B", "A"}));
}

TEST(Feature, EraseRemovesTheUpperCasedIdOnly) {
  TFeature feature("F");
  for (const char* id : {"a", "b", "c"}) feature.AddAttribute(id, false);
  feature.EraseAttribute("B");
  feature.EraseAttribute("x");
  feature.EraseAttribute(nullptr);
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"A", "C"}));
  feature.EraseAttribute("a");
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"C"}));
  // An erased id may come back, at the end.
  EXPECT_TRUE(feature.AddAttribute("b", false));
  // The re-added "B" now counts as listed, so replacing "C" with it is refused.
  EXPECT_FALSE(feature.ReplaceAttribute(0, "B", false));
  EXPECT_EQ(AttributeIds(feature), (std::vector<std::string>{"C", "B"}));
}

TEST(GroupAndGraph, StoreWhatTheyAreGiven) {
  TGroup group("ABC", "");
  group.SetId("abc");
  group.SetAnno("note");
  EXPECT_EQ(group.GetId(), "abc");
  EXPECT_EQ(group.GetAnno(), "note");

  TGraph graph("G", nullptr);
  EXPECT_EQ(graph.GetAnno(), "");
  EXPECT_EQ(graph.GetFileSymbol(), "");
  EXPECT_EQ(graph.GetStdSymbol(), "");
  EXPECT_EQ(graph.GetPriority(), 0);
  EXPECT_EQ(graph.GetMinScale(), 0.0);
  EXPECT_EQ(graph.GetMaxScale(), 0.0);
  // The scale setters keep each value as given: a minimum of 5000 above a maximum of 1000 is not
  // swapped.
  graph.SetMaxScale(1000.0);
  graph.SetMinScale(5000.0);
  graph.SetPriority(-3);
  graph.SetFileSymbol("signs.pgm");
  graph.SetStdSymbol("");
  EXPECT_EQ(graph.GetMinScale(), 5000.0);
  EXPECT_EQ(graph.GetMaxScale(), 1000.0);
  EXPECT_EQ(graph.GetPriority(), -3);
  EXPECT_EQ(graph.GetFileSymbol(), "signs.pgm");
}

}  // namespace
