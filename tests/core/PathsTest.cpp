/*
 * Checks the path helpers in two groups. The first group covers splitting at '/' or '\\' without
 * drive letters, replacing extensions, and blank names. The second group, InFolder, runs in a
 * fresh current folder and checks how names without a folder are completed from it, including at
 * the root and after the folder vanishes. SystemNamesSplitOnlyAtSlashes contrasts these helpers
 * with the names that system calls take.
 */
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(PathParts, SplitAtEitherSeparatorWithoutDrives) {
  struct {
    const char* path;
    const char* name;
    const char* ext;
    const char* filePath;
    const char* fileDir;
  } const cases[] = {
      {"/maps/a.b.raster", "a.b.raster", ".raster", "/maps", "/maps/"},
      {"\\maps\\a.b.raster", "a.b.raster", ".raster", "\\maps", "\\maps/"},
      {"d:/maps/a.raster", "a.raster", ".raster", "d:/maps", "d:/maps/"},
      {"sub\\a.raster", "a.raster", ".raster", "sub", "sub/"},
      {"/maps.old/readme", "readme", "", "/maps.old", "/maps.old/"},
      {"/a.raster", "a.raster", ".raster", "", "/"},
      {"\\a.raster", "a.raster", ".raster", "", "/"},
      {"/maps", "maps", "", "", "/"},  // a last component is a name
      {"//server/share/a.txt", "a.txt", ".txt", "//server/share", "//server/share/"},
      {"dir/", "", "", "dir", "dir/"},
      {"dir/.hidden", ".hidden", ".hidden", "dir", "dir/"},
      // "." and ".." are folders; dropping their last character would name another one
      {"a/..", "", "", "a/..", "a/../"},
      {"..", "", "", "..", "../"},
      {"/a/.", "", "", "/a/.", "/a/./"},
  };
  // GetFileDir always ends in '/', even when the path used backslashes. A file at the root gives
  // an empty GetFilePath but "/" as its folder. ".hidden" counts wholly as an extension.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileDrive(c.path), "");
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(GetFileExt(c.path), c.ext);
    EXPECT_EQ(GetFilePath(c.path), c.filePath);
    EXPECT_EQ(GetFileDir(c.path), c.fileDir);
  }
}

TEST(ReplaceFileExt, ReplacesAddsOrRemovesTheExtension) {
  struct {
    const char* path;
    const char* ext;
    const char* expected;
  } const cases[] = {
      {"/m/a.spatial", ".index", "/m/a.index"}, {"/m/a.spatial", "index", "/m/a.index"},
      {"/m/a.spatial", "", "/m/a"},             {"/m/a.spatial", nullptr, "/m/a"},
      {"a.b.c", ".x", "a.b.x"},                 {"d/a.b", ".c", "d/a.c"},
      {"d\\a.b", ".c", "d\\a.c"},               {"a", ".x", "a.x"},
      {"/m/tiles", ".*", "/m/tiles.*"},         {"/m.d/a", ".x", "/m.d/a.x"},
  };
  for (const auto& c : cases) {
    // The extension may come with or without its dot, and "" or null removes it. Only the last
    // extension is replaced, and a dot in a folder name is not taken as one.
    EXPECT_EQ(ReplaceFileExt(c.path, c.ext), c.expected)
        << c.path << " + " << (c.ext ? c.ext : "(null)");
  }
}

TEST(IsBlankName, NullEmptyAndBlanksAloneNameNothing) {
  const struct {
    const char* name;
    bool blank;
  } cases[] = {
      {nullptr, true}, {"", true}, {"   ", true}, {" \t\n\v\f\r ", true},
      {"a", false},    {"  a  ", false}, {"*", false}, {".", false}, {"\x01", false}, {"\xA0", false},
  };
  // Only the C whitespace characters count as blanks; "\xA0" and control bytes such as "\x01" do
  // not.
  for (const auto& c : cases) EXPECT_EQ(IsBlankName(c.name), c.blank) << (c.name ? c.name : "(null)");
}

