// CopyAttributes with a signal interrupting any one of its attribute calls
// (listing, reading, giving and removing attributes): the call is made
// again, and the attributes are carried as without the signal. The test
// binary defines those C library calls itself, passing each on to the C
// library's own; armed, it counts them and answers EINTR at the chosen one.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "platform/os/ExtendedAttributes.h"
#include "platform/os/FileHandle.h"
#include "tests/core/FileTestFolder.h"

namespace {

// The attribute call to interrupt (from 1; 0: none), and the calls counted
// since it was armed.
int gInterruptAt = 0;
int gCalls = 0;

bool Interrupted() {
  if (gInterruptAt == 0 || ++gCalls != gInterruptAt) return false;
  errno = EINTR;
  return true;
}

template <class Call>
Call* Next(const char* name) {
  return reinterpret_cast<Call*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t flistxattr(int fd, char* list, size_t size) {
  static auto* const next = Next<ssize_t(int, char*, size_t)>("flistxattr");
  return Interrupted() ? -1 : next(fd, list, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  static auto* const next = Next<ssize_t(int, const char*, void*, size_t)>("fgetxattr");
  return Interrupted() ? -1 : next(fd, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  static auto* const next = Next<int(int, const char*, const void*, size_t, int)>("fsetxattr");
  return Interrupted() ? -1 : next(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) {
  static auto* const next = Next<int(int, const char*)>("fremovexattr");
  return Interrupted() ? -1 : next(fd, name);
}

}  // extern "C"

namespace {

std::string Attribute(const std::string& path, const char* name) {
  std::string value(64, '\0');
  const ssize_t length = ::getxattr(path.c_str(), name, value.data(), value.size());
  return length < 0 ? "(none)" : value.substr(0, size_t(length));
}

TEST(InterruptedAttributeCalls, AreMadeAgainAndCarryEveryAttribute) {
  TTestFolder folder;
  const std::string from = folder / "from";
  WriteBytes(from, "from");
  if (::setxattr(from.c_str(), "user.first", "one", 3, 0) != 0) GTEST_SKIP() << "no user attributes here";
  ASSERT_EQ(::setxattr(from.c_str(), "user.second", "two", 3, 0), 0);
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("interrupted at attribute call " + std::to_string(nth));
    const std::string to = folder / ("to" + std::to_string(nth));
    WriteBytes(to, "to");
    const os::FileHandle source = os::FileHandle::OpenRead(from.c_str());
    const os::FileHandle destination = os::FileHandle::OpenReadWrite(to.c_str());
    ASSERT_TRUE(source && destination);
    gCalls = 0;
    gInterruptAt = nth;
    const bool copied = os::CopyAttributes(source, destination);
    const int calls = gCalls;
    gInterruptAt = 0;
    EXPECT_TRUE(copied);
    EXPECT_EQ(Attribute(to, "user.first"), "one");
    EXPECT_EQ(Attribute(to, "user.second"), "two");
    if (calls < nth || ::testing::Test::HasFailure()) break;
  }
}

}  // namespace
