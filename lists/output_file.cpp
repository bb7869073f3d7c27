#include "lists/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace zet::lists {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int FileDescriptor::Release() noexcept { return std::exchange(fd_, -1); }

void FileDescriptor::Reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int FileDescriptor::Close() noexcept {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close fails, so it is never closed twice.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 || errno == EINTR ? 0 : errno;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::string Reason(int code) {
  switch (code) {
    case ENOSPC: return "disco pieno";
    case EDQUOT: return "spazio concesso all'utente esaurito";
    case EFBIG: return "file troppo grande";
    case EACCES:
    case EPERM: return "accesso negato";
    case EROFS: return "disco in sola lettura";
    case ENOENT: return "il file non esiste";
    case ENOTDIR: return "una parte del percorso non \xC3\xA8 una cartella";
    case EISDIR: return "\xC3\xA8 una cartella";
    case ENODEV: return "non \xC3\xA8 un file";
    case EIO: return "errore del disco";
    case EPIPE: return "chi leggeva ha chiuso";
    default: return "errore " + std::to_string(code) + ": " + std::strerror(code);
  }
}

std::string Describe(const FileError& error) {
  switch (error.step) {
    case FileError::Step::Open: return error.path + ": " + Reason(error.code);
    case FileError::Step::Read:
      return "lettura di " + error.path + " non riuscita: " + Reason(error.code);
    case FileError::Step::Create:
      if (error.code == ENOENT) {
        return "scrittura di " + error.path + " non riuscita: la cartella non esiste";
      }
      [[fallthrough]];
    case FileError::Step::Write:
    case FileError::Step::Rename: break;
  }
  return "scrittura di " + error.path + " non riuscita: " + Reason(error.code);
}

Opened OpenToRead(const std::string& path, bool regularOnly) {
  Opened opened;
  // A pipe with no writer would hold the opener: opened without waiting, then looked at.
  opened.fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0)));
  int code = opened.fd ? 0 : errno;
  if (opened.fd && regularOnly) ::fcntl(opened.fd.get(), F_SETFL, O_RDONLY);
  struct stat st {};
  // A folder opens fine and fails only at the first read, with a less clear word.
  if (opened.fd && ::fstat(opened.fd.get(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) code = EISDIR;
    else if (regularOnly && !S_ISREG(st.st_mode)) code = ENODEV;
  }
  if (code != 0) {
    opened.fd.Reset();
    opened.error = FileError{FileError::Step::Open, path, code};
  }
  return opened;
}

namespace {

// The outputs not yet committed, for a signal handler to remove. Each slot holds a path the
// handler may read at any moment: it is set after the file exists and cleared before its text
// is freed.
constexpr int kSlots = 64;
std::atomic<char*> pending[kSlots];

// The signals on which the outputs not yet committed are removed.
constexpr int kCleaned[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// Those signals held back while alive: one that came between creating a temporary and
// registering it would leave the file behind. It is delivered once they are let through.
class CleanedSignalsHeld {
 public:
  CleanedSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kCleaned) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~CleanedSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  CleanedSignalsHeld(const CleanedSignalsHeld&) = delete;
  CleanedSignalsHeld& operator=(const CleanedSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

int Register(const std::string& path) {
  char* copy = ::strdup(path.c_str());
  if (copy == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i) {
    char* empty = nullptr;
    if (pending[i].compare_exchange_strong(empty, copy)) return i;
  }
  std::free(copy);
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0) std::free(pending[slot].exchange(nullptr));
}

extern "C" void RemoveAndEnd(int signal) {
  RemoveUncommittedOutputs();
  // SA_RESETHAND gave the signal its default action back: raised again, it ends the program as
  // it would have without this handler, once the handler returns.
  ::raise(signal);
}

// A name no other run picks: the process, the time and a counter. ".NAME.PID-xxxxxxxx": the
// process number lets a later run know a temporary whose run has died.
std::string TemporaryName(const std::filesystem::path& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  unsigned long long mix = static_cast<unsigned long long>(now) ^
                           (static_cast<unsigned long long>(::getpid()) << 32) ^
                           (static_cast<unsigned long long>(counter++) << 16) ^ attempt;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    suffix.push_back(kLetters[mix % 36]);
    mix /= 36;
    mix ^= mix << 13;
  }
  std::filesystem::path name = target.parent_path();
  name /= "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" + suffix;
  return name.string();
}

// The temporaries beside target left by runs that ended without removing them (killed, or the
// machine stopped): their process is gone, and no one holds them locked, as every run holds its
// own until it is renamed.
void RemoveStale(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash != 9 ||
        rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10));
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + std::string(name);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(dir);
}

