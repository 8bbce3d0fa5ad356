#include "platform/os/ExtendedAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os/Uninterrupted.h"

namespace os {

namespace {

constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kCapabilities[] = "security.capability";

// Fills bytes through a call that answers the length it needs when given no
// room and fails with ERANGE when the answer grew in between; an interrupted
// call is made again.
template <class Query>
bool ReadWhole(std::string& bytes, Query interruptible) {
  const auto query = [&interruptible](char* data, size_t size) {
    return Uninterrupted([&] { return interruptible(data, size); });
  };
  for (;;) {
    const ssize_t needed = query(nullptr, 0);
    if (needed < 0) return false;
    bytes.resize(size_t(needed));
    if (needed == 0) return true;
    const ssize_t length = query(bytes.data(), bytes.size());
    if (length >= 0) {
      bytes.resize(size_t(length));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The names of a file's attributes, each ended by a zero byte; none where the
// file system keeps none.
bool ListNames(const FileHandle& file, std::string& names) {
  if (ReadWhole(names, [&file](char* data, size_t size) { return ::flistxattr(file.Descriptor(), data, size); })) {
    return true;
  }
  names.clear();
  return errno == ENOTSUP;
}

// False with ENODATA where the file has no such attribute.
bool ReadValue(const FileHandle& file, const char* name, std::string& value) {
  return ReadWhole(value, [&file, name](char* data, size_t size) {
    return ::fgetxattr(file.Descriptor(), name, data, size);
  });
}

// An attribute that to has already with the same value is left alone: a
// security label the system gave both files needs no right to set again.
bool GiveAttribute(const FileHandle& from, const FileHandle& to, const char* name) {
  std::string value;
  if (!ReadValue(from, name, value)) return errno == ENODATA;  // removed since it was listed
  std::string present;
  if (ReadValue(to, name, present) && present == value) return true;
  return Uninterrupted([&] { return ::fsetxattr(to.Descriptor(), name, value.data(), value.size(), 0); }) == 0;
}

}  // namespace

// An access list that to took from its folder's default one is removed
// before anything is given: it is not from's, and it takes room on the file
// system that from's attributes may need.
bool CopyAttributes(const FileHandle& from, const FileHandle& to) {
  if (!from || !to) {
    errno = EBADF;
    return false;
  }
  std::string names;
  if (!ListNames(from, names)) return false;
  if (Uninterrupted([&] { return ::fremovexattr(to.Descriptor(), kAccessList); }) != 0 && errno != ENODATA &&
      errno != ENOTSUP) {
    return false;
  }
  for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (std::strcmp(name, kCapabilities) != 0 && !GiveAttribute(from, to, name)) return false;
  }
  return true;
}

}  // namespace os
