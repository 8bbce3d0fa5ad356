#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/core/CpuCost.h"
#include "tests/core/FileTestFolder.h"
#include "vector/BinarySpatial.h"
#include "vector/MapPassport.h"
#include "vector/TextSpatial.h"

namespace {

using velm::TMapPassport;
using Bound = std::array<double, 4>;

std::vector<std::string> Names(const TMapPassport& passport) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < passport.GetAttributeCount(); ++i) names.push_back(passport.GetAttributeIdPos(i));
  return names;
}

TEST(MapPassport, SavesTheExampleToTheByte) {
  TTestFolder folder;
  TMapPassport passport;
  passport.SetFileName((folder / "roads.bspatial").c_str());
  EXPECT_EQ(passport.GetFileName(), folder / "roads");
  passport.SetAlias("Roads");
  passport.SetBound(0, 50, 100, 0);
  EXPECT_EQ(passport.GetBound(), (Bound{0, 0, 100, 50}));
  EXPECT_TRUE(passport.AddAttribute(" source ", " field survey "));
  passport.Save();
  EXPECT_EQ(ReadBytes(folder / "roads.passport"),
            "[COMMON]\r\nALIAS=Roads\r\nBOUND=0,0,100,50\r\nSOURCE=field survey\r\n");

  passport.SetBound(10, 20, 5, 2);
  EXPECT_EQ(passport.GetBound(), (Bound{5, 2, 10, 20}));
  passport.SetBound(0.1 + 0.2, -1e-5, 1e20, 0);
  EXPECT_TRUE(passport.AddAttribute("EMPTY", ""));
  passport.Save();
  EXPECT_EQ(ReadBytes(folder / "roads.passport"),
            "[COMMON]\r\nALIAS=Roads\r\nBOUND=0.3,-1e-05,1e+20,0\r\nSOURCE=field survey\r\nEMPTY=\r\n");
  TMapPassport loaded;
  ASSERT_TRUE(loaded.Load((folder / "roads.bspatial").c_str()));
  EXPECT_EQ(loaded.GetBound(), (Bound{0.3, -1e-5, 1e20, 0}));
}

TEST(MapPassport, RefusesAFileNameOfNothing) {
  TMapPassport passport;
  passport.SetFileName("maps/roads.bspatial");
  for (const char* name : {"", "   ", "\t", ".", "..", "dir/", "dir\\", "dir/.", "dir/ ", ".bspatial", "dir/.x"}) {
    EXPECT_EQ(ThrownText([&] { passport.SetFileName(name); }), "no file name") << '"' << name << '"';
    EXPECT_EQ(passport.GetFileName(), "maps/roads");
  }
  passport.SetFileName("a.b.c");
  EXPECT_EQ(passport.GetFileName(), "a.b");
  passport.SetFileName("dir/.hidden.spatial");
  EXPECT_EQ(passport.GetFileName(), "dir/.hidden");
}

// Each pair is ordered by "x1 >= x2": a not-a-number stays where it was given.
TEST(MapPassport, OrdersTheBoundWithoutLosingANotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TMapPassport passport;
  passport.SetBound(5, nan, nan, 1);
  const Bound bound = passport.GetBound();
  EXPECT_EQ(bound[0], 5);
  EXPECT_TRUE(std::isnan(bound[1]));
  EXPECT_TRUE(std::isnan(bound[2]));
  EXPECT_EQ(bound[3], 1);
}

TEST(MapPassport, KeepsNamedAttributesInTheirPlace) {
  TMapPassport passport;
  EXPECT_TRUE(passport.AddAttribute(" source ", " field survey "));
  EXPECT_EQ(passport.GetAttribute("Source"), "field survey");
  EXPECT_TRUE(passport.AddAttribute("scale", "1:500"));
  EXPECT_TRUE(passport.AddAttribute("SOURCE", "archive"));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"SOURCE", "SCALE"}));
  EXPECT_EQ(passport.GetAttributePos(0), "archive");
  EXPECT_EQ(passport.GetAttributePos(2), "");
  EXPECT_EQ(passport.GetAttributeIdPos(-1), "");
  EXPECT_EQ(passport.GetAttribute("missing"), "");
  EXPECT_EQ(passport.GetAttribute("alias"), "");

  EXPECT_TRUE(passport.AddAttribute("third", "3"));
  EXPECT_FALSE(passport.RemoveAttribute("BOUND"));
  EXPECT_FALSE(passport.RemoveAttribute(" alias"));
  EXPECT_FALSE(passport.RemoveAttribute("absent"));
  EXPECT_TRUE(passport.RemoveAttribute("source"));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"SCALE", "THIRD"}));
  EXPECT_EQ(passport.GetAttributePos(1), "3");
}

