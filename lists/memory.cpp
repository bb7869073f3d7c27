/*
 * Works out how many bytes of cell data may be held. A value given to SetCellBudget takes
 * precedence; otherwise the budget starts at 2 GiB and is lowered to a quarter of the
 * address-space limit and to half of physical memory.
 */
#include "lists/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace zet::lists {

namespace {
std::atomic<std::size_t> budgetSet{0};
}  // namespace

std::size_t CellBudget() {
  // Zero means no value was set, so SetCellBudget(0) brings back the computed budget.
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

void ReserveLarge(std::string& s, std::size_t n) { s.reserve(n); }

std::string LargeString(std::size_t size) { return std::string(size, '\0'); }

}  // namespace zet::lists
