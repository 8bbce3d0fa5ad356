// A child process without /proc, as on a system that has not mounted it:
// the child takes a mount namespace of its own and covers /proc there with
// an empty file system. Needs root; nothing reaches the test process.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Hides /proc from the calling process; false where that cannot be made.
inline bool HideProc() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("velm-no-proc", "/proc", "tmpfs", 0, nullptr) == 0 && ::access("/proc/self/status", F_OK) != 0;
}
