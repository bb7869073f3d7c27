// Large blocks of a list held in memory: a sheet of a hundred thousand rows is tens of megabytes,
// and faulting them in 4 KB at a time costs more than reading them.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace zet::lists {

// What the cells read from one sheet may take in memory, all told (each cell, and its text where it
// does not fit inside it): 2 GiB, or a quarter of the address space the process may take, or half
// the machine's memory, whichever is least. A sheet past it is refused, never read in part.
std::size_t CellBudget();
// The budget from now on, for a test (0: as above again).
void SetCellBudget(std::size_t bytes);

// Asks that a block not yet touched be backed by huge pages where the system allows it. Only
// whole pages inside the block of at least a few megabytes are advised; a refusal changes
// nothing.
void AdviseHuge(void* data, std::size_t size);

// A string of the given size whose bytes are yet to be written, advised as above, its pages
// made ready as below.
std::string LargeString(std::size_t size);

// Room for n bytes, advised as above, none of them written yet.
void ReserveLarge(std::string& s, std::size_t n);

// Room for n elements, advised as above, before any is made.
template <typename T>
void ReserveLarge(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  AdviseHuge(v.data(), v.capacity() * sizeof(T));
}

// While one core writes a large block from the front, another makes its pages ready ahead of it,
// until the writing ends (this object's end). A fresh page can cost more than the writing into
// it (on a virtual machine, twice over). Only pages are asked for, their contents never touched:
// should the block move meanwhile (a string outgrowing its room), nothing else changes.
class PagesAhead {
 public:
  PagesAhead(void* data, std::size_t size);
  ~PagesAhead();
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace zet::lists
