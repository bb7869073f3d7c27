#include "lists/places.h"

#include <algorithm>

#include "engine/text1252.h"
#include "lists/messages.h"

namespace zet::lists {

calc::Search ListSearch(const PlaceIndex& archive, const calc::Query& query) {
  if (!query.exactMatch) {
    calc::Query exact = query;
    exact.exactMatch = true;
    calc::Search equal = calc::SearchPlace(archive, exact);
    if (equal.found == calc::Found::One || equal.found == calc::Found::Several) return equal;
  }
  return calc::SearchPlace(archive, query);
}

const ListPlace& PlaceCache::View::Find(const calc::Query& query) {
  key_.assign(query.searchText);
  key_.push_back('\0');
  key_.append(query.person.province);
  key_.push_back(query.exactMatch ? '|' : ' ');
  if (const auto it = near_.find(key_); it != near_.end()) return *it->second;
  if (near_.empty()) near_.reserve(std::min<std::size_t>(shared_->capacity_, 1 << 12));
  if (near_.size() >= shared_->capacity_) near_.clear();
  return *near_.emplace(key_, shared_->Find(key_, query)).first->second;
}

std::shared_ptr<const ListPlace> PlaceCache::Find(const std::string& key,
                                                  const calc::Query& query) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto it = places_.find(key); it != places_.end()) return it->second;
  }
  // Searched unlocked, so the other thread goes on meanwhile. Should both search one place, the
  // first kept is the one both use.
  calc::Search search = ListSearch(archive_, query);
  auto place = std::make_shared<ListPlace>();
  place->found = search.found;
  place->count = static_cast<int>(search.candidates.size());
  const std::size_t kept = std::min(search.candidates.size(), kNamedPlaces);
  place->candidates.assign(
      std::make_move_iterator(search.candidates.begin()),
      std::make_move_iterator(search.candidates.begin() + static_cast<long>(kept)));
  if (place->found == calc::Found::One) place->told = PlaceLine(place->candidates.front().record);
  const std::lock_guard lock(mutex_);
  if (places_.empty()) places_.reserve(std::min<std::size_t>(capacity_, 1 << 12));
  if (places_.size() >= capacity_) places_.clear();
  return places_.emplace(key, std::move(place)).first->second;
}

std::string PlaceOf(const ComuneRecord& record) {
  const std::string_view name = TrimBlanks(record.Name);
  const std::string_view prov = record.Prov;
  std::string place(name);
  if (!TrimBlanks(prov).empty()) place += " (" + std::string(prov) + ")";
  return Cp1252ToUtf8(place);
}

}  // namespace zet::lists
