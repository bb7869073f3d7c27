// The user's own archive: the one an update writes, in the user's data folder, since the
// installed one is not the user's to write. Used instead of the installed one when it is whole
// and no older.
#pragma once
#include <string>
#include <sys/types.h>

#include "archive/archive.h"

namespace zet {

// $XDG_DATA_HOME/zet/ (~/.local/share/zet/ when it is unset or not absolute), ending in "/";
// empty when neither tells a folder.
std::string UserArchiveFolder();
// UserArchiveFolder() + "COMUNI.ZET", or empty.
std::string UserArchivePath();

// Which archive to use, given the installed one.
struct ArchiveChoice {
  std::string path;         // the archive to use
  bool user = false;        // it is the user's
  std::string damagedPath;  // the user's, when it is there but cannot be used: damaged or unreadable
};
ArchiveChoice ChooseArchive(const std::string& installedPath);

// Who the user's archive was when it was read, so that writing over one that another update has
// replaced since is refused.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  long long size = 0;
  long long modified = 0;  // nanoseconds
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path);

struct WriteOutcome {
  enum class Kind {
    Done,
    Busy,     // another update is writing it now
    Changed,  // another update replaced it since it was read
    System,   // code says why
    NoFolder  // no data folder known
  };
  Kind kind = Kind::Done;
  int code = 0;
  std::string path;  // the file or folder the failure concerns
};

// Writes the archive's bytes to the user's archive: a new file beside it, synced and renamed onto
// it only when whole, under a lock that keeps a second update out. `was` is the identity the
// user's archive had when the update read it.
WriteOutcome ReplaceUserArchive(const std::string& bytes, const FileIdentity& was);
// Removes the user's archive, so that the installed one is used again.
WriteOutcome RemoveUserArchive();

}  // namespace zet