TEST(MapPassport, RefusesNamesThatWouldNotLoadBack) {
  TMapPassport passport;
  for (const char* name : {"", "   ", "bound", " Alias", "A=B", "A\rB", "A\nB", "[SECTION", " [X", ";NOTE", "\t;X"}) {
    EXPECT_FALSE(passport.AddAttribute(name, "v")) << name;
  }
  EXPECT_EQ(passport.GetAttributeCount(), 0);
  EXPECT_TRUE(passport.AddAttribute("A[B;", "v"));
}

// Every look-up by name goes through the index of names, which has to follow
// each removal (the later attributes move up) and each addition.
TEST(MapPassport, FindsEveryNameAfterRemovalsAndAdditions) {
  TMapPassport passport;
  for (int i = 0; i < 6; ++i) passport.AddAttribute(("N" + std::to_string(i)).c_str(), std::to_string(i).c_str());
  EXPECT_TRUE(passport.RemoveAttribute("n1"));
  EXPECT_TRUE(passport.RemoveAttribute("N4"));
  EXPECT_FALSE(passport.RemoveAttribute("N4"));
  EXPECT_TRUE(passport.AddAttribute("n1", "again"));
  EXPECT_TRUE(passport.AddAttribute("n3", "three"));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"N0", "N2", "N3", "N5", "N1"}));
  const char* const values[] = {"0", "2", "three", "5", "again"};
  for (int32_t i = 0; i < passport.GetAttributeCount(); ++i) {
    EXPECT_EQ(passport.GetAttribute(passport.GetAttributeIdPos(i).c_str()), values[i]) << i;
  }
  EXPECT_EQ(passport.GetAttribute("N4"), "");
  EXPECT_TRUE(passport.RemoveAttribute("N5"));
  EXPECT_TRUE(passport.RemoveAttribute("N0"));
  EXPECT_EQ(passport.GetAttribute("N1"), "again");
  EXPECT_EQ(passport.GetAttributePos(2), "again");
}

class PassportFile : public ::testing::Test {
 protected:
  // Writes the passport file of the dataset "map" and loads it.
  bool Load(TMapPassport& passport, const std::string& text) {
    WriteBytes(folder / "map.passport", text);
    return passport.Load((folder / "map.spatial").c_str());
  }

  TTestFolder folder;
};

TEST_F(PassportFile, TakesTheKeysInByteOrder) {
  TMapPassport passport;
  passport.AddAttribute("OLD", "gone after the load");
  ASSERT_TRUE(Load(passport, "; comment\n[ common ]\nZETA=1\n  alias =  R \nBOUND=10,20,0,5\nALPHA= x \n[OTHER]\nK=v\n"));
  EXPECT_EQ(passport.GetFileName(), folder / "map");
  EXPECT_EQ(passport.GetAlias(), "R");
  EXPECT_EQ(passport.GetBound(), (Bound{0, 5, 10, 20}));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"ALPHA", "ZETA"}));
  EXPECT_EQ(passport.GetAttribute("alpha"), " x ");
}

TEST_F(PassportFile, StopsAtABadBoundKeepingWhatSortsBefore) {
  TMapPassport passport;
  passport.SetBound(1, 1, 2, 2);
  EXPECT_FALSE(Load(passport, "[COMMON]\nZZZ=z\nAAA=a\nALIAS=A\nBOUND=1,2,3\n"));
  EXPECT_EQ(Names(passport), std::vector<std::string>{"AAA"});
  EXPECT_EQ(passport.GetAlias(), "A");
  EXPECT_EQ(passport.GetBound(), (Bound{1, 1, 2, 2}));

  ASSERT_TRUE(Load(passport, "[COMMON]\nALIAS=B\n"));
  EXPECT_EQ(passport.GetBound(), (Bound{1, 1, 2, 2}));
}

// BOUND is read as "%lg,%lg,%lg,%lg" reads it, whatever the locale.
TEST_F(PassportFile, ReadsTheBoundAsFourNumbers) {
  struct Case {
    const char* text;
    bool read;
    Bound bound;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"1,2,3,4", true, {1, 2, 3, 4}},
      {" -1.5, 2e3,+4,.5 and more", true, {-1.5, 0.5, 4, 2000}},
      {"-INF,0,+INF,1", true, {-inf, 0, inf, 1}},
      {"1 ,2,3,4", false, {}},
      {"1,2,3,", false, {}},
      {"x,2,3,4", false, {}},
      {"1,2,3,+-4", false, {}},
      // A number beyond the range of double is read, as the C library reads it.
      {"1,-1e999,3,1e-999", true, {1, -inf, 3, 0}},
      {"1e999,2,-1e400,4", true, {-inf, 2, inf, 4}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TMapPassport passport;
    EXPECT_EQ(Load(passport, std::string("[COMMON]\nBOUND=") + c.text + "\n"), c.read);
    if (c.read) {
      EXPECT_EQ(passport.GetBound(), c.bound);
    }
  }
}

