/*
 * Tests the TIni reader, which loads "[section]" and "key=value" lines from a memory block
 * (LoadBuffer) or a file (LoadFile) into one map that later loads add to. Results are read back in
 * a fixed order: ReadSections fills the sorted section list that GetSection indexes, and
 * ReadSection fills the key list that GetKeyCount, GetKey and GetValue index. Section and key
 * names come back upper-cased, while values keep their case and blanks. A format error throws
 * DataException, and a header without its bracket goes to a report hook instead.
 */
#include "core/Ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"
#include "tests/core/RecordedReports.h"

namespace {

using Entries = std::vector<std::string>;

// Every entry as "SECTION:KEY=value", gathered through the section readers.
Entries AllEntries(TIni& ini) {
  Entries all;
  // ReadSections must run before GetSection, and ReadSection before GetKey and GetValue, because
  // the getters index only the lists those calls filled.
  const int32_t sections = ini.ReadSections();
  for (int32_t s = 0; s < sections; ++s) {
    const std::string section = ini.GetSection(s);
    ini.ReadSection(section.c_str());
    for (int32_t k = 0; k < ini.GetKeyCount(); ++k) all.push_back(section + ":" + ini.GetKey(k) + "=" + ini.GetValue(k));
  }
  return all;
}

// LoadBuffer takes an int32_t length, so the size is cast. A length of zero or below loads nothing
// and still answers true, as the last test shows.
bool Load(TIni& ini, const std::string& text) { return ini.LoadBuffer(text.data(), int32_t(text.size())); }

// The message of the DataException a load throws; "" when it throws none.
std::string LoadError(TIni& ini, const std::string& text) {
  try {
    Load(ini, text);
  } catch (const DataException& error) {
    return error.message;
  }
  return "";
}

TEST(Ini, LinesFollowTheGrammar) {
  using namespace std::string_literals;
  // Each case pairs a text with the entries AllEntries lists: sorted by section, then by key. A
  // value runs from the first '=' to the line end, so "k=a=b;c" keeps "a=b;c". Lines before any
  // header, such as the first case's "k=1", are dropped.
  const struct {
    std::string text;
    Entries entries;
  } cases[] = {
      {"k=1\nno equals\n===\n[a]\nx=1\n", {"A:X=1"}},
      {"[ a b ] junk\nk=v\n", {"A B:K=v"}},
      {"[s]\n  ;k=1\n;j=2\n\t;k=3\n", {"S:;K=3"}},
      {"[s]\n\t[x]=1\n", {"S:[X]=1"}},
      {"[s]\n  key  = value with blanks \n", {"S:KEY= value with blanks "}},
      {"[s]\n  flag  \n=rest\nk=\n", {"S:FLAG=", "S:K=", "S:REST="}},
      {"[s]\nk=a=b;c\nj==v\n", {"S:J==v", "S:K=a=b;c"}},
      {"[s]\nMixed=CaseValue\n   \n\n", {"S:MIXED=CaseValue"}},
      {"[s]\ra=1\r\nb=2\n\rc=3\r\rd=4", {"S:A=1", "S:B=2", "S:C=3", "S:D=4"}},
      {"[s]\0a=1\0\0b=2\0"s, {"S:A=1", "S:B=2"}},
      {"[s]\nk=a\tb\xC0\xFF\n", {"S:K=a\tb\xC0\xFF"}},
      {"[]\nk=1\n[s]\nj=2\n", {"S:J=2"}},
  };
  for (const auto& c : cases) {
    TIni ini;
    // These texts are all accepted: their odd lines are skipped or kept, never thrown as errors.
    EXPECT_TRUE(Load(ini, c.text));
    EXPECT_EQ(AllEntries(ini), c.entries) << c.text;
  }
}

TEST(Ini, FormatErrorsThrowTheirMessages) {
  // Several messages carry an empty section name, for example after two headers that lack their
  // closing bracket.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[a]\n[ A ]\n", "Error, section name A already used"},
      {"[a\n[b\n", "Error, section name  already used"},
      {"[ ]\n[]\n", "Error, section name  already used"},
      {"[s]\n\t\n", "Error, wrong key format in section S"},
      {"[s]\n===\n", "Error, wrong key format in section S"},
      {"[s]\n  = \n", "Error, wrong key format in section S"},
      {"[s]\nk=1\n K =2\n", "Error, key K already used in section S"},
  };
  for (const auto& c : cases) {
    TIni ini;
    EXPECT_EQ(LoadError(ini, c.text), c.message) << c.text;
  }
}

