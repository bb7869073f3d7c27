// Places for the rows of a list.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "calc/calculation.h"

namespace zet::lists {

// A list has no dialog to ask in: a comune equal to one stored name (within the province, when
// one is given) is that place even without "|"; otherwise the window's search decides. When
// several stored names are equal to it, those are the places that fit. An equal name only of
// places no longer in being does not win over places that existed on the birth date (or, with no
// birth date in the query, over any place in being) beginning with the same letters: they all fit.
calc::Search ListSearch(const PlaceIndex& archive, const calc::Query& query);

// What a row needs of a search: the line to finish, or what to tell.
struct ListPlace {
  calc::Found found = calc::Found::None;
  int count = 0;                   // lines that fit
  // The single place; the first few of several. Held by the cache, one for each record however
  // many ways the rows write it.
  std::vector<const calc::Candidate*> candidates;
  std::string told;                // what a row is told of the single place
  // Set when the comune equals only names of places no longer in being and places in being
  // begin with it: the candidates of those equal names. A row takes them alone when one of them
  // existed on its birth date, and every candidate otherwise.
  std::vector<std::size_t> equal;
};
// The lines kept of several places: enough to offer them as candidates.
inline constexpr std::size_t kNamedPlaces = 50;

// ListSearch remembered by comune, province and "|": lists repeat their places. Bounded, so
// that memory does not grow with the list: past its capacity a place is searched for each row
// that names it. Shared by the threads computing one list, each through a View of its own; a
// place once kept is never changed nor freed while the cache lives.
class PlaceCache {
 public:
  explicit PlaceCache(const PlaceIndex& archive, std::size_t capacity = 1 << 16)
      : archive_(archive), capacity_(capacity) {}

  // One thread's way in. While it is the only one, it reads the shared places itself (a lock
  // nobody else takes costs little); beside another, it keeps the places it met near, so that
  // meeting one again takes no lock (two threads taking one for each row wait on each other
  // more than they compute).
  class View {
   public:
    explicit View(std::shared_ptr<PlaceCache> shared);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    // Valid until the next Find.
    const ListPlace& Find(const calc::Query& query);

   private:
    std::shared_ptr<PlaceCache> shared_;
    std::unordered_map<std::string, const ListPlace*> near_;
    ListPlace spare_;  // a place past the capacity, kept until the next Find
    std::string key_;
  };

 private:
  // The kept place, or null when the cache is full and the place is in spare.
  const ListPlace* Find(const std::string& key, const calc::Query& query, ListPlace& spare);
  // The search for a place, its candidates not yet held.
  struct Searched {
    ListPlace place;
    std::vector<calc::Candidate> candidates;
  };
  Searched Search(const calc::Query& query) const;
  // The place with its candidates held by the cache (locked).
  ListPlace Held(Searched searched);

  const PlaceIndex& archive_;
  std::size_t capacity_;
  std::atomic<int> views_{0};
  std::mutex mutex_;
  std::unordered_map<std::string, ListPlace> places_;  // nodes: a place never moves
  // By record number: at most one for each record of the archive, so never bounded apart.
  std::unordered_map<int, calc::Candidate> candidates_;
};

// "FORLÌ (FC)" of a record, UTF-8; a state has no province to show.
std::string PlaceOf(const ComuneRecord& record);

// EE or "estero" as a province (any case, blanks around): born abroad.
bool ForeignProvince(std::string_view province);
// Only the foreign states of a search's candidates, the search's outcome counted again.
void KeepStates(calc::Search& search);

}  // namespace zet::lists
