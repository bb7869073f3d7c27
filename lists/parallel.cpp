#include "lists/parallel.h"

#include <sched.h>

#include <algorithm>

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

}  // namespace zet::lists
