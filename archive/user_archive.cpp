/*
 * Finds, chooses, writes and removes the user's own archive. ChooseArchive loads the user's
 * archive and falls back to the installed path when that archive is absent or unusable, or when
 * the installed one carries a later date. ReplaceUserArchive and RemoveUserArchive both take an
 * exclusive, non-waiting flock on a lock file in the same folder before touching the archive.
 * Replacing also refuses when the file's identity differs from the one recorded when it was read;
 * otherwise it writes a temporary file and renames it over the target.
 */
#include "archive/user_archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "archive/periods.h"
#include "archive/places.h"

namespace zet {
namespace {

// Closes on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Each missing folder of the path made, as mkdir -p.
int MakeFolders(const std::string& folder) {
  // Each prefix ending just before a slash is made, then the whole path; starting at 1 skips the
  // bare root. For /a/b/ this makes /a, /a/b and /a/b/. A folder that already exists is not an
  // error.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

WriteOutcome Failed(int code, const std::string& path) {
  return {WriteOutcome::Kind::System, code, path};
}

// The lock beside the archive, held for as long as the descriptor lives.
WriteOutcome Lock(const std::string& folder, int& fd) {
  // fd is set even when flock fails, so the caller's Descriptor closes it; the lock lasts until
  // that close.
  if (const int error = MakeFolders(folder)) return Failed(error, folder);
  const std::string lock = folder + ".COMUNI.ZET.lock";
  fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Failed(errno, lock);
  // Non-blocking: a second update gets Busy at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    return error == EWOULDBLOCK ? WriteOutcome{WriteOutcome::Kind::Busy, 0, folder}
                                : Failed(error, lock);
  }
  return {};
}

int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  // write may take fewer bytes than asked; the loop resumes where it stopped and retries on EINTR.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Makes a rename or unlink in the folder durable. A failure here is ignored, since the change
// itself is already done.
void SyncFolder(const std::string& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::string UserArchiveFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only absolute values count; a relative XDG_DATA_HOME falls through to HOME.
  if (data && data[0] == '/') return std::string(data) + "/zet/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/zet/";
  return {};
}

std::string UserArchivePath() {
  const std::string folder = UserArchiveFolder();
  return folder.empty() ? std::string() : folder + std::string(kArchiveName);
}

ArchiveChoice ChooseArchive(const std::string& installedPath) {
  ArchiveChoice choice;
  choice.path = installedPath;
  const std::string user = UserArchivePath();
  // With no user folder, or with the user's path equal to the installed one, the installed archive
  // stays in use.
  if (user.empty() || user == installedPath) return choice;
  const LoadResult mine = LoadArchive(user);
  if (!mine.image) {
    // An absent user archive is not damage: the installed one is used with no damagedPath.
    if (mine.recognised && RefusalOf(mine.error->code) == Refusal::Missing) return choice;
    choice.damagedPath = user;
    return choice;
  }
  // An update always writes the periods: an archive of the user's without them was cut short.
  if (!ReadPeriods(*mine.image, {}).present || !PlacesOf(*mine.image)) {
    choice.damagedPath = user;
    return choice;
  }
  // The installed one wins when it knows later changes: a newer release was installed since.
  const LoadResult installed = LoadArchive(installedPath);
  // Dates compare as ISO strings, and an empty date sorts first. An installed archive without DATA
  // never wins, and a user's archive without DATA loses to any dated installed one.
  if (installed.image &&
      StampOf(installed.image->header).date > StampOf(mine.image->header).date) {
    return choice;
  }
  choice.path = user;
  choice.user = true;
  return choice;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // Device and inode tell a replaced file; size and nanosecond modification time tell one
  // rewritten in place. A missing file gives the default identity, so a file absent when read and
  // still absent compares equal.
  return {true, st.st_dev, st.st_ino, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

WriteOutcome ReplaceUserArchive(const std::string& bytes, const FileIdentity& was) {
  const std::string folder = UserArchiveFolder();
  if (folder.empty()) return {WriteOutcome::Kind::NoFolder, 0, {}};
  const std::string target = folder + std::string(kArchiveName);
  int lockFd = -1;
  const WriteOutcome locked = Lock(folder, lockFd);
  const Descriptor lock(lockFd);
  if (locked.kind != WriteOutcome::Kind::Done) return locked;
  // Checked under the lock, so no other update can replace the file between this check and the
  // rename.
  if (!(IdentityOf(target) == was)) return {WriteOutcome::Kind::Changed, 0, target};

  // The temporary sits in the same folder, so rename replaces the target in one step. Readers see
  // either the old file or the new one.
  std::string temporary = folder + ".COMUNI.ZET.XXXXXX";
  const Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return Failed(errno, folder);
  int error = WriteAll(out.get(), bytes);
  // Gives the file 0644, readable by all, in place of mkostemp's 0600.
  if (!error && ::fchmod(out.get(), 0644) != 0) error = errno;
  // Synced before the rename, so the name never points at bytes not yet on disk.
  if (!error && ::fsync(out.get()) != 0) error = errno;
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return Failed(error, target);
  }
  SyncFolder(folder);
  return {WriteOutcome::Kind::Done, 0, target};
}

WriteOutcome RemoveUserArchive() {
  const std::string folder = UserArchiveFolder();
  if (folder.empty()) return {WriteOutcome::Kind::NoFolder, 0, {}};
  const std::string target = folder + std::string(kArchiveName);
  struct stat st {};
  // No folder means there is no archive to remove. Any other stat failure goes on, and Lock
  // reports its cause.
  if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT) return {WriteOutcome::Kind::Done, 0, target};
  int lockFd = -1;
  const WriteOutcome locked = Lock(folder, lockFd);
  const Descriptor lock(lockFd);
  if (locked.kind != WriteOutcome::Kind::Done) return locked;
  // An archive that is already gone counts as removed.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) return Failed(errno, target);
  SyncFolder(folder);
  return {WriteOutcome::Kind::Done, 0, target};
}

}  // namespace zet