// A long name is not cut from the message.
TEST(Ini, MessagesCarryLongNamesWhole) {
  const std::string name(5000, 'N');
  TIni ini;
  // The 5000-character name must appear whole, so the message cannot be built in a fixed-size
  // buffer.
  EXPECT_EQ(LoadError(ini, "[" + name + "]\n[" + name + "]\n"), "Error, section name " + name + " already used");
}

TEST(Ini, AnErrorKeepsTheEntriesBeforeIt) {
  TIni ini;
  // Loading stops at the first duplicate: a=1 stays, a=2 throws, and b=3 is never read.
  EXPECT_EQ(LoadError(ini, "[s]\na=1\na=2\nb=3\n"), "Error, key A already used in section S");
  EXPECT_EQ(AllEntries(ini), Entries{"S:A=1"});
}

TEST(Ini, LoadsAddToOneMapAndRepeatedKeysAcrossLoadsAreRefused) {
  TIni ini;
  ASSERT_TRUE(Load(ini, "[s]\na=1\n"));
  // "[S]" adds to the section "[s]" began, because names are compared after upper-casing.
  ASSERT_TRUE(Load(ini, "[S]\nb=2\n"));
  EXPECT_EQ(AllEntries(ini), (Entries{"S:A=1", "S:B=2"}));
  // A key repeated in a later load throws just as a key repeated within one load does.
  EXPECT_EQ(LoadError(ini, "[s]\na=1\n"), "Error, key A already used in section S");
}

TEST(Ini, AHeaderWithoutBracketIsReportedAndHidesItsKeys) {
  TRecordedReports hook;
  TIni ini;
  ASSERT_TRUE(Load(ini, "[s]\na=1\n  [broken\nb=2\n[t]\nc=3\n"));
  // One report is recorded, carrying the header's text without its leading blanks. b=2 under that
  // header is lost, while c=3 under [t] is kept.
  EXPECT_EQ(hook.reports, (TReports{{15, "[broken"}}));
  EXPECT_EQ(AllEntries(ini), (Entries{"S:A=1", "T:C=3"}));
}

TEST(Ini, SectionsAreListedSortedAndReadWhateverTheCase) {
  TIni ini;
  // Before any load the lists are empty, and any index into them gives "".
  EXPECT_EQ(ini.ReadSections(), 0);
  EXPECT_EQ(ini.GetKey(0), "");
  EXPECT_EQ(ini.GetValue(0), "");
  ASSERT_TRUE(Load(ini, "[b]\nz=26\ny=25\n[a]\nk=1\n[empty]\n[c:d]\nk=cd\n"));
  // Four headers give three sections: "empty" holds no keys and is not listed, and "[c:d]" with
  // k=cd is listed as C, holding the key "D:K".
  ASSERT_EQ(ini.ReadSections(), 3);
  EXPECT_EQ(ini.GetSection(0), "A");
  EXPECT_EQ(ini.GetSection(1), "B");
  EXPECT_EQ(ini.GetSection(2), "C");
  EXPECT_EQ(ini.GetSection(-1), "");
  EXPECT_EQ(ini.GetSection(3), "");

  ASSERT_TRUE(ini.ReadSection("b"));
  ASSERT_EQ(ini.GetKeyCount(), 2);
  EXPECT_EQ(ini.GetKey(0), "Y");
  EXPECT_EQ(ini.GetValue(0), "25");
  EXPECT_EQ(ini.GetKey(1), "Z");
  // Index 2 is past the two keys, so the value is "".
  EXPECT_EQ(ini.GetValue(2), "");

  EXPECT_FALSE(ini.ReadSection("empty"));
  EXPECT_FALSE(ini.ReadSection("missing"));
  EXPECT_EQ(ini.GetKeyCount(), 0);
  // "c:d" is not a section to ReadSection, yet ReadString("c:D", "K") below still finds its value.
  EXPECT_FALSE(ini.ReadSection("c:d"));
  ASSERT_TRUE(ini.ReadSection("C"));
  EXPECT_EQ(ini.GetKey(0), "D:K");

  EXPECT_EQ(ini.ReadString("c:D", "K", "none"), "cd");
  EXPECT_EQ(ini.ReadString("B", "y", "none"), "25");
  // Names are not trimmed on lookup, so " b" misses B and the default comes back.
  EXPECT_EQ(ini.ReadString(" b", "y", "none"), "none");
  EXPECT_EQ(ini.ReadString("b", "x", "none"), "none");

  // The lists are snapshots: a further load leaves them as they were read.
  ASSERT_TRUE(Load(ini, "[0]\nk=0\n"));
  EXPECT_EQ(ini.GetSection(0), "A");
  EXPECT_EQ(ini.GetKey(0), "D:K");
}

