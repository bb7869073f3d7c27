// A stand-in for an archive file that fails or shrinks while it is read: otherwise only a race
// with a program replacing the file shows what the readers do then. Tests set it; the program
// never does.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace zet {

// Asked before every read of an archive file, with where the read starts and how many bytes it
// wants. Returns 0 to read, or the errno the read fails with; lowering `size` cuts the read short
// as the end of a file that shrank would.
using ReadFault = std::function<int(off_t offset, std::size_t& size)>;

namespace detail {
inline ReadFault readFault;
}  // namespace detail

// The stand-in, for the life of the object.
class ScopedReadFault {
 public:
  explicit ScopedReadFault(ReadFault fault) { detail::readFault = std::move(fault); }
  ~ScopedReadFault() { detail::readFault = nullptr; }
  ScopedReadFault(const ScopedReadFault&) = delete;
  ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};

// A ReadFault that makes the file look `length` bytes long.
inline ReadFault FileCutAt(off_t length) {
  return [length](off_t offset, std::size_t& size) {
    const off_t left = offset < length ? length - offset : 0;
    if (static_cast<off_t>(size) > left) size = static_cast<std::size_t>(left);
    return 0;
  };
}

}  // namespace zet