// The file a path finally names, symbolic links followed one by one (a dangling link is
// replaced by the file it names, as writing through it would create).
std::string Resolved(const std::string& path) {
  std::filesystem::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(current, error)) break;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) break;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current.string();
}

}  // namespace

void RemoveUncommittedOutputs() noexcept {
  for (std::atomic<char*>& slot : pending) {
    if (const char* path = slot.load()) ::unlink(path);
  }
}

void RemoveOutputsOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (const int signal : kCleaned) {
    struct sigaction before {};
    // A signal ignored on purpose (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
  if (!committed_ && !temporary_.empty()) {
    fd_.Reset();
    ::unlink(temporary_.c_str());
  }
  Unregister(slot_);
}

FileStep OutputFile::Fail(FileError::Step step, int code) {
  if (!error_) error_ = FileError{step, target_, code};
  return {error_};
}

FileStep OutputFile::Open() {
  struct stat st {};
  // A target that is no file, by whatever links it is reached (/dev/stdout onto a pipe, whose
  // link names no path): written in place.
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    fd_.Reset(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
    return fd_ ? FileStep{} : Fail(FileError::Step::Create, errno);
  }
  resolved_ = Resolved(target_);
  mode_t mode = 0666;  // a new file: as the user's umask lets it be
  bool existing = false;
  if (::stat(resolved_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(FileError::Step::Create, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      // A terminal, a pipe, /dev/null: nothing to put in its place.
      fd_.Reset(::open(resolved_.c_str(), O_WRONLY | O_CLOEXEC));
      return fd_ ? FileStep{} : Fail(FileError::Step::Create, errno);
    }
    // Replacing is allowed where writing would not be: refuse as writing would.
    if (::access(resolved_.c_str(), W_OK) != 0) return Fail(FileError::Step::Create, errno);
    mode = st.st_mode & 07777;
    existing = true;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(resolved_, attempt);
    {
      const CleanedSignalsHeld held;
      fd_.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existing ? 0600 : mode));
      if (!fd_) {
        if (errno == EEXIST) continue;
        return Fail(FileError::Step::Create, errno);
      }
      temporary_ = std::move(name);
      slot_ = Register(temporary_);
    }
    ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    RemoveStale(resolved_);
    if (existing) {
      // The replacement keeps the file's permissions and, where allowed, its group.
      [[maybe_unused]] const int owned = ::fchown(fd_.get(), static_cast<uid_t>(-1), st.st_gid);
      if (::fchmod(fd_.get(), mode) != 0) return Fail(FileError::Step::Create, errno);
    }
    return {};
  }
  return Fail(FileError::Step::Create, EEXIST);
}

FileStep OutputFile::Write(std::string_view bytes) {
  if (error_) return {error_};
  if (!fd_) return Fail(FileError::Step::Write, EBADF);
  const int code = WriteAll(fd_.get(), bytes);
  return code == 0 ? FileStep{} : Fail(FileError::Step::Write, code);
}

FileStep OutputFile::Commit() {
  if (error_) return {error_};
  if (!fd_) return Fail(FileError::Step::Write, EBADF);
  if (temporary_.empty()) {
    const int code = fd_.Close();
    if (code != 0) return Fail(FileError::Step::Write, code);
    committed_ = true;
    return {};
  }
  // Synced before the rename, so that after a crash the name holds the old file or the new
  // one, never a new name on missing data.
  if (::fsync(fd_.get()) != 0) return Fail(FileError::Step::Write, errno);
  if (const int code = fd_.Close(); code != 0) return Fail(FileError::Step::Write, code);
  if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
    return Fail(FileError::Step::Rename, errno);
  }
  committed_ = true;
  Unregister(std::exchange(slot_, -1));
  std::string folder = std::filesystem::path(resolved_).parent_path().string();
  if (folder.empty()) folder = ".";
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());  // the rename itself on disk; best effort
  return {};
}

std::string RefuseOverwrite(const std::string& output, std::span<const FileInUse> inUse) {
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return {};
  for (const FileInUse& file : inUse) {
    struct stat in {};
    const int got = file.fd >= 0 ? ::fstat(file.fd, &in)
                                 : (file.path.empty() ? -1 : ::stat(file.path.c_str(), &in));
    // Only a file can be replaced: a terminal or /dev/null on both sides is no clash.
    if (got == 0 && S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      return output + ": \xC3\xA8 " + std::string(file.what) + "; scrivere in un altro file";
    }
  }
  return {};
}

}  // namespace zet::lists
