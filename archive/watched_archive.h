// The one archive every front end reads places from: the main window, the code check, the list
// windows and zet-cf. The file is held in memory with its index by place code, and read again
// only when it has changed since (size, modification or change time, inode), so that a replaced,
// updated or cut archive is judged by what it holds now, and an unchanged one costs a stat.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/place_lookup.h"

namespace zet {

class WatchedArchive {
 public:
  explicit WatchedArchive(std::string archivePath);
  ~WatchedArchive();
  WatchedArchive(const WatchedArchive&) = delete;
  WatchedArchive& operator=(const WatchedArchive&) = delete;

  struct Got {
    // The archive as read, with its image: whoever holds it (a list being computed on another
    // thread) keeps reading the same bytes, whatever the file does meanwhile. Null on error.
    std::shared_ptr<const PlaceIndex> archive;
    // System: the file cannot be reached or read; Damaged: it is no archive now (a cut file, its
    // periods cut short, another file in its place).
    std::optional<ArchiveError> error;
  };
  // The archive as the file holds it now. Safe from any thread.
  Got Current();

  std::string Path() const;
  // Another file from now on (an update wrote a new archive): read at the next Current().
  void SwitchTo(std::string archivePath);
  // From now on the archive in use is chosen again whenever the user's updated archive appears,
  // changes or goes (written by zet-cf or another window): the window follows an update made
  // elsewhere as it follows a replaced file.
  void FollowUserArchive(std::string installedPath);

 private:
  struct Loaded;
  void ChooseAgainIfUserChanged();
  mutable std::mutex mutex_;
  std::string path_;
  struct stat seen_ {};
  std::shared_ptr<const Loaded> loaded_;
  std::string installed_;  // set when following the user's archive
  struct stat userSeen_ {};
  bool userThere_ = false;
};

}  // namespace zet
