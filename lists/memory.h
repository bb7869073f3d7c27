// Large blocks of a list held in memory: a sheet of a hundred thousand rows is tens of megabytes,
// and faulting them in 4 KB at a time costs more than reading them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "lists/parallel.h"

namespace zet::lists {

// What the cells read from one sheet may take in memory, all told (each cell, and its text where it
// does not fit inside it): 2 GiB, or a quarter of the address space the process may take, or half
// the machine's memory, whichever is least. A sheet past it is refused, never read in part.
std::size_t CellBudget();
// The budget from now on, for a test (0: as above again).
void SetCellBudget(std::size_t bytes);

// A string of the given size whose bytes are yet to be written, advised for huge pages, its pages
// made ready ahead of the writing (lists/parallel.h).
std::string LargeString(std::size_t size);

// Room for n bytes, advised for huge pages, none of them written yet.
void ReserveLarge(std::string& s, std::size_t n);

// Room for n elements, advised as above, before any is made.
template <typename T>
void ReserveLarge(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  AdviseHuge(v.data(), v.capacity() * sizeof(T));
}

}  // namespace zet::lists
