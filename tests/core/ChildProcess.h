// A call run in a forked child process set up as a test needs it: dropped to
// an unprivileged user, under a file-size limit, or on a system that refuses
// some calls (a seccomp filter answering an error, as a kernel or file system
// without them would). Nothing of the set-up reaches the test process, which
// can watch the child while it runs and kill it.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/falloc.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/UnprivilegedUser.h"

// Calls the child's system refuses, and what they answer.
enum TRefused : unsigned {
  kRefuseNothing = 0,
  kRefuseNamelessFiles = 1,  // open with O_TMPFILE: EOPNOTSUPP, as on a file system without them
  kRefuseLinks = 2,          // link, linkat: ENOENT, as with no /proc to link a descriptor through
  kRefuseRenames = 4,        // rename, renameat, renameat2: EPERM, as a sticky folder answers
  // linkat of a descriptor (AT_EMPTY_PATH): ENOENT, as for a process that may
  // not search every folder on kernels before 6.10
  kRefuseLinksByDescriptor = 8,
  // setxattr, lsetxattr, fsetxattr: ENOTSUP, as a file system that keeps no
  // extended attributes (or not of that kind)
  kRefuseAttributes = 16,
  // syncfs: EIO, so that a call which flushes a whole file system fails
  kRefuseFileSystemFlushes = 32,
  // fallocate with FALLOC_FL_KEEP_SIZE: EOPNOTSUPP, as NFSv3 and many FUSE
  // file systems answer a reservation that keeps the file's length
  kRefuseKeepSizeReservations = 64,
};

struct TChildSetup {
  // As root: the unprivileged user (65534) without supplementary groups;
  // otherwise the test runs unprivileged already and the child stays so.
  bool unprivileged = false;
  // RLIMIT_FSIZE with SIGXFSZ ignored, so that passing it fails a call; 0: none.
  uint64_t sizeLimit = 0;
  // With sizeLimit: SIGXFSZ left at its default, so that a call which passes
  // the limit ends the child instead of failing.
  bool limitSignals = false;
  unsigned refused = kRefuseNothing;
};

enum class TChildAnswer { True, False, NotSetUp, Died };

inline std::ostream& operator<<(std::ostream& out, TChildAnswer answer) {
  static const char* const kNames[] = {"True", "False", "NotSetUp", "Died"};
  return out << kNames[static_cast<int>(answer)];
}

namespace child_process {

// Exit codes of the child; any other end is a death (a signal, a sanitizer).
enum : int { kTrue = 70, kFalse = 71, kNoUser = 72, kNoLimit = 73, kNoFilter = 74 };

// One refused call: its number, when argument is not -1 only with the bit set
// in that argument, and the error it answers.
struct TRefusal {
  long call;
  int argument;
  uint32_t bit;
  int error;
};

inline bool InstallRefusals(unsigned refused) {
#if defined(__x86_64__)
  std::vector<TRefusal> refusals;
  if (refused & kRefuseNamelessFiles) {
    const uint32_t nameless = O_TMPFILE & ~O_DIRECTORY;
    refusals.push_back({SYS_open, 1, nameless, EOPNOTSUPP});
    refusals.push_back({SYS_openat, 2, nameless, EOPNOTSUPP});
    // openat2 keeps its flags in a struct a filter cannot read.
    refusals.push_back({SYS_openat2, -1, 0, ENOSYS});
  }
  if (refused & kRefuseLinks) {
    refusals.push_back({SYS_link, -1, 0, ENOENT});
    refusals.push_back({SYS_linkat, -1, 0, ENOENT});
  }
  if (refused & kRefuseLinksByDescriptor) refusals.push_back({SYS_linkat, 4, AT_EMPTY_PATH, ENOENT});
  if (refused & kRefuseRenames) {
    for (const long call : {long(SYS_rename), long(SYS_renameat), long(SYS_renameat2)}) {
      refusals.push_back({call, -1, 0, EPERM});
    }
  }
  if (refused & kRefuseAttributes) {
    for (const long call : {long(SYS_setxattr), long(SYS_lsetxattr), long(SYS_fsetxattr)}) {
      refusals.push_back({call, -1, 0, ENOTSUP});
    }
  }
  if (refused & kRefuseFileSystemFlushes) refusals.push_back({SYS_syncfs, -1, 0, EIO});
  if (refused & kRefuseKeepSizeReservations) {
    refusals.push_back({SYS_fallocate, 1, FALLOC_FL_KEEP_SIZE, EOPNOTSUPP});
  }
  const auto statement = [](uint16_t code, uint32_t k) { return sock_filter{code, 0, 0, k}; };
  const auto jump = [](uint32_t k, uint8_t ifTrue, uint8_t ifFalse) {
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, ifTrue, ifFalse, k};
  };
  const uint16_t load = BPF_LD | BPF_W | BPF_ABS;
  const uint16_t answer = BPF_RET | BPF_K;
  std::vector<sock_filter> program = {
      statement(load, offsetof(seccomp_data, arch)),
      jump(AUDIT_ARCH_X86_64, 1, 0),
      statement(answer, SECCOMP_RET_KILL_PROCESS),
  };
  for (const TRefusal& refusal : refusals) {
    program.push_back(statement(load, offsetof(seccomp_data, nr)));
    if (refusal.argument < 0) {
      program.push_back(jump(uint32_t(refusal.call), 0, 1));
    } else {
      program.push_back(jump(uint32_t(refusal.call), 0, 3));
      // The low half of the argument, on a little-endian machine.
      program.push_back(statement(load, uint32_t(offsetof(seccomp_data, args) + 8 * refusal.argument)));
      program.push_back(sock_filter{BPF_JMP | BPF_JSET | BPF_K, 0, 1, refusal.bit});
    }
    program.push_back(statement(answer, SECCOMP_RET_ERRNO | uint32_t(refusal.error)));
  }
  program.push_back(statement(answer, SECCOMP_RET_ALLOW));
  const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
  return refused == kRefuseNothing;
#endif
}

