// Large blocks of a list held in memory: a sheet of a hundred thousand rows is tens of megabytes,
// and faulting them in 4 KB at a time costs more than reading them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace zet::lists {

// Asks that a block not yet touched be backed by huge pages where the system allows it. Only
// whole pages inside the block of at least a few megabytes are advised; a refusal changes
// nothing.
void AdviseHuge(void* data, std::size_t size);

// A string of the given size whose bytes are yet to be written, advised as above.
std::string LargeString(std::size_t size);

// Room for n bytes, advised as above, none of them written yet.
void ReserveLarge(std::string& s, std::size_t n);

// Room for n elements, advised as above, before any is made.
template <typename T>
void ReserveLarge(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  AdviseHuge(v.data(), v.capacity() * sizeof(T));
}

}  // namespace zet::lists
