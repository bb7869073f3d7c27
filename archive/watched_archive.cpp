/*
 * Keeps one loaded archive and its place index for a path, and reloads only when a stat of the
 * path differs from the one taken at the last load. mutex_ guards all state. Current first
 * re-chooses the path when the user's archive has appeared, vanished or changed, then reloads if
 * needed. It hands out a shared pointer that keeps the loaded image alive. SwitchTo and a
 * re-choice drop the cached load, so the next Current reads the file again.
 */
#include "archive/watched_archive.h"

#include <cerrno>

#include "archive/record.h"
#include "archive/user_archive.h"

namespace zet {

struct WatchedArchive::Loaded {
  // image is declared before index, so it is built first, and index is made over the member that
  // stays put inside the shared Loaded.
  explicit Loaded(ArchiveImage read) : image(std::move(read)), index(image) {}
  ArchiveImage image;
  PlaceIndex index;  // over image, which never moves
};

WatchedArchive::WatchedArchive(std::string archivePath) : path_(std::move(archivePath)) {}
WatchedArchive::~WatchedArchive() = default;

namespace {

bool Same(const struct stat& a, const struct stat& b) {
  // Change time is compared too, since it moves on changes that can leave size and modification
  // time as they were.
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

WatchedArchive::Got WatchedArchive::Current() {
  const std::lock_guard lock(mutex_);
  if (!installed_.empty()) ChooseAgainIfUserChanged();
  Got got;
  struct stat now {};
  // A path that cannot be stat'ed drops the cache, so a file that comes back is read afresh.
  if (::stat(path_.c_str(), &now) != 0) {
    loaded_.reset();
    got.error = detail::ErrorOf(errno);
    return got;
  }
  if (!loaded_ || !Same(seen_, now)) {
    loaded_.reset();
    LoadResult load = LoadArchive(path_);
    // A failed load leaves loaded_ empty, so the next call tries again.
    if (!load.image) {
      got.error = load.error ? *load.error : ArchiveError::Damaged();
      return got;
    }
    loaded_ = std::make_shared<const Loaded>(std::move(*load.image));
    seen_ = now;
  }
  // The aliasing constructor shares ownership of the whole Loaded while pointing at its index, so
  // a holder keeps the image alive after loaded_ is replaced.
  got.archive = std::shared_ptr<const PlaceIndex>(loaded_, &loaded_->index);
  return got;
}

std::string WatchedArchive::Path() const {
  const std::lock_guard lock(mutex_);
  return path_;
}

void WatchedArchive::FollowUserArchive(std::string installedPath) {
  const std::lock_guard lock(mutex_);
  installed_ = std::move(installedPath);
  const std::string user = UserArchivePath();
  // Records the user's archive as it is now, so the first Current re-chooses only after it
  // changes.
  userThere_ = !user.empty() && ::stat(user.c_str(), &userSeen_) == 0;
}

// Runs with mutex_ already held by Current.
void WatchedArchive::ChooseAgainIfUserChanged() {
  const std::string user = UserArchivePath();
  struct stat now {};
  const bool there = !user.empty() && ::stat(user.c_str(), &now) == 0;
  // Returns early when presence is unchanged and, if the file is present, its stat still matches.
  if (there == userThere_ && (!there || Same(userSeen_, now))) return;
  userThere_ = there;
  userSeen_ = now;
  path_ = ChooseArchive(installed_).path;
  loaded_.reset();
}

void WatchedArchive::SwitchTo(std::string archivePath) {
  const std::lock_guard lock(mutex_);
  path_ = std::move(archivePath);
  loaded_.reset();
}

}  // namespace zet