// 0 when the child is set up, else the exit code that tells what failed.
inline int SetUp(const TChildSetup& setup) {
  if (setup.unprivileged && RunsAsRoot() &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedGroup) != 0 || ::setuid(kUnprivilegedUser) != 0)) {
    return kNoUser;
  }
  if (setup.sizeLimit != 0) {
    ::signal(SIGXFSZ, setup.limitSignals ? SIG_DFL : SIG_IGN);
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return kNoLimit;
    limit.rlim_cur = setup.sizeLimit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kNoLimit;
  }
  if (setup.refused != kRefuseNothing && !InstallRefusals(setup.refused)) return kNoFilter;
  return 0;
}

inline int WaitForExit(pid_t child) {
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace child_process

// Starts the call in a child process set up so; the child ends with the
// call's answer, never returning here.
template <class Call>
pid_t StartChild(const TChildSetup& setup, Call&& call) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int failure = child_process::SetUp(setup);
  if (failure != 0) ::_exit(failure);
  ::_exit(std::forward<Call>(call)() ? child_process::kTrue : child_process::kFalse);
}

inline TChildAnswer WaitForChild(pid_t child) {
  switch (child_process::WaitForExit(child)) {
    case child_process::kTrue:
      return TChildAnswer::True;
    case child_process::kFalse:
      return TChildAnswer::False;
    case child_process::kNoUser:
    case child_process::kNoLimit:
    case child_process::kNoFilter:
      return TChildAnswer::NotSetUp;
    default:
      return TChildAnswer::Died;
  }
}

// Whether the child has ended, without collecting its answer.
inline bool HasEnded(pid_t child) {
  siginfo_t info = {};
  return ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

template <class Call>
TChildAnswer AnswerInChild(const TChildSetup& setup, Call&& call) {
  return WaitForChild(StartChild(setup, std::forward<Call>(call)));
}

// Why a child cannot be set up so, for a test to skip with; "" when it can.
inline std::string WhyNoChild(const TChildSetup& setup) {
  switch (child_process::WaitForExit(StartChild(setup, [] { return true; }))) {
    case child_process::kTrue:
      return "";
    case child_process::kNoUser:
      return "the test runs as root but cannot drop to uid and gid 65534";
    case child_process::kNoLimit:
      return "no file-size limit can be set";
    case child_process::kNoFilter:
      return "no seccomp filter can be installed to refuse calls";
    default:
      return "no child process can be started";
  }
}
