// CopyAttributes gives one file the extended attributes and access list of
// another, removes an access list the other has not, carries no file
// capabilities, and tells where an attribute cannot be given.
#include "platform/os/ExtendedAttributes.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/os/FileHandle.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/UnprivilegedUser.h"

namespace {

// An access list as the system keeps it: its version, then (tag, permissions,
// id) entries: the owner rw-, user 1001 r--, the group ---, the mask r--, the
// others ---.
std::string AccessListBytes() {
  std::string bytes(4, '\0');
  bytes[0] = 2;
  const struct {
    uint16_t tag, permissions;
    uint32_t id;
  } entries[] = {
      {0x01, 6, UINT32_MAX}, {0x02, 4, 1001}, {0x04, 0, UINT32_MAX}, {0x10, 4, UINT32_MAX}, {0x20, 0, UINT32_MAX},
  };
  for (const auto& entry : entries) {
    char raw[8];
    std::memcpy(raw, &entry.tag, 2);
    std::memcpy(raw + 2, &entry.permissions, 2);
    std::memcpy(raw + 4, &entry.id, 4);
    bytes.append(raw, 8);
  }
  return bytes;
}

constexpr char kAccessList[] = "system.posix_acl_access";

class ExtendedAttributes : public ::testing::Test {
 protected:
  ExtendedAttributes() {
    WriteBytes(fromPath, "from");
    WriteBytes(toPath, "to");
  }

  static bool Set(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
  }
  static std::string Get(const std::string& path, const char* name) {
    char value[256];
    const ssize_t length = ::getxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? "(none)" : std::string(value, size_t(length));
  }
  bool Copy() const {
    const os::FileHandle from = os::FileHandle::OpenRead(fromPath.c_str());
    const os::FileHandle to = os::FileHandle::OpenReadWrite(toPath.c_str());
    return os::CopyAttributes(from, to);
  }

  TTestFolder folder;
  const std::string fromPath = folder / "from";
  const std::string toPath = folder / "to";
};

TEST_F(ExtendedAttributes, GivesEveryAttributeAndTheAccessList) {
  ASSERT_TRUE(Set(fromPath, "user.velm.one", "1"));
  ASSERT_TRUE(Set(fromPath, "user.velm.empty", ""));
  ASSERT_TRUE(Set(fromPath, "user.velm.long", std::string(200, 'v')));
  ASSERT_TRUE(Set(fromPath, kAccessList, AccessListBytes()));
  ASSERT_TRUE(Set(toPath, "user.velm.one", "old"));
  ASSERT_TRUE(Set(toPath, "user.velm.own", "own"));
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Get(toPath, "user.velm.one"), "1");
  EXPECT_EQ(Get(toPath, "user.velm.empty"), "");
  EXPECT_EQ(Get(toPath, "user.velm.long"), std::string(200, 'v'));
  EXPECT_EQ(Get(toPath, kAccessList), AccessListBytes());
  // Attributes of its own that are no access list stay.
  EXPECT_EQ(Get(toPath, "user.velm.own"), "own");
  struct stat status;
  ASSERT_EQ(::stat(toPath.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u) << "the access list shows in the bits";
}

// As a list taken from a folder's default one.
TEST_F(ExtendedAttributes, RemovesAnAccessListTheSourceHasNot) {
  ASSERT_TRUE(Set(toPath, kAccessList, AccessListBytes()));
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Get(toPath, kAccessList), "(none)");
  ASSERT_TRUE(Copy()) << "no list on either side";
  EXPECT_EQ(Get(toPath, kAccessList), "(none)");
}

// Like the set-user-ID bit, file capabilities do not reach other bytes.
TEST_F(ExtendedAttributes, CarriesNoFileCapabilities) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root may give a file capabilities";
  std::string capabilities(sizeof(vfs_cap_data), '\0');
  vfs_cap_data data = {};
  data.magic_etc = VFS_CAP_REVISION_2;
  data.data[0].permitted = 1u << CAP_NET_RAW;
  std::memcpy(capabilities.data(), &data, sizeof data);
  capabilities.resize(XATTR_CAPS_SZ_2);
  ASSERT_TRUE(Set(fromPath, "security.capability", capabilities));
  ASSERT_TRUE(Set(fromPath, "user.velm.one", "1"));
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Get(toPath, "security.capability"), "(none)");
  EXPECT_EQ(Get(toPath, "user.velm.one"), "1");
}

TEST_F(ExtendedAttributes, TellsWhereAnAttributeCannotBeGiven) {
  const TChildSetup refusing = {.refused = kRefuseAttributes};
  if (const std::string why = WhyNoChild(refusing); !why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(AnswerInChild(refusing, [&] { return Copy(); }), TChildAnswer::True) << "nothing to give";
  ASSERT_TRUE(Set(fromPath, "user.velm.one", "1"));
  EXPECT_EQ(AnswerInChild(refusing, [&] { return !Copy() && errno == ENOTSUP; }), TChildAnswer::True);
  EXPECT_EQ(Get(toPath, "user.velm.one"), "(none)");
  // The same value is there already: nothing needs giving.
  ASSERT_TRUE(Set(toPath, "user.velm.one", "1"));
  EXPECT_EQ(AnswerInChild(refusing, [&] { return Copy(); }), TChildAnswer::True);
  EXPECT_FALSE(os::CopyAttributes(os::FileHandle(), os::FileHandle()));
}

}  // namespace
