// FollowLinks follows a chain of symbolic links as the system would, also
// where the system's own rule for links in sticky folders is off: a link that
// a third user planted in a sticky folder others may write is refused.
#include "platform/os/SymbolicLinks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/PlantedLinks.h"

namespace {

TEST(SymbolicLinks, LinksInStickyFoldersAreFollowedOnlyWhereTheSystemWould) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  for (const TLinkCase& c : EveryLinkCase()) {
    const TPlantedLink planted(c, "victim");
    const TChildAnswer answer = AnswerInChild(CallerOf(c), [&] {
      std::string path = planted.Link();
      bool exists = false;
      return os::FollowLinks(path, exists) && exists && path == planted.Victim();
    });
    EXPECT_EQ(answer, Followed(c) ? TChildAnswer::True : TChildAnswer::False) << ::testing::PrintToString(c);
  }
}

// The rule holds for every link of a chain, wherever it stands in it.
TEST(SymbolicLinks, APlantedLinkAnywhereInAChainIsRefused) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a link of another user needs root to make it";
  TTestFolder folder;
  const std::string shared = folder / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteBytes(folder / "file", "file");
  std::filesystem::create_symlink(folder / "shared/planted", folder / "mine");
  std::filesystem::create_symlink(folder / "file", shared + "/planted");
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), kThirdUser, kThirdUser), 0);
  std::string path = folder / "mine";
  bool exists = true;
  EXPECT_FALSE(os::FollowLinks(path, exists));
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), 0, 0), 0);
  path = folder / "mine";
  EXPECT_TRUE(os::FollowLinks(path, exists));
  EXPECT_EQ(path, folder / "file");
  EXPECT_TRUE(exists);
}

// A relative link given by a bare name counts from the current folder, whose
// owner and bits the rule then looks at.
TEST(SymbolicLinks, ABareNameLooksAtTheCurrentFolder) {
  if (!RunsAsRoot()) GTEST_SKIP() << "a link of another user needs root to make it";
  TTestFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
  WriteBytes(folder / "file", "file");
  std::filesystem::create_symlink("file", folder / "planted");
  ASSERT_EQ(::lchown((folder / "planted").c_str(), kThirdUser, kThirdUser), 0);
  const TCurrentFolder current(folder.Path());
  std::string path = "planted";
  bool exists = true;
  EXPECT_FALSE(os::FollowLinks(path, exists));
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  EXPECT_TRUE(os::FollowLinks(path, exists));
  EXPECT_EQ(path, "file");
}

}  // namespace