// A line of any length is one line, in a file and in a memory block alike.
TEST(Ini, LongLinesAreReadWhole) {
  const std::string value(5000, 'v');
  // The value is 5000 bytes long and ends in "\r\n". Both the memory load and the file load must
  // give the same two entries.
  const std::string text = "[s]\nlong=" + value + "\r\nnext=1\n";
  TIni memory;
  ASSERT_TRUE(Load(memory, text));
  EXPECT_EQ(AllEntries(memory), (Entries{"S:LONG=" + value, "S:NEXT=1"}));

  TTestFolder folder;
  WriteBytes(folder / "long.ini", text);
  TIni file;
  ASSERT_TRUE(file.LoadFile((folder / "long.ini").c_str()));
  EXPECT_EQ(AllEntries(file), AllEntries(memory));
}

TEST(Ini, FilesAcceptEveryLineEndAndStopALineAtNul) {
  using namespace std::string_literals;
  TTestFolder folder;
  // The file mixes "\r\n", "\r" and "\n\r" line ends, puts a NUL inside "c=ab\0cd" so the value
  // stops at "ab", and ends its last line with no line end.
  WriteBytes(folder / "a.ini", "[s]\r\na=1\rb=2\n\rc=ab\0cd\n\n[t]\nd=4"s);
  TIni ini;
  EXPECT_FALSE(ini.LoadFile((folder / "missing.ini").c_str()));
  // A folder cannot be loaded as a file, so LoadFile answers false, as it does for a missing file.
  EXPECT_FALSE(ini.LoadFile(folder.Path().c_str()));
  ASSERT_TRUE(ini.LoadFile((folder / "a.ini").c_str()));
  EXPECT_EQ(AllEntries(ini), (Entries{"S:A=1", "S:B=2", "S:C=ab", "T:D=4"}));
  WriteBytes(folder / "empty.ini", "");
  // An empty file loads with no entries and answers true.
  EXPECT_TRUE(ini.LoadFile((folder / "empty.ini").c_str()));
}

TEST(Ini, EmptyOrMissingBlocksLoadNothing) {
  TIni ini;
  EXPECT_TRUE(ini.LoadBuffer("[s]\nk=1", 0));
  EXPECT_TRUE(ini.LoadBuffer("[s]\nk=1", -5));
  // A null block with a positive length loads nothing and answers true.
  EXPECT_TRUE(ini.LoadBuffer(nullptr, 10));
  // A length of 7 cuts the text to "[s]\nk=1", so only K=1 is loaded.
  EXPECT_TRUE(ini.LoadBuffer("[s]\nk=1 and more", 7));
  EXPECT_EQ(AllEntries(ini), Entries{"S:K=1"});
}

}  // namespace
