// The unprivileged user that the permission tests save as: uid and gid 65534
// (nobody, nogroup) when the test runs as root, else the user it runs as.
// Files and folders of that user which the test makes and looks at must
// still be readable and removable when the test itself is that user.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "tests/core/FileTestFolder.h"

inline constexpr uid_t kUnprivilegedUser = 65534;
inline constexpr gid_t kUnprivilegedGroup = 65534;

inline bool RunsAsRoot() { return ::geteuid() == 0; }

inline uid_t UnprivilegedUser() { return RunsAsRoot() ? kUnprivilegedUser : ::geteuid(); }
inline gid_t UnprivilegedGroup() { return RunsAsRoot() ? kUnprivilegedGroup : ::getegid(); }

// Gives a folder to the unprivileged user with the bits while it lives; then
// lets the owner list and write it again, so that it can be removed.
class TUnprivilegedFolder {
 public:
  TUnprivilegedFolder(std::string path, mode_t bits) : FPath(std::move(path)) {
    EXPECT_EQ(::chown(FPath.c_str(), UnprivilegedUser(), UnprivilegedGroup()), 0) << FPath;
    EXPECT_EQ(::chmod(FPath.c_str(), bits), 0) << FPath;
  }
  TUnprivilegedFolder(const TUnprivilegedFolder&) = delete;
  TUnprivilegedFolder& operator=(const TUnprivilegedFolder&) = delete;
  ~TUnprivilegedFolder() { ::chmod(FPath.c_str(), 0700); }

 private:
  std::string FPath;
};

// The bytes of a file whatever its bits: root reads every file, and an owner
// without the read bit takes it for the read.
inline std::string ReadBytesOfAnyFile(const std::string& path) {
  struct stat status;
  if (RunsAsRoot() || ::access(path.c_str(), R_OK) == 0 || ::stat(path.c_str(), &status) != 0) {
    return ReadBytes(path);
  }
  ::chmod(path.c_str(), status.st_mode | S_IRUSR);
  std::string bytes = ReadBytes(path);
  ::chmod(path.c_str(), status.st_mode & 07777);
  return bytes;
}