TEST_F(PassportFile, FailsWithoutAFileOrOnAFormatError) {
  TMapPassport passport;
  passport.AddAttribute("A", "1");
  passport.SetAlias("kept");
  EXPECT_FALSE(passport.Load((folder / "none.bspatial").c_str()));
  EXPECT_EQ(passport.GetAttributeCount(), 0);
  EXPECT_EQ(passport.GetFileName(), folder / "none");
  EXPECT_EQ(passport.GetAlias(), "kept");
  EXPECT_FALSE(Load(passport, "[OTHER]\nA=1\n"));
  EXPECT_FALSE(Load(passport, "[COMMON]\n"));
  EXPECT_ANY_THROW(Load(passport, "[COMMON]\nKey=1\nKEY=2\n"));
}

TEST_F(PassportFile, LoadsAgainWhatItSaved) {
  TMapPassport passport;
  passport.SetFileName((folder / "map.spatial").c_str());
  passport.SetAlias("  two\r\nlines ");
  passport.SetBound(-1, -2, 3, 4);
  passport.AddAttribute("NOTE", "first\nSECOND=2\rthird");
  passport.AddAttribute("SPACED", "a  b");
  passport.AddAttribute("long", std::string(5000, 'v').c_str());
  passport.Save();

  TMapPassport loaded;
  loaded.AddAttribute("STALE", "x");
  ASSERT_TRUE(loaded.Load((folder / "map.spatial").c_str()));
  EXPECT_EQ(loaded.GetAlias(), "two  lines");
  EXPECT_EQ(loaded.GetBound(), (Bound{-1, -2, 3, 4}));
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"LONG", "NOTE", "SPACED"}));
  EXPECT_EQ(loaded.GetAttribute("NOTE"), "first SECOND=2 third");
  EXPECT_EQ(loaded.GetAttribute("LONG"), std::string(5000, 'v'));
}

// After a tab a key line may begin with '[' or ';'. Saved again such keys
// would read as headers (twice the section "X" here) or comments.
TEST_F(PassportFile, PassesOverKeysThatWouldNotLoadBack) {
  TMapPassport passport;
  // A section named "COMMON:..." lends its keys to COMMON as "...:KEY"; one
  // that begins with a blank would load back trimmed, under another name.
  ASSERT_TRUE(Load(passport, "[COMMON]\n\t[X]=1\n\t[X]Y=2\n\t;C=3\nK=4\n[COMMON: A]\nB=5\n[COMMON:C]\nD=6\n"));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"C:D", "K"}));
  passport.Save();
  TMapPassport again;
  ASSERT_TRUE(again.Load((folder / "map.spatial").c_str()));
  EXPECT_EQ(Names(again), (std::vector<std::string>{"C:D", "K"}));
}

// Sections named ":COMMON" and "COMMON:" lend their keys to COMMON; the keys
// come in byte order of "SECTION:KEY", and the saved file, COMMON alone, lists
// them in the byte order of the keys.
TEST_F(PassportFile, TakesTheKeysLentByOtherSections) {
  TMapPassport passport;
  ASSERT_TRUE(Load(passport, "[:COMMON]\nB\n[COMMON:]\nA\n"));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"B", ":A"}));
  passport.Save();
  EXPECT_EQ(ReadBytes(folder / "map.passport"), "[COMMON]\r\nALIAS=\r\nBOUND=0,0,0,0\r\nB=\r\n:A=\r\n");
  ASSERT_TRUE(passport.Load((folder / "map.spatial").c_str()));
  EXPECT_EQ(Names(passport), (std::vector<std::string>{":A", "B"}));
}

