// The archive file, opened read-only without locks and closed on every way out of a scope.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "archive/read_fault.h"

namespace zet::detail {

class ReadOnlyFile {
 public:
  // Non-blocking only so that a named pipe in the archive's place cannot hang the program;
  // regular files ignore the flag.
  explicit ReadOnlyFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), error_(fd_ < 0 ? errno : 0) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int error() const { return error_; }  // errno of the failed open

  // The size in bytes; -1 on failure, errno set.
  long long Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
  }

  // Reads size bytes at offset, fewer only at the end of the file. -1 on failure, errno set.
  ssize_t ReadAt(char* buffer, std::size_t size, off_t offset) const {
    if (readFault) {
      if (const int error = readFault(offset, size)) {
        errno = error;
        return -1;
      }
    }
    std::size_t total = 0;
    while (total < size) {
      const ssize_t got =
          ::pread(fd_, buffer + total, size - total, offset + static_cast<off_t>(total));
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
  }

 private:
  int fd_;
  int error_;
};

}  // namespace zet::detail
