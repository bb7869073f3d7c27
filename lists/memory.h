// Large blocks of a list held in memory: a sheet of a hundred thousand rows is tens of megabytes,
// made once at their size rather than grown.
#pragma once
#include <cstddef>
#include <string>
#include <vector>


namespace zet::lists {

// What the cells read from one sheet may take in memory, all told (each cell, and its text where it
// does not fit inside it): 2 GiB, or a quarter of the address space the process may take, or half
// the machine's memory, whichever is least. A sheet past it is refused, never read in part.
std::size_t CellBudget();
// The budget from now on, for a test (0: as above again).
void SetCellBudget(std::size_t bytes);

// A string of the given size whose bytes are yet to be written.
std::string LargeString(std::size_t size);

// Room for n bytes made once, none of them written yet.
void ReserveLarge(std::string& s, std::size_t n);

// Room for n elements made once, before any is made.
template <typename T>
void ReserveLarge(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
}

}  // namespace zet::lists