// A key that COMMON and ":COMMON" both give is one attribute, in the place of
// its first coming with the value of the last, COMMON's own, as ALIAS is; two
// such names would save a file that cannot load.
TEST_F(PassportFile, TakesAKeyGivenTwiceOnce) {
  TMapPassport passport;
  ASSERT_TRUE(Load(passport, "[COMMON]\nALIAS=own\nA=1\nB=b\n[:COMMON]\nALIAS=lent\nA=2\nC=c\n"));
  EXPECT_EQ(passport.GetAlias(), "own");
  EXPECT_EQ(Names(passport), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(passport.GetAttribute("A"), "1");
  passport.Save();
  TMapPassport again;
  ASSERT_TRUE(again.Load((folder / "map.spatial").c_str()));
  EXPECT_EQ(Names(again), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(again.GetAttribute("A"), "1");
}

// The plain work of a load that is linear in its file: the lines read and
// each key put in an ordered map with its value.
size_t MapKeys(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::map<std::string, std::string> keys;
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) keys.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return keys.size();
}

// A load costs what its file holds: 100,000 keys (a 3 MB file, written in
// reverse order) cost several times the plain reading and ordering of the same
// keys, where a search of the list for every key would cost hundreds of
// times as much. They come back sorted by name, each with its own value.
TEST_F(PassportFile, LoadsManyKeysInLinearTime) {
  const int32_t count = 100000;
  std::string text = "[COMMON]\nALIAS=big\nBOUND=0,0,1,1\n";
  for (int32_t i = count - 1; i >= 0; --i) {
    char line[64];
    std::snprintf(line, sizeof line, "KEY%06d=value %d\n", i, i);
    text += line;
  }
  TMapPassport passport;
  ASSERT_TRUE(Load(passport, text));
  const std::string spatial = folder / "map.spatial";
  const double cost = CostRatio([&] { ASSERT_TRUE(TMapPassport().Load(spatial.c_str())); },
                                [&] { ASSERT_EQ(MapKeys(folder / "map.passport"), size_t(count) + 2); });
  EXPECT_LT(cost, 30) << "against reading and ordering the keys";
  ASSERT_EQ(passport.GetAttributeCount(), count);
  for (int32_t i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "KEY%06d", i);
    ASSERT_EQ(passport.GetAttributeIdPos(i), name);
    ASSERT_EQ(passport.GetAttributePos(i), "value " + std::to_string(i));
    ASSERT_EQ(passport.GetAttribute(name), "value " + std::to_string(i));
  }
}

TEST_F(PassportFile, SaveReportsAFileThatCannotBeWritten) {
  TMapPassport passport;
  passport.SetFileName((folder / "no/such/folder/map").c_str());
  EXPECT_EQ(ThrownText([&] { passport.Save(); }), "can't write pasport");
}

// A point, a line, a region with heights and two text records (one with
// heights) far outside the others.
template <class Writer>
void WriteMixedDataset(const std::string& fileName) {
  Writer writer(fileName.c_str());
  const int one[] = {1}, two[] = {2}, three[] = {3};
  const double point[] = {5, 5}, line[] = {0, 10, 3, -2}, region[] = {-7, 1, -6, 2, -5, 1}, z[] = {1, 2, 3};
  const double text[] = {1000, 1000}, farText[] = {-500, -500};
  writer.AddRecord(1, 1, one, point, 1, nullptr);
  writer.AddRecord(2, 2, two, line, 1, nullptr);
  writer.AddRecord(3, 4, one, text, 1, nullptr);
  writer.AddRecord(4, 3, three, region, 1, z);
  writer.AddRecord(5, 4, one, farText, 1, z);
}

TEST_F(PassportFile, FindsTheBoundOfTheRecordsThatAreNoText) {
  WriteMixedDataset<velm::TBinarySpatialWriter>(folder / "roads.bspatial");
  WriteMixedDataset<velm::TSpatialWriter>(folder / "paths.spatial");
  TMapPassport passport;
  passport.AddAttribute("KEPT", "yes");
  ASSERT_TRUE(passport.Find((folder / "roads.bspatial").c_str(), true));
  EXPECT_EQ(passport.GetFileName(), folder / "roads");
  EXPECT_EQ(passport.GetAlias(), "roads");
  EXPECT_EQ(passport.GetBound(), (Bound{-7, -2, 5, 10}));
  EXPECT_EQ(passport.GetAttribute("KEPT"), "yes");

  // The flag, not the extension, chooses the format.
  passport.SetBound(0, 0, 0, 0);
  ASSERT_TRUE(passport.Find((folder / "paths.bspatial").c_str(), false));
  EXPECT_EQ(passport.GetAlias(), "paths");
  EXPECT_EQ(passport.GetBound(), (Bound{-7, -2, 5, 10}));
}

TEST_F(PassportFile, KeepsTheBoundWithoutRecordsToTake) {
  {
    velm::TBinarySpatialWriter writer((folder / "labels.bspatial").c_str());
    const int one[] = {1};
    const double text[] = {1, 2};
    writer.AddRecord(1, 4, one, text, 1, nullptr);
  }
  TMapPassport passport;
  passport.SetBound(1, 2, 3, 4);
  EXPECT_TRUE(passport.Find((folder / "labels.x").c_str(), true));
  EXPECT_EQ(passport.GetBound(), (Bound{1, 2, 3, 4}));

  EXPECT_FALSE(passport.Find((folder / "missing.bspatial").c_str(), true));
  EXPECT_EQ(passport.GetFileName(), folder / "missing");
  EXPECT_EQ(passport.GetAlias(), "missing");
  EXPECT_EQ(passport.GetBound(), (Bound{1, 2, 3, 4}));
}

}  // namespace
