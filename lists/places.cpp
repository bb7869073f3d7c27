#include "lists/places.h"

#include <algorithm>

#include "engine/text1252.h"

namespace zet::lists {

calc::Search ListSearch(const ArchiveImage& archive, const calc::Query& query) {
  if (!query.exactMatch) {
    calc::Query exact = query;
    exact.exactMatch = true;
    calc::Search equal = calc::SearchPlace(archive, exact);
    if (equal.found == calc::Found::One || equal.found == calc::Found::Several) return equal;
  }
  return calc::SearchPlace(archive, query);
}

ListPlace& PlaceCache::Find(const calc::Query& query) {
  key_.assign(query.searchText);
  key_.push_back('\0');
  key_.append(query.person.province);
  key_.push_back(query.exactMatch ? '|' : ' ');
  if (const auto it = places_.find(key_); it != places_.end()) return it->second;

  if (places_.empty()) places_.reserve(std::min<std::size_t>(capacity_, 1 << 12));
  if (places_.size() >= capacity_) places_.clear();
  calc::Search search = ListSearch(archive_, query);
  ListPlace place;
  place.found = search.found;
  place.count = static_cast<int>(search.candidates.size());
  const std::size_t kept = std::min(search.candidates.size(), kNamedPlaces);
  place.candidates.assign(
      std::make_move_iterator(search.candidates.begin()),
      std::make_move_iterator(search.candidates.begin() + static_cast<long>(kept)));
  return places_.emplace(key_, std::move(place)).first->second;
}

std::string PlaceOf(const ComuneRecord& record) {
  const std::string_view name = TrimBlanks(record.Name);
  const std::string_view prov = record.Prov;
  std::string place(name);
  if (!TrimBlanks(prov).empty()) place += " (" + std::string(prov) + ")";
  return Cp1252ToUtf8(place);
}

}  // namespace zet::lists