// Runs each test in a fresh current folder and restores the old one.
class InFolder : public ::testing::Test {
 protected:
  // Member order matters: FFolder is read from FTemporary and FCurrent enters FFolder. Members are
  // destroyed in reverse, so the old folder is restored before the temporary one is removed.
  TTestFolder FTemporary;
  // Canonical, so the expected text compares equal to the current folder even if the temporary
  // path runs through a symbolic link.
  const std::string FFolder = fs::canonical(FTemporary.Path()).string();
  const TCurrentFolder FCurrent{FFolder};
};

TEST_F(InFolder, CurrentFolderCompletesNamesWithoutAFolder) {
  EXPECT_EQ(GetCurrentFolder(), FFolder);
  EXPECT_EQ(GetFileDir("a.raster"), FFolder + "/");
  EXPECT_EQ(GetFileDir("C:a.raster"), FFolder + "/");
  // Surrounding blanks are trimmed, and "C:" is not taken as a drive, so the name stays whole.
  EXPECT_EQ(FullFileName("  a.raster \t"), FFolder + "/a.raster");
  EXPECT_EQ(FullFileName("C:a.raster"), FFolder + "/C:a.raster");
  // An empty or blank name completes to every file in the current folder.
  EXPECT_EQ(FullFileName(""), FFolder + "/*");
  EXPECT_EQ(FullFileName("   "), FFolder + "/*");
}

TEST_F(InFolder, FoldersWrittenInTheNameAreKept) {
  EXPECT_EQ(FullFileName("sub/a.raster"), "sub/a.raster");
  // A name that already has a folder is not completed, and backslashes come out as '/'.
  EXPECT_EQ(FullFileName("sub\\a.raster"), "sub/a.raster");
  EXPECT_EQ(FullFileName("../x/a.raster"), "../x/a.raster");
  EXPECT_EQ(FullFileName("/data/maps/a.raster"), "/data/maps/a.raster");
  EXPECT_EQ(FullFileName("/a.raster"), "/a.raster");
  EXPECT_EQ(FullFileName("\\a.raster"), "/a.raster");
}

TEST_F(InFolder, AtTheRootThePrefixStillGetsItsSeparator) {
  fs::current_path("/");
  EXPECT_EQ(GetCurrentFolder(), "/");
  // The current folder "/" still gets a separator appended, giving two slashes.
  EXPECT_EQ(FullFileName("a.raster"), "//a.raster");
  EXPECT_EQ(GetFileDir("a.raster"), "//");
}

TEST_F(InFolder, AVanishedCurrentFolderGivesEmpty) {
  // Removes the folder the process is standing in, so the current folder can no longer be found.
  fs::remove(FFolder);
  EXPECT_EQ(GetCurrentFolder(), "");
  // The kernel resolves a relative name then; it does not land in the root.
  EXPECT_EQ(AbsoluteFileName("a.raster"), "a.raster");
}

// Names as the system's file calls take them: '/' alone separates, a
// backslash and blanks are characters of the name.
TEST_F(InFolder, SystemNamesSplitOnlyAtSlashes) {
  const struct {
    const char* name;
    std::string absolute, folder, base;
  } cases[] = {
      {"a\\b.raster", FFolder + "/a\\b.raster", FFolder + "/", "a\\b"},
      {"d/a\\b.raster", FFolder + "/d/a\\b.raster", "d/", "a\\b"},
      {"/m/x.y\\b", "/m/x.y\\b", "/m/", "x"},
      {" a.raster ", FFolder + "/ a.raster ", FFolder + "/", " a"},
      {"d/sub/", FFolder + "/d/sub/", "d/sub/", ""},
      {"d/..", FFolder + "/d/..", "d/../", ""},
      {"/a.raster", "/a.raster", "/", "a"},
      {"C:a", FFolder + "/C:a", FFolder + "/", "C:a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbsoluteFileName(c.name), c.absolute) << c.name;
    // Here a backslash and blanks belong to the name. In "/m/x.y\\b" the extension runs from the
    // last dot, so the base is "x".
    EXPECT_EQ(NameFolder(c.name), c.folder) << c.name;
    EXPECT_EQ(NameBase(c.name), c.base) << c.name;
  }
  fs::current_path("/");
  // Unlike FullFileName at the root, AbsoluteFileName gives a single slash.
  EXPECT_EQ(AbsoluteFileName("a\\b"), "/a\\b");
}

}  // namespace
