/*
 * Checks how TClassify loads a dictionary, from text in memory or from a file. Sections such as
 * [feature.x], [attribute.x], [group.x] and [graph.x] become entries keyed by their upper-cased
 * name, and the key lines below a section fill that entry. Every load empties the dictionary
 * first. Entries that cannot be taken are reported, as TRecordedReports captures, and skipped,
 * while a malformed text throws DataException and leaves the dictionary empty. LoadText passes a
 * string's bytes and length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "classify/Classify.h"
#include "core/DataException.h"
#include "tests/classify/ElementLists.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/RecordedReports.h"

namespace {

bool LoadText(TClassify& cs, const std::string& text) { return cs.LoadMemory(text.data(), int32_t(text.size())); }

// Each load clears what was added before, even with empty text, length -1 or a null pointer.
// Length -1 reads nothing, and a null pointer fails with one report naming "memory".
TEST(ClassifyLoad, EmptyAndMissingBlocks) {
  TClassify cs;
  cs.AddFeature("f");
  TRecordedReports hook;
  EXPECT_TRUE(cs.LoadMemory("", 0));
  EXPECT_EQ(cs.GetFeatureCount(), 0);
  cs.AddFeature("f");
  EXPECT_TRUE(cs.LoadMemory("[feature.a]\nlocal=PNT\n", -1));
  EXPECT_EQ(cs.GetFeatureCount(), 0);
  EXPECT_TRUE(hook.reports.empty());
  cs.AddFeature("f");
  EXPECT_FALSE(cs.LoadMemory(nullptr, 10));
  EXPECT_EQ(cs.GetFeatureCount(), 0);
  EXPECT_EQ(hook.reports, (TReports{{10000, "memory"}}));
}

// A missing file fails, drops the group added before and is reported under the file's name.
TEST(ClassifyLoad, MissingFileIsReportedAndLeavesTheDictionaryEmpty) {
  TTestFolder folder;
  const std::string name = folder / "none.cls";
  TClassify cs;
  cs.AddGroup("g");
  TRecordedReports hook;
  EXPECT_FALSE(cs.LoadFile(name.c_str()));
  EXPECT_EQ(cs.GetGroupCount(), 0);
  EXPECT_EQ(hook.reports, (TReports{{10000, name}}));
}

// The word after "local=" is matched ignoring case, and one that starts with PNT, as "PNTX" does,
// counts. PNT, LIN, RGN and TXT give 1 to 4. A leading space, an unknown word or no local key
// skips the feature with one report naming "FEATURE.ROAD".
TEST(ClassifyLoad, LocalWordDecidesWhetherAFeatureTypeIsTaken) {
  struct {
    const char* line;
    int32_t local;  // 0: reported and skipped
  } cases[] = {
      {"local=PNT", 1}, {"local=pnt", 1}, {"local=PNTX", 1}, {"LOCAL=lin", 2}, {"local=RGN", 3},
      {"local=TXT", 4}, {"local= PNT", 0}, {"local=MIX", 0},  {"name1=x", 0},
  };
  for (const auto& c : cases) {
    TClassify cs;
    TRecordedReports hook;
    EXPECT_TRUE(LoadText(cs, std::string("[feature.road]\n") + c.line + "\n")) << c.line;
    const TFeature* road = cs.GetFeature("ROAD");
    if (c.local == 0) {
      EXPECT_EQ(road, nullptr) << c.line;
      EXPECT_EQ(hook.reports, (TReports{{10001, "FEATURE.ROAD"}})) << c.line;
    } else {
      ASSERT_NE(road, nullptr) << c.line;
      EXPECT_EQ(road->GetLocal(), c.local) << c.line;
      EXPECT_TRUE(hook.reports.empty()) << c.line;
    }
  }
}

// The file loader accepts CRLF line ends and yields the same entry that memory text would.
TEST(ClassifyLoad, FileLoaderReadsTheSameText) {
  TTestFolder folder;
  const std::string name = folder / "a.cls";
  WriteBytes(name, "[feature.road]\r\nlocal=pnt\r\nname1=Road\r\n");
  TClassify cs;
  EXPECT_TRUE(cs.LoadFile(name.c_str()));
  ASSERT_NE(cs.GetFeature("road"), nullptr);
  EXPECT_EQ(cs.GetFeature("road")->GetLocal(), 1);
  EXPECT_EQ(cs.GetFeature("road")->GetName(), "Road");
}

// Five features are taken; "[featurex]" and "[other.y]" make none. name1 keeps its spaces, anno
// reads the first field with quotes and backslash escapes removed, and graph is upper-cased.
// Attributes split at commas and blanks, drop empty parts and repeats that differ only in case, so
// "A,B,a," gives A and B. An id may keep a leading space, and an unclosed quote gives an empty
// anno.
TEST(ClassifyLoad, FeatureTypeKeys) {
  TClassify cs;
  ASSERT_TRUE(LoadText(cs,
                       "[feature.bare]\nlocal=TXT\n"
                       "[feature.road]\nname1= Main road \nname2=second\nanno=\"say \\\"hi\\\"\"\n"
                       "graph=g1\nlocal=LIN\nattributes=a b,,c\n"
                       "[feature.twice]\nlocal=PNT\nattributes=A,B,a,\n"
                       "[feature. x]\nlocal=PNT\nanno=a,b\n"
                       "[feature.open]\nlocal=PNT\nanno=\"unclosed\n"
                       "[featurex]\nlocal=PNT\n[other.y]\nlocal=PNT\n"));
  EXPECT_EQ(cs.GetFeatureCount(), 5);
  const TFeature* bare = cs.GetFeature("BARE");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetLocal(), 4);
  EXPECT_EQ(bare->GetName(), "");
  EXPECT_EQ(bare->GetGraphId(), "");
  EXPECT_EQ(bare->GetAttributeCount(), 0);

  const TFeature* road = cs.GetFeature("road");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetId(), "ROAD");
  EXPECT_EQ(road->GetName(), " Main road ");
  EXPECT_EQ(road->GetName2(), "second");
  EXPECT_EQ(road->GetAnno(), "say \"hi\"");
  EXPECT_EQ(road->GetGraphId(), "G1");
  EXPECT_EQ(road->GetLocal(), 2);
  EXPECT_EQ(AttributeIds(*road), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(AttributeIds(*cs.GetFeature("twice")), (std::vector<std::string>{"A", "B"}));

  const TFeature* spaced = cs.GetFeature(" x");
  ASSERT_NE(spaced, nullptr);
  EXPECT_EQ(spaced->GetId(), " X");
  EXPECT_EQ(spaced->GetAnno(), "a");
  EXPECT_EQ(cs.GetFeature("open")->GetAnno(), "");
}

// type=int[4] gives type 1 with subtype "4". Quotes are removed from default, min, max and unit,
// but inner spaces are kept, as in " 10". valueN lines are read from value1 until one is missing
// or empty, so width keeps two values and short keeps one. Entries that are blank, empty or
// unclosed are skipped without ending the list. Skipped attributes are reported in id order, not
// in text order.
TEST(ClassifyLoad, AttributeTypeKeysAndValueLists) {
  TClassify cs;
  TRecordedReports hook;
  ASSERT_TRUE(LoadText(cs,
                       "[attribute.width]\nname1=Width\nname2=w\nanno=\"in metres\"\ntype=int[4]\n"
                       "default=\"7\"\nmin=\"0\"\nmax=\" 10\"\nunit=\"m\"\n"
                       "value1=1\nvalue2=\"a,b\",\"c\"\nvalue4=4\n"
                       "[attribute.list]\nname1=List\ntype=varchar[ 40 ]\n"
                       "value1=a ,b\nvalue2=   \nvalue3=,x\nvalue4=\"\",y\nvalue5=\"open\nvalue6=abc\nvalue7=abc,again\n"
                       "[attribute.short]\nname1=Short\ntype=string\nvalue1=one\nvalue2=\nvalue3=three\n"
                       "[attribute.noname]\ntype=int\n"
                       "[attribute.badtype]\nname1=x\ntype=integer64\n"
                       "[attribute.notype]\nname1=x\n"
                       "[feature.after]\nlocal=PNT\n"));
  EXPECT_EQ(hook.reports, (TReports{{10003, "ATTRIBUTE.BADTYPE"}, {10003, "ATTRIBUTE.NONAME"}, {10003, "ATTRIBUTE.NOTYPE"}}));
  EXPECT_EQ(cs.GetAttributeCount(), 3);
  EXPECT_NE(cs.GetFeature("after"), nullptr);

  TAttribute* width = cs.GetAttribute("width");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->GetName(), "Width");
  EXPECT_EQ(width->GetName2(), "w");
  EXPECT_EQ(width->GetAnno(), "in metres");
  EXPECT_EQ(width->GetDataType(), 1);
  EXPECT_EQ(width->GetDataSubType(), "4");
  EXPECT_EQ(width->GetDefault(), "7");
  EXPECT_EQ(width->GetMin(), "0");
  EXPECT_EQ(width->GetMax(), " 10");
  EXPECT_EQ(width->GetUnit(), "m");
  EXPECT_EQ(Values(*width), (std::vector<std::string>{"1|", "a,b|c"}));
  // The limits were typed as numbers: as texts "5" would sort above " 10".
  EXPECT_TRUE(width->CheckString("5"));
  EXPECT_FALSE(width->CheckString("11"));

  const TAttribute* list = cs.GetAttribute("LIST");
  EXPECT_EQ(list->GetDataType(), 4);
  EXPECT_EQ(list->GetDataSubType(), " 40 ");
  EXPECT_FALSE(list->HasLimits());
  EXPECT_EQ(list->GetDefault(), "");
  EXPECT_EQ(Values(*list), (std::vector<std::string>{"a |b", "abc|", "abc|again"}));

  EXPECT_EQ(Values(*cs.GetAttribute("short")), (std::vector<std::string>{"one|"}));
}

// A group section with no key lines is not taken, but an empty anno is enough to take it. file
// keeps its quotes and std keeps its spaces. A quoted priority reads 0, and a scale ignores text
// after the number, so "1e5x" gives 100000.
TEST(ClassifyLoad, GroupsAndGraphicRepresentations) {
  TClassify cs;
  ASSERT_TRUE(LoadText(cs,
                       "[group.x]\n[group.y]\nanno=\n[group.z]\nanno=\"Zed\",more\n"
                       "[graph.g]\nanno=\"G\"\nfile=\"signs.pgm\"\nstd= 12 \npriority=-5\nminscale=2.5e3\nmaxscale=1e5x\n"
                       "[graph.q]\npriority=\"3\"\n"));
  EXPECT_EQ(cs.GetGroup("x"), nullptr);
  ASSERT_NE(cs.GetGroup("y"), nullptr);
  EXPECT_EQ(cs.GetGroup("y")->GetId(), "Y");
  EXPECT_EQ(cs.GetGroup("y")->GetAnno(), "");
  EXPECT_EQ(cs.GetGroup("z")->GetAnno(), "Zed");

  const TGraph* g = cs.GetGraph("G");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetAnno(), "G");
  EXPECT_EQ(g->GetFileSymbol(), "\"signs.pgm\"");
  EXPECT_EQ(g->GetStdSymbol(), " 12 ");
  EXPECT_EQ(g->GetPriority(), -5);
  EXPECT_EQ(g->GetMinScale(), 2500.0);
  EXPECT_EQ(g->GetMaxScale(), 100000.0);
  const TGraph* q = cs.GetGraph("q");
  EXPECT_EQ(q->GetPriority(), 0);
  EXPECT_EQ(q->GetMinScale(), 0.0);
  EXPECT_EQ(q->GetAnno(), "");
}

// A scale reads the longest leading number after blanks and one sign, rounded exactly as the
// double literals beside it. Overflow gives plus or minus infinity, underflow gives 0, and "inf"
// and "nan" are read as words. "abc", "--5", "+" and "" give 0.
TEST(ClassifyLoad, ScalesAreReadCorrectlyRounded) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    double scale;
  } cases[] = {
      {"1234567.123456", 1234567.123456},
      {"60000000000.123456", 60000000000.123456},
      {"0.1", 0.1},
      {" \t+2.5e3", 2500},
      {"-1.5", -1.5},
      {"1e5x", 100000},
      {".5", 0.5},
      {"7.", 7},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {"inf", inf},
      {"abc", 0},
      {"--5", 0},
      {"+", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    TClassify cs;
    ASSERT_TRUE(LoadText(cs, std::string("[graph.g]\nminscale=") + c.text + "\n")) << c.text;
    EXPECT_EQ(cs.GetGraph("G")->GetMinScale(), c.scale) << c.text;
  }
  TClassify cs;
  ASSERT_TRUE(LoadText(cs, "[graph.g]\nmaxscale=nan\n"));
  EXPECT_TRUE(std::isnan(cs.GetGraph("G")->GetMaxScale()));
}

// Two sections whose names differ only in case, an empty key, or a repeated key throws. The
// dictionary is then empty, dropping even what the earlier good load took, so GetFeatureId(0)
// answers "".
TEST(ClassifyLoad, AMalformedTextThrowsAndLeavesTheDictionaryEmpty) {
  TClassify cs;
  ASSERT_TRUE(LoadText(cs, "[feature.keep]\nlocal=PNT\n"));
  EXPECT_THROW(LoadText(cs, "[feature.a]\nlocal=PNT\n[FEATURE.A]\nlocal=LIN\n"), DataException);
  EXPECT_EQ(cs.GetFeatureCount(), 0);
  EXPECT_EQ(cs.GetFeatureId(0), "");
  EXPECT_THROW(LoadText(cs, "[group.a]\n=\n"), DataException);
  EXPECT_THROW(LoadText(cs, "[group.a]\nanno=1\nANNO=2\n"), DataException);
  EXPECT_EQ(cs.GetGroupCount(), 0);
}

// Positions follow key order, not text order, so b before a in the text still puts A at 0 and B at
// 1, and entries added before the load are gone.
TEST(ClassifyLoad, ALoadReplacesEverythingAndPositionsFollowTheNewKeys) {
  TClassify cs;
  cs.AddFeature("old");
  EXPECT_EQ(cs.GetFeatureId(0), "OLD");
  ASSERT_TRUE(LoadText(cs, "[feature.b]\nlocal=PNT\n[feature.a]\nlocal=PNT\n[group.g]\nanno=\n"));
  EXPECT_EQ(cs.GetFeature("old"), nullptr);
  EXPECT_EQ(cs.GetFeatureId(0), "A");
  EXPECT_EQ(cs.GetFeatureId(1), "B");
  EXPECT_EQ(cs.GetGroupId(0), "G");
}

// FirstToken skips leading blanks, removes quotes and backslash escapes, keeps inner spaces and
// stops at a comma. A blank or empty text gives "".
TEST(ClassifyLoad, FirstTokenReadsOneField) {
  EXPECT_EQ(TClassify::FirstToken("  \"a\\\\b\" , c"), "a\\b");
  EXPECT_EQ(TClassify::FirstToken("x y,z"), "x y");
  EXPECT_EQ(TClassify::FirstToken("   "), "");
  EXPECT_EQ(TClassify::FirstToken(""), "");
}

}  // namespace
