// A judgement run in a forked child process under a CPU limit, so that a
// call that crashes or never returns fails the case that made it rather
// than the whole test run.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

// Generous for a sanitised build; an operation that loops reaches it, one
// that answers needs milliseconds. CPU time, not time on the clock: a busy
// machine slows the child without bringing it nearer the limit, and a child
// that computes nothing cannot loop.
inline constexpr rlim_t ChildCpuSeconds = 30;

// What judge answered in a child process, or why it did not answer.
inline std::string InChild(const std::function<std::string()>& judge) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(ends[0]);
    // SIGXCPU at the soft limit ends the child; the hard one kills it.
    const rlimit limit{ChildCpuSeconds, ChildCpuSeconds + 5};
    ::setrlimit(RLIMIT_CPU, &limit);
    const std::string answer = judge();
    for (size_t written = 0; written < answer.size();) {
      const ssize_t n = ::write(ends[1], answer.data() + written, answer.size() - written);
      if (n <= 0) ::_exit(2);
      written += size_t(n);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string answer;
  for (;;) {
    char buffer[4096];
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, size_t(n));
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    return WTERMSIG(status) == SIGXCPU ? "no answer within the CPU limit" : "died by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return answer;
}
