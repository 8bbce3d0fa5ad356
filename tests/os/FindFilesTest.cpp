// The directory search behind raster pyramids: which names belong to a base
// name, what is skipped, and the order of what is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/FindFiles.h"
#include "tests/core/FileTestFolder.h"

namespace {

using Names = std::vector<std::string>;

TEST(FindFiles, RegularFilesOfTheBaseNameSortedByTheirBytes) {
  TTestFolder folder;
  for (const char* name : {"dem.r0", "DEM.R4", "dem", "dem.tar.gz", "demx.r1", "de.r1", ".dem.r2", "dem.", "Dem.r9"})
    WriteBytes(folder / name, "x");
  ASSERT_EQ(mkdir((folder / "dem.dir").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder / "dem.fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("dem.r0", (folder / "dem.link").c_str()), 0);
  ASSERT_EQ(symlink("missing", (folder / "dem.lost").c_str()), 0);
  ASSERT_EQ(symlink("dem.dir", (folder / "dem.dirlink").c_str()), 0);

  EXPECT_EQ(os::FindFiles(folder.Path(), "dem"),
            (Names{"DEM.R4", "Dem.r9", "dem", "dem.", "dem.link", "dem.r0", "dem.tar.gz"}));
  EXPECT_EQ(os::FindFiles(folder.Path() + "/", "DeM"), os::FindFiles(folder.Path(), "dem"));
  EXPECT_EQ(os::FindFiles(folder.Path(), "dem.tar"), (Names{"dem.tar.gz"}));
  // Hidden names are never found, so neither is a base beginning with '.'.
  EXPECT_EQ(os::FindFiles(folder.Path(), ".dem"), Names{});
  EXPECT_EQ(os::FindFiles(folder.Path(), ""), Names{});
}

TEST(FindFiles, TheCurrentFolderAndAMissingOne) {
  TTestFolder folder;
  WriteBytes(folder / "pyramid.r2", "x");
  {
    TCurrentFolder inside(folder.Path());
    EXPECT_EQ(os::FindFiles("", "pyramid"), Names{"pyramid.r2"});
  }
  EXPECT_EQ(os::FindFiles(folder / "missing", "pyramid"), Names{});
  EXPECT_EQ(os::FindFiles(folder / "pyramid.r2", "pyramid"), Names{});
}

}  // namespace
