// A symbolic link in a shared folder, as one user may plant it for another
// to save through: the table of folders and link owners that the tests of
// link following share. A link in a sticky folder that others may write is
// followed only when it belongs to the caller or to the folder's owner; any
// other link is followed. The callers are root and the unprivileged user;
// making files of other users needs the test to run as root.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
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
