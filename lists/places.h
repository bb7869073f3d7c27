// Places for the rows of a list.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive.h"
#include "calc/calculation.h"

namespace zet::lists {

// A list has no dialog to ask in: a comune equal to one stored name (within the province, when
// one is given) is that place even without "|"; otherwise the window's search decides. When
// several stored names are equal to it, those are the places that fit.
calc::Search ListSearch(const ArchiveImage& archive, const calc::Query& query);

// What a row needs of a search: the line to finish, or what to tell.
struct ListPlace {
  calc::Found found = calc::Found::None;
  int count = 0;                   // lines that fit
  std::vector<calc::Candidate> candidates;  // the single place; the first few of several
  std::string told;                // what a row is told of a single place, once worded
};
// The lines kept of several places: enough to offer them as candidates.
inline constexpr std::size_t kNamedPlaces = 50;

// ListSearch remembered by comune, province and "|": lists repeat their places. Bounded, so
// that memory does not grow with the list.
class PlaceCache {
 public:
  explicit PlaceCache(const ArchiveImage& archive, std::size_t capacity = 1 << 16)
      : archive_(archive), capacity_(capacity) {}
  ListPlace& Find(const calc::Query& query);

 private:
  const ArchiveImage& archive_;
  std::size_t capacity_;
  std::unordered_map<std::string, ListPlace> places_;
  std::string key_;
};

// "ROMA (RM)" of a record; a state has no province to show.
std::string PlaceOf(const ComuneRecord& record);

}  // namespace zet::lists
