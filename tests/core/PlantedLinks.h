// What one user may plant in a shared folder for another to write through:
// a symbolic link, a file of its own made under the name beforehand, a hard
// link to a file it may not write. The tables of folders and owners that the
// tests of the rules for sticky folders share. A link in a sticky folder that
// others may write is followed only when it belongs to the caller or to the
// folder's owner; any other link is followed. A regular file in a sticky
// folder that others (or its group) may write is written only when it belongs
// to the caller or to the folder's owner, and never in place through other
// hard links. The callers are root and the unprivileged user; making files of
// other users needs the test to run as root.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/ChildProcess.h"
#include "tests/core/FileTestFolder.h"
#include "tests/core/UnprivilegedUser.h"

// A user who is neither the caller nor the folder's owner.
inline constexpr uid_t kThirdUser = 1001;

enum class TLinkOwner { Caller, FolderOwner, ThirdUser };

struct TLinkCase {
  bool unprivileged;  // the caller: the unprivileged user, else root
  bool sticky;        // the shared folder: 01777, else 0777
  TLinkOwner owner;
};

inline void PrintTo(const TLinkCase& c, std::ostream* out) {
  static const char* const kOwners[] = {"caller", "folder owner", "third user"};
  *out << (c.unprivileged ? "unprivileged" : "root") << " caller, " << (c.sticky ? "sticky" : "plain")
       << " folder, link of the " << kOwners[static_cast<int>(c.owner)];
}

// Whether the system's rule for sticky folders lets the caller follow it.
inline bool Followed(const TLinkCase& c) { return !c.sticky || c.owner != TLinkOwner::ThirdUser; }

inline std::vector<TLinkCase> EveryLinkCase() {
  std::vector<TLinkCase> cases;
  for (const bool unprivileged : {false, true}) {
    for (const bool sticky : {true, false}) {
      for (const TLinkOwner owner : {TLinkOwner::Caller, TLinkOwner::FolderOwner, TLinkOwner::ThirdUser}) {
        cases.push_back({unprivileged, sticky, owner});
      }
    }
  }
  return cases;
}

// The child a case's caller runs in.
inline TChildSetup CallerOf(const TLinkCase& c) { return {.unprivileged = c.unprivileged}; }

// Why the table cannot run here; "" when it can.
inline std::string WhyNoPlantedLinks() {
  if (!RunsAsRoot()) return "links and files of other users need root to make them";
  return WhyNoChild({.unprivileged = true});
}

