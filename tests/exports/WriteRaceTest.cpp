// Writing calls cannot be raced into another file: while root runs a writing
// call on a name in a sticky folder (1777) again and again, the unprivileged
// user keeps swapping that name between a file of its own and a link to a
// file only root may read or write (one name, or two hard links, so that a
// save would write it in place). The rules for sticky folders refuse that
// link and the user's file, and the call opens the name once, without
// following a link, so the root-only file never changes: not its bytes, not
// its status. Every writing call (WritingCalls.h), the tile group's tile
// being the swapped name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/PlantedLinks.h"
#include "tests/core/UnprivilegedUser.h"
#include "tests/exports/WritingCalls.h"

namespace {

// How long root runs each call while the name is swapped.
constexpr auto kRaceTime = std::chrono::milliseconds(250);

// Swaps the name until the deadline: a link to the root-only file, then a
// fresh file of the user's own with the bytes (with a second hard link when
// links is 2), each renamed over the name in one step.
bool SwapUntil(std::chrono::steady_clock::time_point deadline, const std::string& folder, const std::string& name,
               const std::string& victim, const std::string& bytes, int links) {
  const std::string link = folder + "/.link", fresh = folder + "/.fresh", second = folder + "/.second";
  while (std::chrono::steady_clock::now() < deadline) {
    ::unlink(link.c_str());
    if (::symlink(victim.c_str(), link.c_str()) != 0 || ::rename(link.c_str(), name.c_str()) != 0) return false;
    const int made = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (made < 0) return false;
    const bool written = ::write(made, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(made);
    if (links == 2) {
      ::unlink(second.c_str());
      if (::link(fresh.c_str(), second.c_str()) != 0) return false;
    }
    if (!written || ::rename(fresh.c_str(), name.c_str()) != 0) return false;
  }
  return true;
}

TEST(WriteRace, ALinkSwappedInNeverLeadsAWriteToARootOnlyFile) {
  if (!RunsAsRoot()) GTEST_SKIP() << "the race needs root as the writer and another user swapping";
  if (const std::string why = WhyNoChild({.unprivileged = true}); !why.empty()) GTEST_SKIP() << why;
  const TTestFolder rasters;
  MakeSaveRasters(rasters.Path());
  for (const TWritingCall& call : EveryWritingCall()) {
    for (const int links : {1, 2}) {
      const std::string what = call.what + ", " + std::to_string(links) + " link(s)";
      TTestFolder base;
      ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
      const std::string shared = base / "st";
      std::filesystem::create_directory(shared);
      ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
      const std::string victim = base / ("victim" + call.suffix);
      WriteBytes(victim, call.bytes);
      ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
      if (links == 2) {
        ASSERT_EQ(::link(victim.c_str(), (base / "victim-2").c_str()), 0);
      }
      const TCallFiles files = CallFilesIn(shared, call, rasters.Path());
      // The name is the user's before root's first call.
      WriteBytes(files.name, call.bytes);
      ASSERT_EQ(::chown(files.name.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
      const TFileStatus before = StatusOf(victim);

      const auto deadline = std::chrono::steady_clock::now() + kRaceTime;
      const pid_t swapper = StartChild({.unprivileged = true}, [&] {
        return SwapUntil(deadline, shared, files.name, victim, call.bytes, links);
      });
      int calls = 0, written = 0;
      while (std::chrono::steady_clock::now() < deadline) {
        written += call.write(files);
        ++calls;
      }
      EXPECT_EQ(WaitForChild(swapper), TChildAnswer::True) << what << ": the swaps went wrong";
      EXPECT_TRUE(Unchanged(before, StatusOf(victim))) << what << " after " << calls << " calls, " << written
                                                         << " of them written";
      EXPECT_GT(calls, 0) << what;
    }
  }
}

}  // namespace
