#include "core/OsCommand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "tests/core/FileTestFolder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for the commands to work in, removed afterwards.
class OsCommand : public ::testing::Test {
 protected:
  // The names of the files the command left in the folder.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) names.insert(entry.path().filename().string());
    return names;
  }

  TTestFolder folder;
};

TEST_F(OsCommand, ANullCommandLineRunsNothing) {
  EXPECT_EQ(RunOsCommand(nullptr, folder.Path().c_str()), 1u);
  EXPECT_EQ(RunOsCommand(nullptr, nullptr), 1u);
}

TEST_F(OsCommand, AFailingProgramStillRan) {
  EXPECT_EQ(RunOsCommand("false", nullptr), 0u);
  EXPECT_EQ(RunOsCommand("sh -c \"exit 7\"", nullptr), 0u);
}

TEST_F(OsCommand, AMissingProgramGivesItsErrorCode) {
  EXPECT_EQ(RunOsCommand("velm-no-such-program-here argument", nullptr), uint32_t(ENOENT));
  EXPECT_EQ(RunOsCommand("true", (folder / "missing").c_str()), uint32_t(ENOENT));
}

TEST_F(OsCommand, TheChildRunsInTheGivenFolder) {
  ASSERT_EQ(RunOsCommand("touch made-here", folder.Path().c_str()), 0u);
  EXPECT_EQ(Files(), std::set<std::string>{"made-here"});
}

TEST_F(OsCommand, ANullFolderIsTheCallersCurrentFolder) {
  {
    const TCurrentFolder inFolder(folder.Path());
    EXPECT_EQ(RunOsCommand("touch made-here", nullptr), 0u);
  }
  EXPECT_EQ(Files(), std::set<std::string>{"made-here"});
}

TEST_F(OsCommand, QuotedArgumentsArriveWhole) {
  ASSERT_EQ(RunOsCommand("touch \"a b\" \"say \\\"hi\\\"\" c", folder.Path().c_str()), 0u);
  EXPECT_EQ(Files(), (std::set<std::string>{"a b", "say \"hi\"", "c"}));
}

// No shell sees the command line: separators, substitutions and redirections
// arrive at the program as plain words.
TEST_F(OsCommand, ShellSyntaxIsPassedAsText) {
  ASSERT_EQ(RunOsCommand("touch a;touch b $(touch c) `touch d` >e", folder.Path().c_str()), 0u);
  EXPECT_EQ(Files(), (std::set<std::string>{"a;touch", "b", "$(touch", "c)", "`touch", "d`", ">e"}));
}

}  // namespace
