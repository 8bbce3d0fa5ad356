// The MP and SE families as a client sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <velmapi.h>
#include "tests/core/FileTestFolder.h"

namespace {

class ClientFolder : public ::testing::Test {
 protected:
  TTestFolder folder;
};

TEST_F(ClientFolder, NewPassportAnswersEmptyTexts) {
  HMAPPASSPORT mp = CreateMP();
  ASSERT_NE(mp, nullptr);
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_TRUE(GetAliasMP(mp, buffer, 1));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_TRUE(GetFileNameMP(mp, buffer, 4));
  double bound[4] = {9, 9, 9, 9};
  GetBoundMP(mp, bound);
  EXPECT_EQ(bound[0] + bound[1] + bound[2] + bound[3], 0.0);
  EXPECT_EQ(GetAttributeCountMP(mp), 0);

  // A new passport saves as ".passport" in the current folder.
  {
    const TCurrentFolder inFolder(folder.Path());
    SaveMP(mp);
  }
  EXPECT_EQ(ReadBytes(folder / ".passport"), "[COMMON]\r\nALIAS=\r\nBOUND=0,0,0,0\r\n");
  FreeMP(mp);
  FreeMP(nullptr);
}

TEST_F(ClientFolder, TextsLeaveWholeOrNotAtAll) {
  HMAPPASSPORT mp = CreateMP();
  SetAliasMP(mp, "Roads");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(GetAliasMP(mp, buffer, 5));
  EXPECT_EQ(std::string(buffer, 8), "xxxxxxxx");
  EXPECT_TRUE(GetAliasMP(mp, buffer, 6));
  EXPECT_STREQ(buffer, "Roads");

  EXPECT_TRUE(AddAttributeMP(mp, "source", "field survey"));
  EXPECT_FALSE(AddAttributeMP(mp, "bound", "1"));
  EXPECT_EQ(GetAttributeCountMP(mp), 1);
  EXPECT_TRUE(GetAttributeIdPosMP(mp, 0, buffer, 8));
  EXPECT_STREQ(buffer, "SOURCE");
  EXPECT_FALSE(GetAttributePosMP(mp, 0, buffer, 8));
  EXPECT_TRUE(GetAttributeMP(mp, " Source", buffer, 0) == false);
  for (int i : {-1, 1}) {
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(GetAttributeIdPosMP(mp, i, buffer, 1));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(GetAttributePosMP(mp, i, buffer, 2));
    EXPECT_FALSE(GetAttributePosMP(mp, i, buffer, 0));
  }
  EXPECT_TRUE(RemoveAttributeMP(mp, "SOURCE"));
  EXPECT_FALSE(RemoveAttributeMP(mp, "SOURCE"));

  const double in[4] = {10, 20, 5, 2};
  SetBoundMP(mp, in);
  double out[4];
  GetBoundMP(mp, out);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[3], 20);
  SetFileNameMP(mp, (folder / "roads.bspatial").c_str());
  char name[512];
  ASSERT_TRUE(GetFileNameMP(mp, name, sizeof name));
  EXPECT_EQ(std::string(name), folder / "roads");
  SaveMP(mp);
  EXPECT_EQ(ReadBytes(folder / "roads.passport"), "[COMMON]\r\nALIAS=Roads\r\nBOUND=5,2,10,20\r\n");
  FreeMP(mp);
}

TEST_F(ClientFolder, PassportFailuresGiveTheFailureValues) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(GetAliasMP(nullptr, buffer, 4));
  EXPECT_EQ(buffer[0], 0);
  buffer[0] = 'x';
  EXPECT_FALSE(GetAttributeMP(nullptr, "A", buffer, 0));
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_FALSE(GetFileNameMP(nullptr, nullptr, 4));
  EXPECT_EQ(GetAttributeCountMP(nullptr), 0);
  EXPECT_FALSE(LoadMP(nullptr, "x"));
  SaveMP(nullptr);
  SetAliasMP(nullptr, "x");
  double bound[4] = {1, 2, 3, 4};
  GetBoundMP(nullptr, bound);
  EXPECT_EQ(bound[0], 1);

  HMAPPASSPORT mp = CreateMP();
  EXPECT_FALSE(AddAttributeMP(mp, nullptr, "x"));
  EXPECT_FALSE(GetAttributeMP(mp, nullptr, buffer, 4));
  EXPECT_EQ(buffer[0], 0);
  SetAliasMP(mp, nullptr);
  GetBoundMP(mp, nullptr);
  // A passport file whose keys differ only in case is malformed.
  WriteBytes(folder / "dup.passport", "[COMMON]\nKey=1\nKEY=2\n");
  EXPECT_FALSE(LoadMP(mp, (folder / "dup.spatial").c_str()));
  EXPECT_FALSE(FindMP(mp, (folder / "none.bspatial").c_str(), true));
  char alias[8];
  ASSERT_TRUE(GetAliasMP(mp, alias, 8));
  EXPECT_STREQ(alias, "none");
  // A file name in a missing folder cannot be saved, and nobody is told.
  SetFileNameMP(mp, (folder / "no/such/map").c_str());
  SaveMP(mp);
  FreeMP(mp);
}

// The files under the folder, by their paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return files;
}

