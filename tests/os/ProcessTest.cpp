#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/ChildProcess.h"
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

// The mask of a line of /proc/self/status ("SigBlk", "SigIgn"): bit n-1 for
// signal n.
uint64_t SignalMask(const std::string& status, const std::string& name) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  }
  return ~uint64_t(0);
}

uint64_t Bit(int signal) { return uint64_t(1) << (signal - 1); }

// A caller that ignores SIGPIPE and SIGINT and blocks SIGTERM and SIGUSR1 (as
// servers do) starts a child with nothing blocked and nothing ignored, the
// C library's own signals (32 and 33) included: the child copies its own
// /proc/self/status.
TEST(RunProcess, TheChildStartsWithEverySignalAtItsDefault) {
  TTestFolder folder;
  const TChildAnswer answer = AnswerInChild({}, [&] {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) return false;
    // The caller's own state, to show what the child did not inherit.
    std::filesystem::copy_file("/proc/self/status", folder / "caller");
    return RunProcess("cp /proc/self/status child", folder.Path().c_str()) == 0;
  });
  ASSERT_EQ(answer, TChildAnswer::True);
  const std::string caller = ReadBytes(folder / "caller"), child = ReadBytes(folder / "child");
  EXPECT_EQ(SignalMask(caller, "SigBlk") & (Bit(SIGTERM) | Bit(SIGUSR1)), Bit(SIGTERM) | Bit(SIGUSR1));
  EXPECT_EQ(SignalMask(caller, "SigIgn") & (Bit(SIGPIPE) | Bit(SIGINT)), Bit(SIGPIPE) | Bit(SIGINT));
  EXPECT_EQ(SignalMask(child, "SigBlk"), 0u) << child;
  EXPECT_EQ(SignalMask(child, "SigIgn"), 0u) << child;
}

// Where a program of a bare name is looked for: in the folders of the
// caller's PATH, an empty or relative entry meaning the caller's current
// folder, never the folder the child runs in.

// A script that leaves a file named mark in the folder it runs in (by the
// shell alone: PATH may find no other program).
void WriteProgram(const std::string& path, const std::string& mark) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, "#!/bin/sh\n: >" + mark + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Runs the command in the work folder from the caller folder, with PATH set
// to path (unset without one), in a child so that neither reaches the test
// process; the answer of RunProcess, or -1 when the child did not end as it
// should.
int RunFrom(const std::string& caller, const std::string& work, const std::optional<std::string>& path,
            const char* command) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int set = path ? ::setenv("PATH", path->c_str(), 1) : ::unsetenv("PATH");
    if (set != 0 || ::chdir(caller.c_str()) != 0) ::_exit(255);
    ::_exit(RunProcess(command, work.c_str()));
  }
  return child_process::WaitForExit(child);
}

TEST(ProgramSearch, EmptyAndRelativeEntriesAreTheCallersFolderNotTheChilds) {
  const std::string system = "/usr/bin:/bin";
  const struct {
    const char* folder;  // where the program lies, under the caller's or the child's folder
    std::string path;
  } cases[] = {
      {".", system + ":"},         {".", ":" + system},      {".", system + "::/nowhere"},
      {".", ""},                   {".", system + ":."},     {"tools", system + ":tools"},
      {"tools", "./tools:" + system}, {"tools", system + ":tools/"}, {"a/b", system + ":a/../a/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " on \"" + c.path + '"');
    TTestFolder caller, work;
    WriteProgram(work / (std::string(c.folder) + "/velm-probe"), "from-work");
    EXPECT_EQ(RunFrom(caller.Path(), work.Path(), c.path, "velm-probe"), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(work / "from-work"));
    WriteProgram(caller / (std::string(c.folder) + "/velm-probe"), "from-caller");
    EXPECT_EQ(RunFrom(caller.Path(), work.Path(), c.path, "velm-probe"), 0);
    EXPECT_TRUE(std::filesystem::exists(work / "from-caller"));
    EXPECT_FALSE(std::filesystem::exists(work / "from-work"));
  }
}

// The first executable regular file wins; a folder, or a file that may not
// be run, is passed over as the system passes over it, and when nothing else
// is found the start fails with EACCES.
TEST(ProgramSearch, TakesTheFirstFileThatCanRun) {
  const std::string system = "/usr/bin:/bin";
  TTestFolder caller, work;
  std::filesystem::create_directories(caller / "a/velm-probe");
  WriteProgram(caller / "b/velm-probe", "from-b");
  std::filesystem::permissions(caller / "b/velm-probe",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(RunFrom(caller.Path(), work.Path(), system + ":a:b", "velm-probe"), EACCES);
  WriteProgram(caller / "c/velm-probe", "from-c");
  WriteProgram(caller / "d/velm-probe", "from-d");
  EXPECT_EQ(RunFrom(caller.Path(), work.Path(), system + ":a:b:c:d", "velm-probe"), 0);
  EXPECT_TRUE(std::filesystem::exists(work / "from-c"));
  EXPECT_FALSE(std::filesystem::exists(work / "from-b"));
  EXPECT_FALSE(std::filesystem::exists(work / "from-d"));
  EXPECT_EQ(RunFrom(caller.Path(), work.Path(), system, "velm-no-such-program"), ENOENT);
}

// With PATH unset the system's folders are searched, and still not the
// folder the child runs in.
TEST(ProgramSearch, WithoutAPathTheSystemFoldersAreSearched) {
  TTestFolder caller, work;
  WriteProgram(work / "velm-probe", "from-work");
  EXPECT_EQ(RunFrom(caller.Path(), work.Path(), std::nullopt, "touch from-system"), 0);
  EXPECT_EQ(RunFrom(caller.Path(), work.Path(), std::nullopt, "velm-probe"), ENOENT);
  EXPECT_TRUE(std::filesystem::exists(work / "from-system"));
  EXPECT_FALSE(std::filesystem::exists(work / "from-work"));
}

}  // namespace
