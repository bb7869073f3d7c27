#include "lists/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace zet::lists {

namespace {
std::atomic<std::size_t> budgetSet{0};
}  // namespace

std::size_t CellBudget() {
  if (const std::size_t set = budgetSet.load()) return set;
  std::size_t budget = std::size_t{2} << 30;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    budget = std::min<std::size_t>(budget, limit.rlim_cur / 4);
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) {
    budget = std::min(budget, static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) / 2);
  }
  return budget;
}

void SetCellBudget(std::size_t bytes) { budgetSet = bytes; }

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
  const PagesAhead ahead(s.data(), s.capacity());
  s.resize(size);
  return s;
}

PagesAhead::PagesAhead(void* data, std::size_t size) {
  constexpr std::size_t kLarge = std::size_t{16} << 20, kStep = std::size_t{2} << 20;
  if (size < kLarge || std::thread::hardware_concurrency() < 2) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kStep - 1) & ~(kStep - 1);
  const std::uintptr_t last = (begin + size) & ~(kStep - 1);
  // From the front, as the writing goes: pages it reaches first cost a look, no more.
  thread_ = std::thread([this, first, last] {
    for (std::uintptr_t at = first; at < last; at += kStep) {
      if (done_.load(std::memory_order_relaxed)) return;
      // A refusal (an older system) ends it.
      if (::madvise(reinterpret_cast<void*>(at), kStep, MADV_POPULATE_WRITE) != 0) return;
    }
  });
}

PagesAhead::~PagesAhead() {
  done_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace zet::lists
