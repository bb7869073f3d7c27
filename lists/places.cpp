#include "lists/places.h"

#include <algorithm>

#include "engine/text1252.h"
#include "lists/messages.h"

namespace zet::lists {

namespace {

bool InForce(const calc::Candidate& c) {
  const PlaceStatus s = StatusOf(c.record.Status);
  return s == PlaceStatus::InForce || s == PlaceStatus::Foreign;
}

// Whether some place of the wider search existed on the birth date while none of the equal
// names did, judged by code.
bool OthersExisted(const calc::Search& equal, const calc::Search& wider,
                   const std::vector<CivilDate>& born) {
  const auto existed = [&born](const calc::Candidate& c) {
    return calc::ExistedAtBirth(c, born) == Existed::Yes;
  };
  return std::none_of(equal.candidates.begin(), equal.candidates.end(), existed) &&
         std::any_of(wider.candidates.begin(), wider.candidates.end(), existed);
}

}  // namespace

calc::Search ListSearch(const PlaceIndex& archive, const calc::Query& query) {
  if (!query.exactMatch) {
    calc::Query exact = query;
    exact.exactMatch = true;
    calc::Search equal = calc::SearchPlace(archive, exact);
    if (equal.found == calc::Found::One || equal.found == calc::Found::Several) {
      // An equal name of a comune no longer in being is only a resemblance when places in being
      // begin with the same letters: CAIRO (PV), suppressed, is not taken for CAIRO MONTENOTTE.
      if (std::any_of(equal.candidates.begin(), equal.candidates.end(), InForce)) return equal;
      calc::Search wider = calc::SearchPlace(archive, query);
      if (wider.candidates.size() > equal.candidates.size()) {
        if (query.born.empty()) return wider;
        if (OthersExisted(equal, wider, query.born)) return wider;
      }
      return equal;
    }
  }
  return calc::SearchPlace(archive, query);
}

bool ForeignProvince(std::string_view province) {
  const std::string p(TrimBlanks(UpperText(province)));
  return p == "EE" || p == "ESTERO";
}

void KeepStates(calc::Search& search) {
  if (search.found != calc::Found::One && search.found != calc::Found::Several) return;
  std::erase_if(search.candidates,
                [](const calc::Candidate& c) { return !TrimBlanks(c.record.Prov).empty(); });
  search.found = search.candidates.empty()      ? calc::Found::None
                 : search.candidates.size() == 1 ? calc::Found::One
                                                 : calc::Found::Several;
}

PlaceCache::View::View(std::shared_ptr<PlaceCache> shared) : shared_(std::move(shared)) {
  ++shared_->views_;
}

PlaceCache::View::~View() { --shared_->views_; }

const ListPlace& PlaceCache::View::Find(const calc::Query& query) {
  key_.assign(query.searchText);
  key_.push_back('\0');
  key_.append(query.person.province);
  key_.push_back(query.exactMatch ? '|' : ' ');
  if (shared_->views_.load(std::memory_order_relaxed) < 2) {
    const ListPlace* kept = shared_->Find(key_, query, spare_);
    return kept ? *kept : spare_;
  }
  if (const auto it = near_.find(key_); it != near_.end()) return *it->second;
  const ListPlace* kept = shared_->Find(key_, query, spare_);
  if (!kept) return spare_;
  if (near_.empty()) near_.reserve(std::min<std::size_t>(shared_->capacity_, 1 << 12));
  return *near_.emplace(key_, kept).first->second;
}

const ListPlace* PlaceCache::Find(const std::string& key, const calc::Query& query,
                                  ListPlace& spare) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto it = places_.find(key); it != places_.end()) return &it->second;
  }
  // Searched unlocked, so the other thread goes on meanwhile. Should both search one place, the
  // first kept is the one both use.
  Searched searched = Search(query);
  const std::lock_guard lock(mutex_);
  if (places_.size() >= capacity_ && !places_.contains(key)) {
    spare = Held(std::move(searched));
    return nullptr;
  }
  if (places_.empty()) places_.reserve(std::min<std::size_t>(capacity_, 1 << 12));
  return &places_.emplace(key, Held(std::move(searched))).first->second;
}

ListPlace PlaceCache::Held(Searched searched) {
  for (calc::Candidate& c : searched.candidates) {
    const int number = c.recordNumber;
    searched.place.candidates.push_back(
        &candidates_.try_emplace(number, std::move(c)).first->second);
  }
  return std::move(searched.place);
}

PlaceCache::Searched PlaceCache::Search(const calc::Query& query) const {
  // Kept for every birth date: a row judges the equal names against the others itself.
  calc::Query anyDay = query;
  anyDay.born.clear();
  calc::Search search = ListSearch(archive_, anyDay);
  Searched out;
  ListPlace& place = out.place;
  if (!query.exactMatch && search.found == calc::Found::Several) {
    for (std::size_t k = 0; k < search.candidates.size() && k < kNamedPlaces; ++k) {
      if (NameFits(search.candidates[k].record.Name, query.searchText, true)) {
        place.equal.push_back(k);
      }
    }
    if (place.equal.size() == search.candidates.size()) place.equal.clear();
  }
  place.found = search.found;
  place.count = static_cast<int>(search.candidates.size());
  if (place.found == calc::Found::One) place.told = PlaceLine(search.candidates.front().record);
  const std::size_t kept = std::min(search.candidates.size(), kNamedPlaces);
  out.candidates.assign(
      std::make_move_iterator(search.candidates.begin()),
      std::make_move_iterator(search.candidates.begin() + static_cast<long>(kept)));
  // The line shown of a candidate is made again when a row offers it: most places are only
  // ever found, never offered.
  for (calc::Candidate& c : out.candidates) std::string().swap(c.line);
  return out;
}

std::string PlaceOf(const ComuneRecord& record) { return Cp1252ToUtf8(calc::PlaceLabel(record)); }

}  // namespace zet::lists
