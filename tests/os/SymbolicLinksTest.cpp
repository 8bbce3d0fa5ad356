// OpenFinal follows a chain of symbolic links as the system would, also
// where the system's own rule for links in sticky folders is off: a link that
// a third user planted in a sticky folder others may write is refused. It
// opens only a regular file, relative to its folder, and tells where a name
// that leads to nothing would be made.
#include "platform/os/SymbolicLinks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/PlantedLinks.h"

namespace {

// Whether the handle holds the file at path.
bool Holds(const os::FileHandle& file, const std::string& path) {
  struct stat held, named;
  return file && ::fstat(file.Descriptor(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the name for writing: true when it opened the file at expected.
bool OpensAt(const std::string& name, const std::string& expected) {
  os::FinalName final;
  return Holds(os::OpenFinal(name.c_str(), O_WRONLY, final), expected);
}

TEST(SymbolicLinks, LinksInStickyFoldersAreFollowedOnlyWhereTheSystemWould) {
  if (const std::string why = WhyNoPlantedLinks(); !why.empty()) GTEST_SKIP() << why;
  for (const TLinkCase& c : EveryLinkCase()) {
    const TPlantedLink planted(c, "victim");
    const TChildAnswer answer = AnswerInChild(CallerOf(c), [&] {
      os::FinalName final;
      const os::FileHandle file = os::OpenFinal(planted.Link().c_str(), O_WRONLY, final);
      if (!file) return errno != EACCES || final.folder;
      return Holds(file, planted.Victim()) && final.throughLink && final.leaf == "victim";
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
  EXPECT_FALSE(OpensAt(folder / "mine", folder / "file"));
  EXPECT_EQ(errno, EACCES);
  ASSERT_EQ(::lchown((shared + "/planted").c_str(), 0, 0), 0);
  EXPECT_TRUE(OpensAt(folder / "mine", folder / "file"));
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
  EXPECT_FALSE(OpensAt("planted", folder / "file"));
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  EXPECT_TRUE(OpensAt("planted", folder / "file"));
}

// A chain that ends at nothing tells the folder and name where it ends, a
// relative link counting from its own folder; anything else that fails
// holds no folder.
TEST(SymbolicLinks, TellsWhereAChainEndsAtNothing) {
  TTestFolder folder;
  std::filesystem::create_directory(folder / "a");
  std::filesystem::create_directory(folder / "b");
  std::filesystem::create_symlink("../b/made", folder / "a/hop");
  std::filesystem::create_symlink("a/hop", folder / "start");
  os::FinalName final;
  EXPECT_FALSE(os::OpenFinal((folder / "start").c_str(), O_WRONLY, final));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_TRUE(final.folder);
  EXPECT_EQ(final.leaf, "made");
  EXPECT_TRUE(final.throughLink);
  const int made = ::openat(final.folder.Descriptor(), final.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(made, 0);
  ::close(made);
  EXPECT_TRUE(std::filesystem::exists(folder / "b/made"));
  EXPECT_FALSE(os::OpenFinal((folder / "plain").c_str(), O_WRONLY, final));
  EXPECT_TRUE(final.folder);
  EXPECT_FALSE(final.throughLink);
  EXPECT_EQ(final.leaf, "plain");
  EXPECT_FALSE(os::OpenFinal((folder / "no/such/plain").c_str(), O_WRONLY, final));
  EXPECT_FALSE(final.folder);
}

// A folder, a FIFO (opened without blocking: it is judged before), a loop
// and a name ending in '/' are refused.
TEST(SymbolicLinks, OpensOnlyARegularFile) {
  TTestFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
  std::filesystem::create_directory(folder / "dir");
  std::filesystem::create_symlink("loop2", folder / "loop1");
  std::filesystem::create_symlink("loop1", folder / "loop2");
  std::filesystem::create_symlink("fifo", folder / "to fifo");
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {folder / "fifo", EINVAL}, {folder / "to fifo", EINVAL}, {folder / "dir", EISDIR},
      {folder / "dir/", EISDIR}, {folder / "loop1", ELOOP},
  };
  for (const auto& c : cases) {
    os::FinalName final;
    EXPECT_FALSE(os::OpenFinal(c.name.c_str(), O_RDWR, final)) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    EXPECT_FALSE(final.folder) << c.name;
  }
}

}  // namespace
