// For tests of a disk that is full: filling it to the last byte, and a call
// run in a child process, so that a test can tell a clean answer from a
// process killed by a signal (a write into a mapped page the disk cannot
// hold, for one).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "tests/core/ChildProcess.h"

// Writes the file until the disk under it refuses one byte more.
inline void FillDisk(const std::string& filler) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

// True when the child ended normally and call answered true; false when it
// answered false or a signal ended the child.
template <class Call>
bool RunsCleanlyInAChild(Call&& call) {
  return AnswerInChild({}, std::forward<Call>(call)) == TChildAnswer::True;
}
