#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/FileTestFolder.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      {"  prog  a\tb  ", {"prog", "a", "b"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\"", {"prog", ""}},
      {"prog \"a \"\"b\"\" c\"", {"prog", "a \"b\" c"}},
      {R"(prog a\\b \\server\share)", {"prog", R"(a\\b)", R"(\\server\share)"}},
      {R"(prog a\"b)", {"prog", R"(a"b)"}},
      {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
      {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
      {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
      {R"(prog a\)", {"prog", R"(a\)"}},
      {"prog \"unterminated text", {"prog", "unterminated text"}},
      {R"("C:\Program Files\x.exe" y)", {R"(C:\Program Files\x.exe)", "y"}},
      {R"(dir\prog\ "a")", {R"(dir\prog\)", "a"}},
      {"\"prog\"tail a", {"prog", "tail", "a"}},
      {"prog ; $(x) `y` | z", {"prog", ";", "$(x)", "`y`", "|", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(RunProcess, ACommandLineWithoutAProgramIsRefused) {
  EXPECT_EQ(RunProcess("", nullptr), EINVAL);
  EXPECT_EQ(RunProcess("  ", nullptr), EINVAL);
  EXPECT_EQ(RunProcess("\"\" x", nullptr), EINVAL);
}

// A descriptor the caller left open without close-on-exec must not reach the
// child, and the child is reaped before the call returns.
TEST(RunProcess, PassesOnlyTheStandardDescriptorsAndLeavesNoChild) {
  TTestFolder folder;
  const int open = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(open, 0);
  const int leaked = 47;
  ASSERT_EQ(dup2(open, leaked), leaked);

  EXPECT_EQ(RunProcess("sh -c \"if test -e /proc/self/fd/47; then touch inherited; else touch closed; fi\"",
                       folder.Path().c_str()),
            0);
  EXPECT_TRUE(std::filesystem::exists(folder / "closed"));
  EXPECT_FALSE(std::filesystem::exists(folder / "inherited"));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  close(leaked);
  close(open);
}

// A program named by a relative path is the caller's: it is found from the
// caller's folder, while it runs in the folder given.
TEST(RunProcess, FindsARelativeProgramFromTheCallersFolder) {
  TTestFolder caller, work;
  std::filesystem::create_directory(caller / "bin");
  WriteBytes(caller / "bin/mark", "#!/bin/sh\ntouch marked\n");
  std::filesystem::permissions(caller / "bin/mark", std::filesystem::perms::owner_all);
  {
    const TCurrentFolder inCaller(caller.Path());
    EXPECT_EQ(RunProcess("bin/mark", work.Path().c_str()), 0);
    EXPECT_EQ(RunProcess("./bin/mark", work.Path().c_str()), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(work / "marked"));
  EXPECT_FALSE(std::filesystem::exists(caller / "marked"));
}

}  // namespace
