/*
 * Tests how TClassify writes its dictionary of attribute types, feature types, graphs and groups
 * to the sectioned text file, and that its own reader loads the result back. ExpectSameDictionary
 * walks two dictionaries kind by kind in position order and compares every field. SavedText saves
 * into a temporary folder and returns the written bytes for exact comparison. Several tests write
 * "old contents" first and expect a refused save to leave them in place, or a new path never to be
 * created, so the save must finish every check before it opens the target. The scale tests draw
 * seeded random six-decimal values, so every run repeats.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "classify/Classify.h"
#include "core/TextConvert.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/RecordedReports.h"

namespace {

// Compares two dictionaries element by element, every field of every kind.
void ExpectSameDictionary(TClassify& a, TClassify& b) {
  // Counts are asserted before indexing, so every position read below exists in both dictionaries.
  // ASSERT_* returns only from this helper, so the calling test goes on and reports the rest. Ids
  // must match position by position because positions follow the upper-cased key order.
  ASSERT_EQ(a.GetAttributeCount(), b.GetAttributeCount());
  for (int32_t i = 0; i < a.GetAttributeCount(); ++i) {
    const std::string id = a.GetAttributeId(i);
    ASSERT_EQ(id, b.GetAttributeId(i));
    // Both elements are found by the same key. The key came from a's list at this position, and
    // the assert above made b's key there the same.
    const TAttribute& x = *a.GetAttribute(id.c_str());
    const TAttribute& y = *b.GetAttribute(id.c_str());
    EXPECT_EQ(x.GetId(), y.GetId()) << id;
    EXPECT_EQ(x.GetName(), y.GetName()) << id;
    EXPECT_EQ(x.GetName2(), y.GetName2()) << id;
    EXPECT_EQ(x.GetAnno(), y.GetAnno()) << id;
    EXPECT_EQ(x.GetDataType(), y.GetDataType()) << id;
    EXPECT_EQ(x.GetDataSubType(), y.GetDataSubType()) << id;
    EXPECT_EQ(x.GetDefault(), y.GetDefault()) << id;
    EXPECT_EQ(x.GetUnit(), y.GetUnit()) << id;
    EXPECT_EQ(x.HasLimits(), y.HasLimits()) << id;
    EXPECT_EQ(x.GetMin(), y.GetMin()) << id;
    EXPECT_EQ(x.GetMax(), y.GetMax()) << id;
    ASSERT_EQ(x.GetValueCount(), y.GetValueCount()) << id;
    for (int32_t v = 0; v < x.GetValueCount(); ++v) {
      // The id and the index are streamed into the failure text, so a mismatch names the value
      // that differs.
      EXPECT_EQ(x.GetValue(v), y.GetValue(v)) << id << v;
      EXPECT_EQ(x.GetValueAnno(v), y.GetValueAnno(v)) << id << v;
    }
  }
  ASSERT_EQ(a.GetFeatureCount(), b.GetFeatureCount());
  for (int32_t i = 0; i < a.GetFeatureCount(); ++i) {
    const std::string id = a.GetFeatureId(i);
    ASSERT_EQ(id, b.GetFeatureId(i));
    const TFeature& x = *a.GetFeature(id.c_str());
    const TFeature& y = *b.GetFeature(id.c_str());
    EXPECT_EQ(x.GetId(), y.GetId()) << id;
    EXPECT_EQ(x.GetName(), y.GetName()) << id;
    EXPECT_EQ(x.GetName2(), y.GetName2()) << id;
    EXPECT_EQ(x.GetAnno(), y.GetAnno()) << id;
    EXPECT_EQ(x.GetGraphId(), y.GetGraphId()) << id;
    EXPECT_EQ(x.GetLocal(), y.GetLocal()) << id;
    ASSERT_EQ(x.GetAttributeCount(), y.GetAttributeCount()) << id;
    // A feature type's attribute ids are compared in list order, since the saved list keeps that
    // order, as in "attributes=A,B,".
    for (int32_t k = 0; k < x.GetAttributeCount(); ++k) EXPECT_EQ(x.GetAttributeId(k), y.GetAttributeId(k));
  }
  ASSERT_EQ(a.GetGroupCount(), b.GetGroupCount());
  for (int32_t i = 0; i < a.GetGroupCount(); ++i) {
    const std::string id = a.GetGroupId(i);
    ASSERT_EQ(id, b.GetGroupId(i));
    // Groups carry only an id and an annotation in this comparison.
    EXPECT_EQ(a.GetGroup(id.c_str())->GetId(), b.GetGroup(id.c_str())->GetId());
    EXPECT_EQ(a.GetGroup(id.c_str())->GetAnno(), b.GetGroup(id.c_str())->GetAnno());
  }
  ASSERT_EQ(a.GetGraphCount(), b.GetGraphCount());
  for (int32_t i = 0; i < a.GetGraphCount(); ++i) {
    const std::string id = a.GetGraphId(i);
    ASSERT_EQ(id, b.GetGraphId(i));
    const TGraph& x = *a.GetGraph(id.c_str());
    const TGraph& y = *b.GetGraph(id.c_str());
    EXPECT_EQ(x.GetId(), y.GetId()) << id;
    EXPECT_EQ(x.GetAnno(), y.GetAnno()) << id;
    EXPECT_EQ(x.GetFileSymbol(), y.GetFileSymbol()) << id;
    EXPECT_EQ(x.GetStdSymbol(), y.GetStdSymbol()) << id;
    EXPECT_EQ(x.GetPriority(), y.GetPriority()) << id;
    EXPECT_EQ(x.GetMinScale(), y.GetMinScale()) << id;
    EXPECT_EQ(x.GetMaxScale(), y.GetMaxScale()) << id;
  }
}

// The bytes that a save of the dictionary writes.
std::string SavedText(TClassify& cs) {
  // The save is checked with EXPECT so a failure is reported. The file is read into a string
  // before the folder object goes out of scope.
  TTestFolder folder;
  const std::string name = folder / "saved.cls";
  EXPECT_TRUE(cs.SaveFile(name.c_str()));
  return ReadBytes(name);
}

TEST(ClassifySave, WritesTheSectionsInTheirOrderByteForByte) {
  TClassify cs;
  // WIDTH gets type 1, an upper limit and two allowed values but no default. The expected text
  // writes it as type=int with max="10", then, after an empty line, its values and default="1",
  // the first allowed value.
  cs.AddAttribute("width");
  TAttribute* width = cs.GetAttribute("width");
  width->SetName("Width");
  width->SetAnno("w");
  width->SetDataType(1);
  width->SetMax("10");
  width->AddValue("1", "one");
  width->AddValue("2", "two");
  cs.AddAttribute("kind");
  TAttribute* kind = cs.GetAttribute("kind");
  kind->SetName("Kind");
  kind->SetDataType(4);
  // Sub-type, unit and default are given with surrounding blanks. The expected text trims them to
  // "varchar[40]", "m" and "x", and writes type 4 as varchar with the sub-type in brackets.
  kind->SetDataSubType(" 40 ");
  kind->SetUnit(" m ");
  kind->SetDefault(" x ");
  kind->SetMin("a");

  // ROAD keeps its starting localization, which the expected text writes as PNT. Its attribute ids
  // come out upper-cased with a comma after each: "A,B,".
  cs.AddFeature("road");
  TFeature* road = cs.GetFeature("road");
  road->SetName("Road");
  road->SetGraphId("g");
  road->AddAttribute("a", false);
  road->AddAttribute("b", false);
  cs.AddFeature("street");
  // STREET names its graph in upper case, "G", and localization 15 is written as PNT. PATH's graph
  // id matches no graph, and 12 is written as LIN.
  cs.GetFeature("street")->SetGraphId("G");
  cs.GetFeature("street")->SetLocal(15);
  cs.AddFeature("path");
  cs.GetFeature("path")->SetGraphId("none");
  cs.GetFeature("path")->SetLocal(12);

  // Graph G sets only its minimum scale, and its expected section holds only anno and minscale. H
  // sets every field: the symbol file is trimmed and scales get six decimals, so 0.5 becomes
  // 0.500000.
  cs.AddGraph("g");
  cs.GetGraph("g")->SetMinScale(25000.0);
  cs.AddGraph("h");
  TGraph* h = cs.GetGraph("h");
  h->SetFileSymbol(" s.pgm ");
  h->SetStdSymbol("x");
  h->SetPriority(3);
  h->SetMaxScale(0.5);
  cs.AddGroup("grp");
  cs.GetGroup("grp")->SetAnno("note");

  // Sections come in this expected order: attribute types, then feature types, each by upper-cased
  // id. Graph G follows directly after ROAD, the first feature type naming it, while H, which no
  // feature type names, follows the last feature type, and groups close the file. Every line ends
  // in CR LF and every section in an empty line.
  EXPECT_EQ(SavedText(cs),
            "[attribute.KIND]\r\nname1=Kind\r\nname2=\r\nanno=\"\"\r\ntype=varchar[40]\r\nunit=\"m\"\r\ndefault=\"x\"\r\n"
            "min=\"a\"\r\n\r\n"
            "[attribute.WIDTH]\r\nname1=Width\r\nname2=\r\nanno=\"w\"\r\ntype=int\r\nmax=\"10\"\r\n\r\n"
            "value1=\"1\",\"one\"\r\nvalue2=\"2\",\"two\"\r\ndefault=\"1\"\r\n\r\n"
            "[feature.PATH]\r\nname1=\r\nname2=\r\nanno=\"\"\r\ngraph=none\r\nlocal=LIN\r\nattributes=\r\n\r\n"
            "[feature.ROAD]\r\nname1=Road\r\nname2=\r\nanno=\"\"\r\ngraph=g\r\nlocal=PNT\r\nattributes=A,B,\r\n\r\n"
            "[graph.G]\r\nanno=\"\"\r\nminscale=25000.000000\r\n\r\n"
            "[feature.STREET]\r\nname1=\r\nname2=\r\nanno=\"\"\r\ngraph=G\r\nlocal=PNT\r\nattributes=\r\n\r\n"
            "[graph.H]\r\nanno=\"\"\r\nfile=s.pgm\r\nstd=x\r\npriority=3\r\nmaxscale=0.500000\r\n\r\n"
            "[group.GRP]\r\nanno=\"note\"\r\n\r\n");
}

TEST(ClassifySave, AnEmptyDictionaryGivesAnEmptyFile) {
  TTestFolder folder;
  const std::string name = folder / "empty.cls";
  WriteBytes(name, "old contents");
  TClassify cs;
  // A dictionary with no elements still saves successfully and truncates the existing file to zero
  // bytes.
  ASSERT_TRUE(cs.SaveFile(name.c_str()));
  EXPECT_EQ(ReadBytes(name), "");
}

TEST(ClassifySave, FailsWithoutWritingWhenSectionsWouldCollide) {
  TTestFolder folder;
  const std::string name = folder / "keep.cls";
  WriteBytes(name, "old contents");
  TClassify cs;
  cs.AddFeature("a");
  cs.AddFeature("b");
  // Feature b's own id " a " is trimmed and upper-cased on writing, so both sections would read
  // [feature.A]. The save returns false and the old bytes stay.
  cs.GetFeature("b")->SetId(" a ");
  EXPECT_FALSE(cs.SaveFile(name.c_str()));
  EXPECT_EQ(ReadBytes(name), "old contents");
  // The reader ends a section name at its first ']'.
  cs.GetFeature("b")->SetId("A]x");
  // The section would read [feature.A]X], which the reader cuts to A, the same section as feature
  // a.
  EXPECT_FALSE(cs.SaveFile(name.c_str()));
  cs.GetFeature("b")->SetId("B");
  // With a distinct id the same dictionary saves.
  EXPECT_TRUE(cs.SaveFile(name.c_str()));
  // Kinds never collide with each other.
  cs.AddGroup("a");
  EXPECT_TRUE(cs.SaveFile(name.c_str()));
}

TEST(ClassifySave, FailsWithoutWritingWhenASectionWouldComeBackUnderAnotherName) {
  TTestFolder folder;
  const std::string name = folder / "keep.cls";
  // The reader ends a section name at its first ']' and files the keys of a
  // name with a ':' where no look-up finds them: [group.a:b] would come back
  // as a group A without its annotation, [feature.x]y] as the feature type X.
  for (const char* id : {"a:b", "x]y", ":", "]"}) {
    // Each id is tried as a group with an annotation and then as a feature type. The file is reset
    // each time, so a refused save is seen to leave it untouched. ":" and "]" alone cover ids made
    // only of the refused character.
    WriteBytes(name, "old contents");
    TClassify cs;
    cs.AddGroup(id);
    cs.GetGroup(id)->SetAnno("note");
    EXPECT_FALSE(cs.SaveFile(name.c_str())) << id;
    EXPECT_EQ(ReadBytes(name), "old contents") << id;
    // The group is erased first, so the second refusal comes from the feature type alone.
    cs.EraseGroup(id);
    cs.AddFeature(id);
    EXPECT_FALSE(cs.SaveFile(name.c_str())) << id;
    EXPECT_EQ(ReadBytes(name), "old contents") << id;
  }
  // Other punctuation survives the round trip.
  TClassify cs;
  // '[', '=' and ';' inside an id neither end nor split the section name, and the id returns
  // upper-cased.
  cs.AddGroup("a[b=c;d");
  cs.GetGroup("a[b=c;d")->SetAnno("note");
  ASSERT_TRUE(cs.SaveFile(name.c_str()));
  TClassify back;
  ASSERT_TRUE(back.LoadFile(name.c_str()));
  ASSERT_NE(back.GetGroup("A[B=C;D"), nullptr);
  EXPECT_EQ(back.GetGroup("A[B=C;D")->GetAnno(), "note");
}

TEST(ClassifySave, FailsWhenTheFileCannotBeCreated) {
  TTestFolder folder;
  TClassify cs;
  cs.AddGroup("g");
  // The path names a subfolder that does not exist, so the file cannot be opened. A null name is
  // refused as well.
  EXPECT_FALSE(cs.SaveFile((folder / "missing/x.cls").c_str()));
  EXPECT_FALSE(cs.SaveFile(nullptr));
  // A full disk: the write or the close fails.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(cs.SaveFile("/dev/full"));
  }
}

TEST(ClassifySave, ARoundTripGivesBackTheDictionary) {
  // The text uses LF line ends, a ';' comment line, an upper-case key (NAME1), an unquoted value
  // pair, escaped quotes and backslashes, blanks in the attribute id list, a lower-case
  // localization and a graph id in another case. The load therefore covers the reader's loose
  // forms before the save writes its own.
  const std::string text =
      "; every key form of the classification file\n"
      "[attribute.height]\nname1=Height\nname2= h \nanno=\"metres, above \\\"sea\\\" \\\\ level\"\n"
      "type=double[8]\nunit=\"m\"\ndefault=\"0.5\"\nmin=\"-10\"\nmax=\"9000\"\n"
      "[attribute.surface]\nNAME1=Surface\ntype=varchar[20]\ndefault=\"asphalt\"\n"
      "value1=\"asphalt\",\"hard, black\"\nvalue2=gravel,loose\nvalue3=\"say \\\"x\\\"\",\"back\\\\slash\"\n"
      "[attribute.count]\nname1=Count\ntype=word\nmax=\"99\"\n"
      "[feature.road]\nname1=Road\nname2=Strasse\nanno=\"a road\"\ngraph=lines\nlocal=lin\n"
      "attributes=surface, height,count\n"
      "[feature.well]\nname1=Well\nlocal=PNT\ngraph=points\n"
      "[feature.lake]\nname1=Lake\nlocal=RGN\ngraph=LINES\nattributes=height\n"
      "[graph.lines]\nanno=\"Lines\"\nfile=lines.pgm\nstd=7\npriority=2\nminscale=1000\nmaxscale=250000.125\n"
      "[graph.points]\nanno=\"\"\npriority=-1\n"
      "[graph.spare]\nanno=\"unused\"\n"
      "[group.water]\nanno=\"Water, all\"\n"
      "[group.empty]\nanno=\n";
  TClassify first;
  // LoadMemory takes the bytes and their length as int32_t. The counts and the decoded annotation
  // confirm the text was read as meant before it is saved.
  ASSERT_TRUE(first.LoadMemory(text.data(), int32_t(text.size())));
  EXPECT_EQ(first.GetAttributeCount(), 3);
  EXPECT_EQ(first.GetFeatureCount(), 3);
  EXPECT_EQ(first.GetGraphCount(), 3);
  EXPECT_EQ(first.GetGroupCount(), 2);
  EXPECT_EQ(first.GetAttribute("height")->GetAnno(), "metres, above \"sea\" \\ level");

  TTestFolder folder;
  const std::string name = folder / "round.cls";
  ASSERT_TRUE(first.SaveFile(name.c_str()));
  TClassify second;
  ASSERT_TRUE(second.LoadFile(name.c_str()));
  // A save followed by a load must give the same dictionary, field by field.
  ExpectSameDictionary(first, second);

  // A second save writes the same bytes.
  const std::string again = folder / "again.cls";
  // Saving the loaded copy again must give identical bytes, so the written form is stable after
  // one round.
  ASSERT_TRUE(second.SaveFile(again.c_str()));
  EXPECT_EQ(ReadBytes(again), ReadBytes(name));
}

TEST(ClassifySave, FailsWithoutWritingWhatTheReaderWouldLose) {
  TTestFolder folder;
  const std::string name = folder / "keep.cls";
  // The reader skips an empty allowed value, cuts the attribute id list at
  // blanks, commas and line ends (dropping empty pieces) and ends a sub-type
  // at its first ']'.
  const auto emptyValue = [](TClassify& cs) {
    // Each case names its attribute type, so the refusal comes from the case itself and not from a
    // missing name. Here the value is added non-empty and then emptied.
    cs.AddAttribute("a");
    cs.GetAttribute("a")->SetName("A");
    cs.GetAttribute("a")->AddValue("x", "");
    cs.GetAttribute("a")->SetValue(0, "");
  };
  const auto subType = [](TClassify& cs) {
    cs.AddAttribute("a");
    cs.GetAttribute("a")->SetName("A");
    cs.GetAttribute("a")->SetDataSubType("4]0");
  };
  // A valid "ok" id comes first, so the refusal comes from the bad id alone. The empty id covers
  // the dropped empty piece.
  const auto attributeId = [](const char* id) {
    return [id](TClassify& cs) {
      cs.AddFeature("f");
      cs.GetFeature("f")->AddAttribute("ok", false);
      cs.GetFeature("f")->AddAttribute(id, false);
    };
  };
  // std::function gives the lambdas, each of its own closure type, one element type for the array.
  const std::function<void(TClassify&)> cases[] = {emptyValue,          subType,           attributeId("a b"),
                                                    attributeId("a,b"), attributeId("a\n"), attributeId("")};
  for (const auto& make : cases) {
    WriteBytes(name, "old contents");
    TClassify cs;
    make(cs);
    // Every case must be refused and must leave the old contents in place.
    EXPECT_FALSE(cs.SaveFile(name.c_str()));
    EXPECT_EQ(ReadBytes(name), "old contents");
  }
  // A sub-type with '[' and an id with a tab come back whole.
  TClassify cs;
  cs.AddAttribute("a");
  cs.GetAttribute("a")->SetName("A");
  // '[' does not end a sub-type, and a tab does not split the attribute id list. The id comes back
  // upper-cased.
  cs.GetAttribute("a")->SetDataSubType("4[0");
  cs.AddFeature("f");
  cs.GetFeature("f")->AddAttribute("a\tb", false);
  ASSERT_TRUE(cs.SaveFile(name.c_str()));
  TClassify back;
  ASSERT_TRUE(back.LoadFile(name.c_str()));
  EXPECT_EQ(back.GetAttribute("a")->GetDataSubType(), "4[0");
  EXPECT_EQ(back.GetFeature("f")->GetAttributeId(0), "A\tB");
}

TEST(ClassifySave, QuotedTextsEscapeQuotesAndBackslashes) {
  TClassify cs;
  cs.AddGroup("g");
  // The annotation's CR and LF each become a blank, giving "ok  next" with two blanks. Quotes and
  // backslashes each get a backslash before them.
  cs.GetGroup("g")->SetAnno("say \"hi\" \\ ok\r\nnext");
  cs.AddAttribute("a");
  TAttribute* a = cs.GetAttribute("a");
  // As the expected text shows, name1 is written without quotes and its quotes are not escaped.
  // Unit, values, value notes and default are quoted and escaped.
  a->SetName("n\"1\"");
  a->SetUnit("\"m\"");
  a->AddValue("x\\y", "\"");
  // The attribute has no data type set and is written as type=string. Its default was never set,
  // so the first value, x\y, is written as the default.
  EXPECT_EQ(SavedText(cs),
            "[attribute.A]\r\nname1=n\"1\"\r\nname2=\r\nanno=\"\"\r\ntype=string\r\nunit=\"\\\"m\\\"\"\r\n\r\n"
            "value1=\"x\\\\y\",\"\\\"\"\r\ndefault=\"x\\\\y\"\r\n\r\n"
            "[group.G]\r\nanno=\"say \\\"hi\\\" \\\\ ok  next\"\r\n\r\n");
}

TEST(ClassifySave, LineEndsInsideTextsBecomeBlanks) {
  TClassify cs;
  cs.AddFeature("f");
  cs.GetFeature("f")->SetName("two\r\nlines");
  cs.GetFeature("f")->SetAnno("a\nb");
  cs.AddAttribute("a");
  cs.GetAttribute("a")->SetName("x");
  // "v\r" comes back as "v " with its trailing blank, because allowed values are written inside
  // quotes.
  cs.GetAttribute("a")->AddValue("v\r", "line\nend");
  TTestFolder folder;
  const std::string name = folder / "lines.cls";
  ASSERT_TRUE(cs.SaveFile(name.c_str()));
  TClassify back;
  ASSERT_TRUE(back.LoadFile(name.c_str()));
  // "two\r\nlines" gives two blanks, one for CR and one for LF.
  EXPECT_EQ(back.GetFeature("f")->GetName(), "two  lines");
  EXPECT_EQ(back.GetFeature("f")->GetAnno(), "a b");
  EXPECT_EQ(back.GetAttribute("a")->GetValue(0), "v ");
  EXPECT_EQ(back.GetAttribute("a")->GetValueAnno(0), "line end");
}

// The reader skips an attribute type without a name, and a new attribute type
// has none: the save refuses it rather than lose it, and writes nothing.
TEST(ClassifySave, RefusesAnAttributeTypeWithoutAName) {
  TTestFolder folder;
  const std::string name = folder / "keep.cls";
  WriteBytes(name, "old contents");
  TClassify cs;
  cs.AddGroup("g");
  // A1 has no name, so both saves fail. The existing file keeps its bytes and the new path is
  // never created, which shows the check runs before any file is opened.
  cs.AddAttribute("A1");
  EXPECT_FALSE(cs.SaveFile(name.c_str()));
  EXPECT_EQ(ReadBytes(name), "old contents");
  EXPECT_FALSE(cs.SaveFile((folder / "new.cls").c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder / "new.cls"));
  // A name of blanks is a name: the reader keeps it as written.
  cs.GetAttribute("A1")->SetName(" ");
  ASSERT_TRUE(cs.SaveFile(name.c_str()));
  TClassify back;
  ASSERT_TRUE(back.LoadFile(name.c_str()));
  ASSERT_EQ(back.GetAttributeCount(), 1);
  EXPECT_EQ(back.GetAttribute("A1")->GetName(), " ");
}

// What the file format keeps differently by design: one of each element with
// every field set, saved and loaded, field by field. Fields not in the table
// of changes come back as they were.
TEST(ClassifySave, ARoundTripChangesOnlyWhatTheFormatKeepsDifferently) {
  TClassify cs;
  cs.AddAttribute("HEIGHT");
  TAttribute* height = cs.GetAttribute("HEIGHT");
  // SetId changes only the element's own id. The key stays HEIGHT, so look-ups by "HEIGHT" still
  // work, and the save writes the own id trimmed and upper-cased.
  height->SetId(" height ");
  height->SetName("Height");
  height->SetName2(" h ");
  height->SetAnno("metres");
  height->SetDataType(2);
  height->SetDataSubType(" 8 ");
  height->SetUnit(" m ");
  height->SetDefault(" 0.5 ");
  height->SetMin(" -10 ");
  height->SetMax(" 9000 ");
  height->AddValue("1", "one");
  height->AddValue("2", "two");
  cs.AddAttribute("SURFACE");
  TAttribute* surface = cs.GetAttribute("SURFACE");
  surface->SetName("Surface");
  surface->SetDataType(9);
  surface->AddValue("asphalt", "hard");
  surface->AddValue("gravel", "loose");
  // The default is set and then cleared, so it is empty before the save. The table expects the
  // first allowed value after the load.
  surface->SetDefault("gravel");
  surface->ClearDefault();
  // ROAD is given no localization, so it holds the starting value 5, which the table expects back
  // as 1.
  cs.AddFeature("ROAD");
  TFeature* road = cs.GetFeature("ROAD");
  road->SetName("Road");
  road->SetName2("Strasse");
  road->SetAnno("a road");
  road->SetGraphId("lines");
  road->AddAttribute("height", false);
  road->AddAttribute("surface", false);
  cs.AddFeature("LAKE");
  cs.GetFeature("LAKE")->SetLocal(13);
  cs.AddGraph("LINES");
  TGraph* lines = cs.GetGraph("LINES");
  lines->SetAnno("Lines");
  lines->SetFileSymbol(" lines.pgm ");
  lines->SetStdSymbol(" 7 ");
  lines->SetPriority(-2);
  // 4e-07 is less than half of the sixth decimal and prints as 0.000000. 1234.0000004 rounds to
  // 1234.000000. Both come back as whole values.
  lines->SetMinScale(4e-07);
  lines->SetMaxScale(1234.0000004);
  cs.AddGroup("WATER");
  cs.GetGroup("WATER")->SetId("water");
  cs.GetGroup("WATER")->SetAnno("Water, all");

  using Field = std::function<std::string(TClassify&)>;
  // Each factory stores an id and a member-function pointer, and looks the element up again in
  // whichever dictionary it is handed. One table therefore reads the original before the save and
  // the loaded copy after it. The pointer types must match the getters' exact signatures.
  const auto attribute = [](const char* id, std::string (TAttribute::*get)() const) -> Field {
    return [id, get](TClassify& c) { return (c.GetAttribute(id)->*get)(); };
  };
  const auto attributeNumber = [](const char* id, int32_t (TAttribute::*get)() const) -> Field {
    // Numbers go through IntToText, so every row compares strings.
    return [id, get](TClassify& c) { return IntToText((c.GetAttribute(id)->*get)()); };
  };
  const auto attributeItem = [](const char* id, std::string (TAttribute::*get)(int32_t) const, int32_t i) -> Field {
    return [id, get, i](TClassify& c) { return (c.GetAttribute(id)->*get)(i); };
  };
  const auto feature = [](const char* id, std::string (TFeature::*get)() const) -> Field {
    return [id, get](TClassify& c) { return (c.GetFeature(id)->*get)(); };
  };
  const auto featureNumber = [](const char* id, int32_t (TFeature::*get)() const) -> Field {
    return [id, get](TClassify& c) { return IntToText((c.GetFeature(id)->*get)()); };
  };
  const auto graph = [](std::string (TGraph::*get)() const) -> Field {
    return [get](TClassify& c) { return (c.GetGraph("LINES")->*get)(); };
  };
  const auto scale = [](double (TGraph::*get)() const) -> Field {
    // Scales go through DoubleToText. The before texts "4e-07" and "1234.0000004" are what the
    // first check expects it to give for the set values.
    return [get](TClassify& c) { return DoubleToText((c.GetGraph("LINES")->*get)()); };
  };
  // Each row names a field, how to read it, its value before the save and the value the load must
  // give.
  const struct {
    const char* what;
    Field field;
    std::string before;
    std::string after;
  } fields[] = {
      // ids come back upper-cased and trimmed
      {"attribute id", attribute("HEIGHT", &TAttribute::GetId), " height ", "HEIGHT"},
      {"group id", [](TClassify& c) { return c.GetGroup("WATER")->GetId(); }, "water", "WATER"},
      {"attribute name", attribute("HEIGHT", &TAttribute::GetName), "Height", "Height"},
      {"attribute second name", attribute("HEIGHT", &TAttribute::GetName2), " h ", " h "},
      {"attribute annotation", attribute("HEIGHT", &TAttribute::GetAnno), "metres", "metres"},
      {"attribute type", attributeNumber("HEIGHT", &TAttribute::GetDataType), "2", "2"},
      // a type outside 1..6 is written as the string type
      {"unknown type", attributeNumber("SURFACE", &TAttribute::GetDataType), "9", "5"},
      // sub-type, unit, default and limits lose their surrounding blanks
      {"sub-type", attribute("HEIGHT", &TAttribute::GetDataSubType), " 8 ", "8"},
      {"unit", attribute("HEIGHT", &TAttribute::GetUnit), " m ", "m"},
      {"default", attribute("HEIGHT", &TAttribute::GetDefault), " 0.5 ", "0.5"},
      {"lower limit", attribute("HEIGHT", &TAttribute::GetMin), " -10 ", "-10"},
      {"upper limit", attribute("HEIGHT", &TAttribute::GetMax), " 9000 ", "9000"},
      {"allowed value", attributeItem("HEIGHT", &TAttribute::GetValue, 1), "2", "2"},
      {"value annotation", attributeItem("HEIGHT", &TAttribute::GetValueAnno, 1), "two", "two"},
      // a cleared default comes back as the first allowed value
      {"cleared default", attribute("SURFACE", &TAttribute::GetDefault), "", "asphalt"},
      {"feature name", feature("ROAD", &TFeature::GetName), "Road", "Road"},
      {"feature second name", feature("ROAD", &TFeature::GetName2), "Strasse", "Strasse"},
      {"feature annotation", feature("ROAD", &TFeature::GetAnno), "a road", "a road"},
      // the graph id comes back upper-cased
      {"graph id", feature("ROAD", &TFeature::GetGraphId), "lines", "LINES"},
      // a new feature type's Localization 5, and 11 to 14, are written as a word
      {"new localization", featureNumber("ROAD", &TFeature::GetLocal), "5", "1"},
      {"localization with heights", featureNumber("LAKE", &TFeature::GetLocal), "13", "3"},
      {"attribute ids", [](TClassify& c) { return c.GetFeature("ROAD")->GetAttributeId(1); }, "SURFACE", "SURFACE"},
      {"graph annotation", graph(&TGraph::GetAnno), "Lines", "Lines"},
      // symbols lose their surrounding blanks
      {"symbol file", graph(&TGraph::GetFileSymbol), " lines.pgm ", "lines.pgm"},
      {"standard symbol", graph(&TGraph::GetStdSymbol), " 7 ", "7"},
      {"priority", [](TClassify& c) { return IntToText(c.GetGraph("LINES")->GetPriority()); }, "-2", "-2"},
      // scales keep six decimals
      {"minimum scale", scale(&TGraph::GetMinScale), "4e-07", "0"},
      {"maximum scale", scale(&TGraph::GetMaxScale), "1234.0000004", "1234"},
      {"group annotation", [](TClassify& c) { return c.GetGroup("WATER")->GetAnno(); }, "Water, all", "Water, all"},
  };
  // Checking every before value first shows that the setters stored what the table says. Any
  // change seen after the load then comes from the save and the reader.
  for (const auto& f : fields) EXPECT_EQ(f.field(cs), f.before) << f.what;

  TTestFolder folder;
  const std::string name = folder / "round.cls";
  ASSERT_TRUE(cs.SaveFile(name.c_str()));
  TClassify back;
  ASSERT_TRUE(back.LoadFile(name.c_str()));
  // The counts show the round trip neither dropped nor added an element or value before the table
  // reads through the looked-up pointers.
  ASSERT_EQ(back.GetAttributeCount(), 2);
  ASSERT_EQ(back.GetFeatureCount(), 2);
  ASSERT_EQ(back.GetGraphCount(), 1);
  ASSERT_EQ(back.GetGroupCount(), 1);
  EXPECT_EQ(back.GetAttribute("HEIGHT")->GetValueCount(), 2);
  EXPECT_EQ(back.GetFeature("ROAD")->GetAttributeCount(), 2);
  for (const auto& f : fields) EXPECT_EQ(f.field(back), f.after) << f.what;
}

// Random scales typed with six decimals: a whole part of 1 to 11 digits
// (up to 1e11, where a double keeps fewer than six decimals) and six digits
// after the point; the texts, and the doubles they are correctly rounded to.
struct TTypedScales {
  // texts[k] and values[k] describe the same scale, and the tests index both with one counter.
  std::vector<std::string> texts;
  std::vector<double> values;
};

TTypedScales RandomSixDecimalScales(int count) {
  // The fixed seed 51 makes every run draw the same scales.
  std::mt19937_64 generator(51);
  std::uniform_int_distribution<int> digits(1, 11);
  TTypedScales scales;
  for (int i = 0; i < count; ++i) {
    // limit is 10^d for d from 1 to 11, which a double holds exactly, so whole has up to d digits.
    // For example, d=3 gives whole in 0..999.
    const uint64_t limit = uint64_t(std::pow(10.0, digits(generator)));
    const uint64_t whole = std::uniform_int_distribution<uint64_t>(0, limit - 1)(generator);
    // The fraction starts at 1, so no text ends in ".000000". It is zero-padded to six digits, so
    // whole 42 and fraction 705 give "42.000705".
    const uint64_t fraction = std::uniform_int_distribution<uint64_t>(1, 999999)(generator);
    std::string fractionText = std::to_string(fraction);
    const std::string text = std::to_string(whole) + "." + std::string(6 - fractionText.size(), '0') + fractionText;
    double value = 0;
    // std::from_chars parses the text to the nearest double, the value a correct reader of the
    // file must also reach.
    std::from_chars(text.data(), text.data() + text.size(), value);
    scales.texts.push_back(text);
    scales.values.push_back(value);
  }
  return scales;
}

TEST(ClassifySave, ScalesLoadBackAsSavedAndASecondSaveWritesTheSameBytes) {
  // The 2000 values make 1000 graphs. The value at an even index is the minimum and the next one
  // is the maximum, under ids "G0", "G2" and so on.
  const TTypedScales scales = RandomSixDecimalScales(2000);
  TClassify cs;
  for (size_t i = 0; i < scales.values.size(); i += 2) {
    const std::string id = "G" + std::to_string(i);
    cs.AddGraph(id.c_str());
    cs.GetGraph(id.c_str())->SetMinScale(scales.values[i]);
    cs.GetGraph(id.c_str())->SetMaxScale(scales.values[i + 1]);
  }
  const std::string first = SavedText(cs);
  TClassify back;
  // The graph is loaded from the saved bytes in memory, and each scale must come back as the exact
  // same double.
  ASSERT_TRUE(back.LoadMemory(first.data(), int32_t(first.size())));
  int typedBack = 0;
  for (size_t i = 0; i < scales.values.size(); i += 2) {
    const std::string id = "G" + std::to_string(i);
    ASSERT_NE(back.GetGraph(id.c_str()), nullptr) << id;
    EXPECT_EQ(back.GetGraph(id.c_str())->GetMinScale(), scales.values[i]) << scales.texts[i];
    EXPECT_EQ(back.GetGraph(id.c_str())->GetMaxScale(), scales.values[i + 1]) << scales.texts[i + 1];
    // Below 2^33 a double keeps six decimals: the file holds the scale as
    // it was typed.
    for (size_t k = i; k < i + 2; ++k) {
      // Between 2^32 and 2^33, neighbouring doubles lie 2^-20 apart, about 9.5e-7. The nearest
      // double is then within 4.8e-7 of the text and prints back to the same six decimals. From
      // 2^33 the gap doubles, and this may no longer hold.
      if (scales.values[k] >= 0x1p33) continue;
      EXPECT_NE(first.find("scale=" + scales.texts[k] + "\r\n"), std::string::npos) << scales.texts[k];
      ++typedBack;
    }
  }
  // About nine in ten draws lie below 2^33, so more than 1000 checked texts show the text
  // comparison was not mostly skipped.
  EXPECT_GT(typedBack, 1000);
  // Saving the loaded dictionary must give the first bytes again.
  EXPECT_EQ(SavedText(back), first);
}

TEST(ClassifySave, ScalesOfTheWorkedExamplesLoadBackExactly) {
  // 1234567.123456 once came back one unit in the last place off, and
  // 60000000000.123456 changed its text on every save and load.
  for (const double scale : {1234567.123456, 60000000000.123456, 25000.0, 0.5, 1e20}) {
    TClassify cs;
    cs.AddGraph("G");
    cs.GetGraph("G")->SetMinScale(scale);
    const std::string first = SavedText(cs);
    TClassify back;
    ASSERT_TRUE(back.LoadMemory(first.data(), int32_t(first.size())));
    EXPECT_EQ(back.GetGraph("G")->GetMinScale(), scale) << first;
    EXPECT_EQ(SavedText(back), first);
  }
}

}  // namespace
