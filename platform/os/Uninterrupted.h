// The one way a system call is repeated when a signal interrupts it. A call
// that answers EINTR did nothing, so the calls made through this helper
// (status, rename, link, removal, modes and attributes, flushes) are safe to
// make again; a close is never repeated (the descriptor is gone whatever it
// answers), nor a call that reports its error as its result instead of
// errno (posix_fallocate).
#pragma once

#include <cerrno>

namespace os {

// call() repeated while it answers a negative value with errno EINTR; its
// last answer, errno as that answer left it.
template <class Call>
auto Uninterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace os
