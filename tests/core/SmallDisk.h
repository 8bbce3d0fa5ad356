// Room for files that runs out: a folder on a filesystem of a given size (a
// tmpfs mounted for the test, the mount removed with the folder), or a
// file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that passing it is a
// failed call, not a killed process) that holds while the object lives. Where
// the test may not mount, the full disk falls back on the file-size limit.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/core/FileTestFolder.h"

enum class TRoomEnd { FullDisk, SizeLimit };

inline const char* RoomEndName(TRoomEnd end) { return end == TRoomEnd::FullDisk ? "FullDisk" : "SizeLimit"; }

class TSmallDisk {
 public:
  TSmallDisk(TRoomEnd end, uint64_t bytes) {
    if (end == TRoomEnd::FullDisk) {
      const std::string options = "size=" + std::to_string(bytes);
      FMounted = ::mount("velm-small", FFolder.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    if (!FMounted) Limit(bytes);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  ~TSmallDisk() {
    if (FMounted) ::umount2(FFolder.Path().c_str(), MNT_DETACH);
    if (FLimited) {
      setrlimit(RLIMIT_FSIZE, &FOldLimit);
      signal(SIGXFSZ, FOldSignal);
    }
  }

  std::string operator/(std::string_view name) const { return FFolder / name; }
  // Whether the folder is the small tmpfs (not the file-size limit).
  bool Mounted() const { return FMounted; }

 private:
  void Limit(uint64_t bytes) {
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &FOldLimit), 0);
    rlimit limit = FOldLimit;
    limit.rlim_cur = bytes;
    FOldSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    FLimited = true;
  }

  TTestFolder FFolder;
  bool FMounted = false;
  bool FLimited = false;
  rlimit FOldLimit{};
  sighandler_t FOldSignal = SIG_DFL;
};
