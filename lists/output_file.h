// Files a list is read from and written to, so that nothing is ever lost: a file descriptor that
// is closed on every way out of a scope, and an output written beside its target and put in the
// target's place only when it is whole. A refusal, an error, a full disk or a signal part-way
// leave an existing file as it was; two runs onto the same name never mix.
//
// Messages are UTF-8; paths are file-system bytes, given back as they came.
#pragma once
#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zet::lists {

// Owns a file descriptor: closed when it goes out of scope, unless released.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() noexcept;
  void Reset(int fd = -1) noexcept;
  // Closes now: 0, or the errno of a close that failed (a delayed write error shows up here).
  int Close() noexcept;

 private:
  int fd_ = -1;
};

// Writes all of bytes, through interruptions and short writes: 0, or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes);
// Reads up to size bytes, through interruptions: the count (0 at the end), or -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, std::size_t size);

// Why an errno stopped a file operation, in short Italian: "disco pieno", "accesso negato", ...
std::string Reason(int code);

// A file operation that failed: which, on which path, and the errno.
struct FileError {
  enum class Step {
    Open,    // opening a file to read
    Read,    // reading it
    Create,  // creating the output beside its target
    Write,   // writing the output, its sync and close included
    Rename,  // putting the output in its target's place
  };
  Step step = Step::Open;
  std::string path;
  int code = 0;
};
// "scrittura di uscita.csv non riuscita: disco pieno"
std::string Describe(const FileError& error);

// Opens a file to read, refusing a folder by name ("è una cartella"); with regularOnly, anything
// but a file too (a device, a pipe: ENODEV, "non è un file"), for a reader that holds it whole.
struct Opened {
  FileDescriptor fd;
  std::optional<FileError> error;
};
Opened OpenToRead(const std::string& path, bool regularOnly = false);

// One step of an output: done, or what stopped it. Once a step has failed the later ones do
// nothing and give that first failure again.
struct [[nodiscard]] FileStep {
  std::optional<FileError> error;
  explicit operator bool() const { return !error.has_value(); }
};

// The output of one run. Writes go to a new file beside the target (".NAME.PID-XXXXXXXX", mode
// as the target's, or as a new file's), held locked; a temporary of a run that died is removed by
// the next run onto the same target; Commit syncs it and renames it onto the target. Destroyed
// without a successful Commit, it removes its file and the target stays as it was. A target
// that is a symbolic link is followed: the file it names is replaced, the link kept.
//
// A target that exists and is no regular file (a terminal, /dev/null, a pipe) cannot be
// replaced: it is written in place, and Commit only checks the last writes.
class OutputFile {
 public:
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file to write; failed, nothing was touched.
  FileStep Open();
  FileStep Write(std::string_view bytes);
  // Syncs, closes and puts the file in the target's place; failed, the target is as it was.
  FileStep Commit();

  const std::string& target() const { return target_; }
  // Where the bytes go until Commit, for a writer that needs a path of its own (a zip
  // library); empty for a target written in place.
  const std::string& temporaryPath() const { return temporary_; }
  int fd() const { return fd_.get(); }

 private:
  FileStep Fail(FileError::Step step, int code);

  std::string target_;     // as given, for messages
  std::string resolved_;   // the file to replace, symbolic links followed
  std::string temporary_;  // empty: written in place
  FileDescriptor fd_;
  std::optional<FileError> error_;
  int slot_ = -1;  // this file's place in the list a signal handler removes
  bool committed_ = false;
};

// Removes every output file not yet committed. Safe in a signal handler, which is where it is
// meant to be called from: a front end's own handler calls it before the program ends.
void RemoveUncommittedOutputs() noexcept;
// For a program without handlers of its own: on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT (an
// abort), removes the uncommitted outputs and ends as the signal would have ended it.
void RemoveOutputsOnSignals();

// A file the program reads while it runs, that an output must not replace.
struct FileInUse {
  std::string path;       // the file by its name, or
  int fd = -1;            // the file already open (standard input too), which wins
  std::string_view what;  // "la lista stessa", "l'archivio dei comuni in uso"
};
// The message refusing an output that is one of the files in use (the same file by device and
// inode, whatever the path says); empty when the output is none of them.
std::string RefuseOverwrite(const std::string& output, std::span<const FileInUse> inUse);

}  // namespace zet::lists
