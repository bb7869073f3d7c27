#include "lists/parallel.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace zet::lists {

namespace {
std::atomic<unsigned> coresSet{0};
}  // namespace

// The cores this process may run on (taskset, a container's share), not the machine's count.
unsigned Allowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

unsigned Cores() {
  if (const unsigned set = coresSet.load()) return std::min(set, 2u);
  static const unsigned allowed = std::clamp(Allowed(), 1u, 2u);
  return allowed;
}

void SetCores(unsigned cores) { coresSet = cores; }

void AdviseHuge(void* data, std::size_t size) {
  constexpr std::size_t kLarge = std::size_t{4} << 20;
  if (size < kLarge) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

PagesAhead::PagesAhead(void* data, std::size_t size) {
  constexpr std::size_t kLarge = std::size_t{16} << 20, kStep = std::size_t{2} << 20;
  if (size < kLarge || Cores() < 2) return;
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
