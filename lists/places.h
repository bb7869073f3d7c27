// Places for the rows of a list.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive.h"
#include "calc/calculation.h"

namespace zet::lists {

// A list has no dialog to ask in: a comune equal to one stored name (within the province, when
// one is given) is that place even without "|"; otherwise the window's search decides. When
// several stored names are equal to it, those are the places that fit.
calc::Search ListSearch(const PlaceIndex& archive, const calc::Query& query);

// What a row needs of a search: the line to finish, or what to tell.
struct ListPlace {
  calc::Found found = calc::Found::None;
  int count = 0;                   // lines that fit
  std::vector<calc::Candidate> candidates;  // the single place; the first few of several
  std::string told;                // what a row is told of the single place
};
// The lines kept of several places: enough to offer them as candidates.
inline constexpr std::size_t kNamedPlaces = 50;

// ListSearch remembered by comune, province and "|": lists repeat their places. Bounded, so
// that memory does not grow with the list. Shared by the threads computing one list, each
// through a View of its own; a place once found is never changed.
class PlaceCache {
 public:
  explicit PlaceCache(const PlaceIndex& archive, std::size_t capacity = 1 << 16)
      : archive_(archive), capacity_(capacity) {}

  // One thread's way in: the places it met are kept near, so that meeting one again takes no
  // lock (two threads taking one for each row wait on each other more than they compute).
  class View {
   public:
    explicit View(std::shared_ptr<PlaceCache> shared) : shared_(std::move(shared)) {}
    // Valid until the next Find.
    const ListPlace& Find(const calc::Query& query);

   private:
    std::shared_ptr<PlaceCache> shared_;
    std::unordered_map<std::string, std::shared_ptr<const ListPlace>> near_;
    std::string key_;
  };

 private:
  std::shared_ptr<const ListPlace> Find(const std::string& key, const calc::Query& query);

  const PlaceIndex& archive_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const ListPlace>> places_;
};

// "ROMA (RM)" of a record; a state has no province to show.
std::string PlaceOf(const ComuneRecord& record);

}  // namespace zet::lists
