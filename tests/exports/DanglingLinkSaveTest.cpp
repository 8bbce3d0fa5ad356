// Whole-file saves through a link that leads to nothing: the save makes the
// file the link names, with what a first save gives a new file, and the link
// stays; a link whose folder is missing fails the save and makes nothing.
#include <velmapi.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/core/FileTestFolder.h"
#include "tests/exports/WholeFileSaves.h"

namespace {

namespace fs = std::filesystem;

class DanglingLinkSave : public ::testing::TestWithParam<TSaveCase> {
 protected:
  void SetUp() override { MakeSaveRasters(FRasters.Path()); }

  std::string File(const char* name) const { return std::string(name) + GetParam().suffix; }
  bool Save(const std::string& path) const { return GetParam().save(path, false, FRasters.Path()); }

  TTestFolder FRasters;
};

mode_t Mode(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

TEST_P(DanglingLinkSave, MakesTheFileTheLinkNames) {
  TTestFolder folder;
  fs::create_directory(folder / "data");
  const std::string link = folder / File("link");
  fs::create_symlink("data/" + File("target"), link);
  EXPECT_TRUE(Save(link));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  const std::string target = folder / ("data/" + File("target"));
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target)));

  const std::string fresh = folder / File("fresh");
  ASSERT_TRUE(Save(fresh));
  EXPECT_EQ(ReadBytes(target), ReadBytes(fresh));
  EXPECT_EQ(Mode(target), Mode(fresh));
}

TEST_P(DanglingLinkSave, ALinkIntoAMissingFolderMakesNothing) {
  TTestFolder folder;
  const std::string link = folder / File("link");
  fs::create_symlink("missing/" + File("target"), link);
  EXPECT_EQ(Save(link), !GetParam().answers);
  EXPECT_FALSE(fs::exists(folder / "missing"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWholeFileSave, DanglingLinkSave, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
