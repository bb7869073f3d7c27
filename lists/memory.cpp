#include "lists/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zet::lists {

void AdviseHuge(void* data, std::size_t size) {
  constexpr std::size_t kLarge = std::size_t{4} << 20;
  if (size < kLarge) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void ReserveLarge(std::string& s, std::size_t n) {
  s.reserve(n);
  AdviseHuge(s.data(), s.capacity());
}

std::string LargeString(std::size_t size) {
  std::string s;
  ReserveLarge(s, size);
  s.resize(size);
  return s;
}

}  // namespace zet::lists
