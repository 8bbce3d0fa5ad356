// Fails chosen file calls of a test binary as a failing disk, a full file
// system, a quota or a signal would. The binary defines the C library's file
// calls itself (IoFaults.cpp, linked into the executable) and passes each on
// to the C library's own; the library under test, static or shared, reaches
// them through the executable. Unarmed, a call costs one more load and branch.
//
// Armed with a plan, the injector counts the calls of the plan's kinds made
// on files under the plan's folder (a path under it, or the folder itself,
// or a descriptor of a file or folder there) and strikes call number nth
// (from 1): it fails with the plan's error, once or from then on; or moves
// half the bytes of a read or write once (or the bytes the plan's cut
// gives); or answers EINTR once; or kills the process before the call does
// anything, as a kill between two system calls does, or once a read or write
// has moved half its bytes (or the cut's), as a kill inside one does (RunUnderFault then answers Died, and reached). A struck
// close releases the descriptor all the same, as Linux does. Other calls and
// other files pass untouched.
//
// Arm only inside a forked child (RunUnderFault does): the process's own
// checks would meet the faults too. A sweep runs a call under N = 1, 2, ...
// until the run no longer reaches call number N.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/ChildProcess.h"

namespace io_faults {

// The kinds of calls, a set of bits; each lists the C library calls counted.
enum TCallKind : unsigned {
  kOpen = 1u << 0,          // open, openat, creat (a folder's open too)
  kRead = 1u << 1,          // read, pread
  kWrite = 1u << 2,         // write, pwrite
  kSync = 1u << 3,          // fsync, fdatasync, syncfs
  kTruncate = 1u << 4,      // ftruncate, truncate
  kAllocate = 1u << 5,      // fallocate, posix_fallocate
  kClose = 1u << 6,         // close
  kRename = 1u << 7,        // rename, renameat, renameat2 (either name under the folder)
  kUnlink = 1u << 8,        // unlink, unlinkat
  kStat = 1u << 9,          // fstat, fstatat, stat, lstat, statx
  kMap = 1u << 10,          // mmap of a file
  kSetAttribute = 1u << 11, // fsetxattr, fchmod, fchown
  kLink = 1u << 12,         // link, linkat (either name under the folder)
  kEveryCall = (1u << 13) - 1,
};

enum class TFaultAction {
  Fail,            // call nth fails with the error; later calls pass
  FailFromThenOn,  // call nth and every later one of the kinds fail with the error
  HalfDone,        // read or write nth moves half its bytes (at least one); other kinds pass
  Interrupt,       // call nth answers EINTR having done nothing (a close has closed)
  Kill,            // the process is killed (SIGKILL) on entry to call nth
  CutAndKill,      // read or write nth moves half its bytes (at least one), then the process is
                   // killed, as inside a long write; a call of another kind is killed on entry
};

struct TFaultPlan {
  std::string folder;  // an existing folder
  unsigned kinds = kEveryCall;
  uint64_t nth = 1;
  TFaultAction action = TFaultAction::Fail;
  int error = EIO;  // for Fail and FailFromThenOn: EIO, ENOSPC, EDQUOT, ...
  // For HalfDone and CutAndKill: the bytes a read or write of more moves
  // instead of half (a cut at a page or inside one); 0: half.
  uint64_t cut = 0;
};

// Starts counting and striking; replaces any earlier plan.
void Arm(const TFaultPlan& plan);
// Stops striking; the counts stay readable.
void Disarm();
// Calls of the plan's kinds under its folder since Arm.
uint64_t CallsSeen();
// Whether call number nth was made since Arm (and so struck).
bool Reached();

// One call run in a child under a plan.
struct TFaultRun {
  TChildAnswer answer;
  bool reached;    // also known when the child died
  uint64_t calls;  // CallsSeen at the child's end or death
};

// Whether the whole of every sweep is asked for (VELM_FULL_SWEEP=1 in the
// environment) rather than the sample the normal run takes.
inline bool FullSweep() {
  const char* full = std::getenv("VELM_FULL_SWEEP");
  return full && std::string(full) == "1";
}

// The call numbers, in order, that a sweep over a run making calls calls of
// the plan's kinds tries: all of them with FullSweep, otherwise the first
// and the last few (where a call is made and where it is finished) and an
// even spread between; then calls + 1, which the run no longer reaches.
inline std::vector<uint64_t> SweepPoints(uint64_t calls) {
  constexpr uint64_t kEnds = 8;
  constexpr uint64_t kSpread = 8;
  const uint64_t step = std::max<uint64_t>(1, calls / kSpread);
  std::vector<uint64_t> points;
  for (uint64_t nth = 1; nth <= calls + 1; ++nth) {
    if (FullSweep() || nth <= kEnds || nth + kEnds > calls || nth % step == 0) points.push_back(nth);
  }
  return points;
}

namespace detail {
// Makes the counts live in memory shared with the children forked after, so
// that the parent reads them once a child has ended (made once), and clears
// them.
void ShareCounts();
}  // namespace detail

// Runs call() in a child set up so, under the plan armed just before it and
// disarmed after; answers what it answered and how far the calls went.
template <class Call>
TFaultRun RunUnderFault(const TFaultPlan& plan, Call&& call, const TChildSetup& setup = {}) {
  detail::ShareCounts();
  const TChildAnswer answer = AnswerInChild(setup, [&] {
    Arm(plan);
    const bool answered = std::forward<Call>(call)();
    Disarm();
    return answered;
  });
  return {answer, Reached(), CallsSeen()};
}

}  // namespace io_faults