// The shared folder "shared" of the caller's opposite (root's for the
// unprivileged caller, the unprivileged user's for root) holding the link
// linkName ("report"), which leads to the file "victims/victim" of the third
// user, a file both callers may write, in a folder both may write.
class TPlantedLink {
 public:
  TPlantedLink(const TLinkCase& c, const std::string& victimBytes, std::string linkName = "report")
      : FLinkName(std::move(linkName)) {
    const uid_t caller = c.unprivileged ? kUnprivilegedUser : 0;
    const uid_t folderOwner = c.unprivileged ? 0 : kUnprivilegedUser;
    const uid_t linkOwner = c.owner == TLinkOwner::Caller        ? caller
                            : c.owner == TLinkOwner::FolderOwner ? folderOwner
                                                                 : kThirdUser;
    EXPECT_EQ(::chmod(FBase.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(Victims());
    EXPECT_EQ(::chmod(Victims().c_str(), 0777), 0);
    WriteBytes(Victim(), victimBytes);
    EXPECT_EQ(::chown(Victim().c_str(), kThirdUser, kThirdUser), 0);
    EXPECT_EQ(::chmod(Victim().c_str(), 0666), 0);
    std::filesystem::create_directory(Shared());
    EXPECT_EQ(::chown(Shared().c_str(), folderOwner, folderOwner), 0);
    EXPECT_EQ(::chmod(Shared().c_str(), c.sticky ? 01777 : 0777), 0);
    std::filesystem::create_symlink(Victim(), Link());
    EXPECT_EQ(::lchown(Link().c_str(), linkOwner, linkOwner), 0);
  }

  std::string Shared() const { return FBase / "shared"; }
  std::string Link() const { return FBase / ("shared/" + FLinkName); }
  std::string Victims() const { return FBase / "victims"; }
  std::string Victim() const { return FBase / "victims/victim"; }

 private:
  std::string FLinkName;
  TTestFolder FBase;
};

// A folder's or file's bits as a test names them: "1777".
inline std::string OctalBits(mode_t bits) {
  std::ostringstream text;
  text << std::oct << bits;
  return text.str();
}

// Another user's file under the name a caller writes, in a folder of root's
// that is sticky and world-writable (a /tmp), sticky and only
// group-writable (the group is the unprivileged user's), in a sticky
// world-writable folder of the file's owner, or in a plain world-writable
// folder of root's.
enum class TFileFolder { Shared, GroupShared, FileOwners, Plain };

struct TFileCase {
  bool unprivileged;  // the caller: the unprivileged user, else root
  TFileFolder folder;
};

inline void PrintTo(const TFileCase& c, std::ostream* out) {
  static const char* const kFolders[] = {"shared", "group-shared", "the file owner's sticky", "plain"};
  *out << (c.unprivileged ? "unprivileged" : "root") << " caller, " << kFolders[static_cast<int>(c.folder)]
       << " folder";
}

// Whether the rule for regular files in sticky folders lets the caller
// write the other user's file there.
inline bool Written(const TFileCase& c) {
  return c.folder == TFileFolder::FileOwners || c.folder == TFileFolder::Plain;
}

inline std::vector<TFileCase> EveryFileCase() {
  std::vector<TFileCase> cases;
  for (const bool unprivileged : {false, true}) {
    for (const TFileFolder folder :
         {TFileFolder::Shared, TFileFolder::GroupShared, TFileFolder::FileOwners, TFileFolder::Plain}) {
      cases.push_back({unprivileged, folder});
    }
  }
  return cases;
}

inline TChildSetup CallerOf(const TFileCase& c) { return {.unprivileged = c.unprivileged}; }

// The folder "shared" of a file case, which both callers may enter and
// write, for the other user's files that Plant makes: the unprivileged
// user's for root, the third user's for the unprivileged caller.
class TSharedFolder {
 public:
  explicit TSharedFolder(const TFileCase& c) : FOther(c.unprivileged ? kThirdUser : kUnprivilegedUser) {
    static const mode_t kBits[] = {01777, 01770, 01777, 0777};
    const uid_t owner = c.folder == TFileFolder::FileOwners ? FOther : 0;
    EXPECT_EQ(::chmod(FBase.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(Path());
    EXPECT_EQ(::chown(Path().c_str(), owner, kUnprivilegedGroup), 0);
    EXPECT_EQ(::chmod(Path().c_str(), kBits[static_cast<int>(c.folder)]), 0);
  }

  std::string Path() const { return FBase / "shared"; }
  uid_t Other() const { return FOther; }

  // The other user's file at path with the bytes, which every user may
  // read and write.
  void Plant(const std::string& path, const std::string& bytes) const {
    WriteBytes(path, bytes);
    EXPECT_EQ(::chown(path.c_str(), FOther, FOther), 0);
    EXPECT_EQ(::chmod(path.c_str(), 0666), 0);
  }

 private:
  uid_t FOther;
  TTestFolder FBase;
};

// A hard link at path to the file at destination, made as the unprivileged
// user would plant it; made by root for that user where the system's
// fs.protected_hardlinks forbids the user to link a file it may not write
// (where the setting is off, the user makes it alone).
inline void PlantHardLink(const std::string& destination, const std::string& path) {
  const TChildAnswer planted =
      AnswerInChild({.unprivileged = true}, [&] { return ::link(destination.c_str(), path.c_str()) == 0; });
  if (planted != TChildAnswer::True) {
    EXPECT_EQ(::link(destination.c_str(), path.c_str()), 0) << path;
  }
}

// A file's bytes and status, to tell whether a call changed it.
struct TFileStatus {
  std::string bytes;
  struct stat status;
};

inline TFileStatus StatusOf(const std::string& path) {
  TFileStatus file{ReadBytes(path), {}};
  ::stat(path.c_str(), &file.status);
  return file;
}

// Whether the file is as it was: bytes, inode, bits, owner, group, length
// and last change of its bytes; with names, also its count of names and the
// time of its last change of status.
inline bool Unchanged(const TFileStatus& before, const TFileStatus& after, bool names = true) {
  const struct stat& a = before.status;
  const struct stat& b = after.status;
  const bool same = before.bytes == after.bytes && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
                    a.st_uid == b.st_uid && a.st_gid == b.st_gid && a.st_size == b.st_size &&
                    a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
  return same && (!names || (a.st_nlink == b.st_nlink && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
                             a.st_ctim.tv_nsec == b.st_ctim.tv_nsec));
}
