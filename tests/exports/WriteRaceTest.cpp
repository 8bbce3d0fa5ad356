// Writing calls cannot be raced into another file: while root runs a writing
// call on a name in a sticky folder (1777) again and again, the unprivileged
// user keeps swapping that name between a file of its own and a link to a
// file only root may read or write (one name, or two hard links, so that a
// save would write it in place). The rule for sticky folders refuses that
// link, and the call opens the name once, without following a link, so the
// root-only file never changes: not its bytes, not its status. Every
// whole-file save, the four dataset writers, WriteRasterHead, a writable
// raster with SetPixel and a writable tile group whose tile is swapped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <velmapi.h>
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/UnprivilegedUser.h"
#include "tests/exports/WholeFileSaves.h"
#include "tests/exports/WritingCalls.h"

namespace {

// How long root runs each call while the name is swapped.
constexpr auto kRaceTime = std::chrono::milliseconds(250);

// The files a call works on: name is the swapped name, in the sticky folder,
// which a save given saved makes.
struct TRaceFiles {
  std::string name;
  std::string saved;
  std::string list;     // a tile list naming the swapped tile
  std::string rasters;  // what the saves read
};

// A call that writes the file at the swapped name, and the bytes of a file
// it would write (the user's own file and the root-only one hold them).
struct TRaceCall {
  std::string what;
  std::string bytes;
  std::function<bool(const TRaceFiles&)> write;
  std::string suffix;  // the swapped name's suffix, as the call makes it
};

std::vector<TRaceCall> EveryRaceCall() {
  std::vector<TRaceCall> calls;
  for (const TSaveCase& save : kSaves) {
    const auto write = [&save](const TRaceFiles& files) { return save.save(files.saved, false, files.rasters); };
    calls.push_back({save.name, "the user's own file\n", write, save.suffix});
  }
  for (const bool binary : {false, true}) {
    const std::string kind = binary ? " binary" : " text";
    calls.push_back({"CreateExSW" + kind, "own", [binary](const TRaceFiles& f) { return WriteSpatial(f.name, binary); }, ""});
    calls.push_back(
        {"CreateExAW" + kind, "own", [binary](const TRaceFiles& f) { return WriteAttributes(f.name, binary); }, ""});
  }
  calls.push_back({"WriteRasterHead", RasterBytes(), [](const TRaceFiles& f) { return WriteHead(f.name); }, ""});
  calls.push_back(
      {"OpenRaster + SetPixel", RasterBytes(), [](const TRaceFiles& f) { return SetRasterCell(f.name); }, ""});
  calls.push_back(
      {"OpenTawsesRaster + SetPixel", TileBytes(), [](const TRaceFiles& f) { return SetTileCell(f.list); }, ".taws"});
  return calls;
}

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

struct TFileStatus {
  std::string bytes;
  struct stat status;
};

TFileStatus StatusOf(const std::string& path) {
  TFileStatus file{ReadBytes(path), {}};
  ::stat(path.c_str(), &file.status);
  return file;
}

bool Unchanged(const TFileStatus& before, const TFileStatus& after) {
  const struct stat& a = before.status;
  const struct stat& b = after.status;
  return before.bytes == after.bytes && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid &&
         a.st_gid == b.st_gid && a.st_nlink == b.st_nlink && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

TEST(WriteRace, ALinkSwappedInNeverLeadsAWriteToARootOnlyFile) {
  if (!RunsAsRoot()) GTEST_SKIP() << "the race needs root as the writer and another user swapping";
  if (const std::string why = WhyNoChild({.unprivileged = true}); !why.empty()) GTEST_SKIP() << why;
  const TTestFolder rasters;
  MakeSaveRasters(rasters.Path());
  for (const TRaceCall& call : EveryRaceCall()) {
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
      const TRaceFiles files = {shared + "/user" + call.suffix, shared + "/user", shared + "/group.txt",
                                rasters.Path()};
      WriteTileList(files.list, {TileLine("user")});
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
