// What the tests of files that keep access lists and extended attributes
// look at and set: getfacl and setfacl as independent tools, and one
// attribute's value.
#pragma once

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// The access list as getfacl shows it (numeric ids, with the file's owner and
// group): an independent reader of what a save kept.
inline std::string AccessListOf(const std::string& path) {
  std::string shown;
  if (FILE* out = ::popen(("getfacl -n -p -- '" + path + "' 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    size_t length;
    while ((length = std::fread(buffer, 1, sizeof buffer, out)) > 0) shown.append(buffer, length);
    ::pclose(out);
  }
  return shown;
}

// Adds entries with setfacl ("-m" for the access list, "-d -m" for a folder's
// default one); "-b" removes every entry the bits do not show.
inline void SetAccessList(const std::string& options, const std::string& path) {
  ASSERT_EQ(std::system(("setfacl " + options + " -- '" + path + "'").c_str()), 0) << options << " " << path;
}

// The value of an extended attribute; "" when the file has none.
inline std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t length = ::getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? std::string() : std::string(value, size_t(length));
}

inline bool HasAccessList(const std::string& path) {
  return ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}


// Every user.* attribute of a file and its value.
using TUserAttributes = std::map<std::string, std::string>;

inline TUserAttributes UserAttributes(const std::string& path) {
  TUserAttributes attributes;
  std::string names(65536, '\0');
  const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < length; at += ssize_t(std::strlen(names.data() + at)) + 1) {
    const std::string name = names.data() + at;
    if (name.rfind("user.", 0) == 0) attributes[name] = AttributeOf(path, name.c_str());
  }
  return attributes;
}