// Gives a new passport the old name (none for ""), then names it, in a fresh
// current folder that holds a folder "dir": the passport's file name is then
// expected, and SaveMP writes expected + ".passport" and no other file.
void ExpectNameAfter(const char* old, const std::function<void(HMAPPASSPORT)>& name, const std::string& expected) {
  TTestFolder current;
  std::filesystem::create_directory(current / "dir");
  const TCurrentFolder inFolder(current.Path());
  HMAPPASSPORT mp = CreateMP();
  if (*old) SetFileNameMP(mp, old);
  name(mp);
  char stored[64];
  ASSERT_TRUE(GetFileNameMP(mp, stored, sizeof stored));
  EXPECT_EQ(std::string(stored), expected);
  SaveMP(mp);
  EXPECT_EQ(FilesUnder(current.Path()), std::set<std::string>{expected + ".passport"});
  FreeMP(mp);
}

// A name that leaves the passport file nothing to be named after is refused:
// the passport keeps the name it had, "" for a new one, and saves under it.
TEST_F(ClientFolder, SetFileNameKeepsTheOldNameForANameOfNothing) {
  struct Case {
    const char* name;
    const char* stored;  // after a new passport is given the name
  };
  const Case cases[] = {
      {nullptr, ""},   {"", ""},         {"   ", ""},       {" \t", ""},
      {".", ""},       {"dir/", ""},     {"dir/.", ""},     {"dir/..", ""},
      {"dir/  ", ""},  {".bspatial", ""}, {"dir/.spatial", ""},
      {"lakes.spatial", "lakes"},        {"dir/lakes", "dir/lakes"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.name ? std::string("\"") + c.name + '"' : "null";
    for (const char* old : {"", "roads"}) {
      SCOPED_TRACE(shown + " over \"" + old + '"');
      ExpectNameAfter(old, [&](HMAPPASSPORT mp) { SetFileNameMP(mp, c.name); }, *c.stored ? c.stored : old);
    }
  }
}

// LoadMP and FindMP take the name of a path only where SetFileNameMP would:
// a path that names nothing leaves the passport its name, so that SaveMP
// never writes a hidden file named after nothing. A passport file beside
// such a path is still read.
TEST_F(ClientFolder, LoadAndFindKeepTheOldNameForAPathOfNothing) {
  struct Case {
    const char* path;
    const char* stored;  // "" when the old name stays
  };
  const Case cases[] = {
      {"dir/", ""},   {"dir/.", ""},       {"   ", ""},         {"dir/.spatial", ""},
      {"dir/  ", ""}, {".bspatial", ""},   {"lakes.spatial", "lakes"}, {"dir/lakes", "dir/lakes"},
  };
  const std::function<bool(HMAPPASSPORT, const char*)> calls[] = {
      [](HMAPPASSPORT mp, const char* path) { return LoadMP(mp, path); },
      [](HMAPPASSPORT mp, const char* path) { return FindMP(mp, path, false); },
      [](HMAPPASSPORT mp, const char* path) { return FindMP(mp, path, true); },
  };
  const char* const callNames[] = {"LoadMP", "FindMP text", "FindMP binary"};
  for (const Case& c : cases) {
    for (size_t call = 0; call < std::size(calls); ++call) {
      for (const char* old : {"", "roads"}) {
        SCOPED_TRACE(std::string(callNames[call]) + " \"" + c.path + "\" over \"" + old + '"');
        ExpectNameAfter(
            old, [&](HMAPPASSPORT mp) { EXPECT_FALSE(calls[call](mp, c.path)); }, *c.stored ? c.stored : old);
      }
    }
  }
  // The passport file of "dir/" is read, and the name stays.
  TTestFolder current;
  std::filesystem::create_directory(current / "dir");
  WriteBytes(current / "dir/.passport", "[COMMON]\nALIAS=hidden\nNOTE=x\n");
  const TCurrentFolder inFolder(current.Path());
  HMAPPASSPORT mp = CreateMP();
  SetFileNameMP(mp, "roads");
  EXPECT_TRUE(LoadMP(mp, "dir/"));
  char text[64];
  ASSERT_TRUE(GetFileNameMP(mp, text, sizeof text));
  EXPECT_STREQ(text, "roads");
  ASSERT_TRUE(GetAliasMP(mp, text, sizeof text));
  EXPECT_STREQ(text, "hidden");
  EXPECT_EQ(GetAttributeCountMP(mp), 1);
  FreeMP(mp);
}

TEST_F(ClientFolder, SelectionsSaveAndLoad) {
  HSELECTION se = CreateSE();
  ASSERT_NE(se, nullptr);
  AddSE(se, 12);
  AddSE(se, 12);
  AddSE(se, -3);
  AddSE(se, 0);
  EraseSE(se, 12);
  EXPECT_FALSE(FindSE(se, 12));
  AddSE(se, 12);
  const std::string name = folder / "ids.sel";
  ASSERT_TRUE(SaveSE(se, name.c_str()));
  EXPECT_EQ(ReadBytes(name), "-3\r\n0\r\n12\r\n");
  ClearSE(se);
  EXPECT_FALSE(FindSE(se, 0));
  ASSERT_TRUE(LoadSE(se, name.c_str()));
  EXPECT_TRUE(FindSE(se, -3) && FindSE(se, 0) && FindSE(se, 12));
  EXPECT_FALSE(LoadSE(se, (folder / "missing.sel").c_str()));
  EXPECT_FALSE(SaveSE(se, "/dev/full"));
  FreeSE(se);
  FreeSE(nullptr);
}

}  // namespace
