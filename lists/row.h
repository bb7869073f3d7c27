// One row of a list and what became of it: the core that the streaming CSV path and the
// document share, so `zet-cf lotto` and the list window never disagree. Texts are UTF-8.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "calc/calculation.h"
#include "engine/date_forms.h"
#include "lists/suggest.h"

namespace zet::lists {

enum Column : int {
  kSurname,
  kFirstName,
  kBirthDate,
  kSex,
  kComune,
  kProvince,
  kPlaceCode,  // `codice luogo`: names the place directly
  kCode,       // `codice fiscale`
  kState,      // `stato estero`: born abroad, in that state
  kColumnCount
};
inline constexpr int kPersonFields = 6;  // surname .. province
using ColumnMap = std::array<int, kColumnCount>;

// The order of a text date column's day and month.
using zet::DateOrder;

struct Row {
  // surname, first name, birth date, sex, comune, province: as found (a date cell as
  // gg/mm/aaaa), blanks around them taken off.
  std::array<std::string, kPersonFields> fields;
  std::string placeCode;   // the `codice luogo` column, when the list has one
  std::string code;        // the code column as found
  std::string state;       // the foreign-state column, when the list has one
  std::uint64_t line = 0;  // its row number in the file or sheet (the header's is 1)
  bool blank = false;      // every field empty: kept, not computed, not an error
  // A label and numbers or formulas with no sex and no date (a totals row): kept as it is,
  // not computed, counted apart.
  bool notPerson = false;
  std::string fault;       // a fault of the row itself (too long a field, an open quote)
};

enum class Outcome { Pending, Ok, Errore, Ambiguo, NonTrovato, Avviso, Vuota, NonPersona };
// "ok", "errore", "ambiguo", "non_trovato", "avviso", "" (blank rows, rows that are no person,
// pending ones).
std::string_view OutcomeWord(Outcome outcome);

struct Candidate {
  std::string line;       // the search line (Windows-1252), for display
  std::string place;      // "VIGNOLA (MO)"
  std::string placeCode;  // "L885"
  calc::Candidate found;  // what finishes the row
  bool notAtBirth = false;  // known not to have existed on the row's birth date
};

struct RowResult {
  Outcome outcome = Outcome::Pending;
  std::string code;                      // the 16 characters, when ok or avviso
  std::string message;                   // one line
  std::vector<Candidate> candidates;     // ambiguo: the places that fit
  std::size_t preferred = 0;             // ambiguo: the first that existed on the birth date
  std::vector<Suggestion> suggestions;   // non_trovato: at most 3, nearest first
  std::string verdict;                   // with --verifica: "coincide", "diverso: ..."
  bool settled = false;                  // recomputed or chosen by hand
};

struct RowOptions {
  DateOrder order = DateOrder::DayFirst;
  bool verify = false;
};

// Computes rows against one archive, remembering the places a list repeats.
class RowCore {
 public:
  RowCore(const ArchiveImage& archive, RowOptions options);
  ~RowCore();
  RowCore(const RowCore&) = delete;
  RowCore& operator=(const RowCore&) = delete;

  RowResult Compute(const Row& row);
  // The row finished with the given candidate line.
  RowResult Finish(const Row& row, const Candidate& candidate);
  // A core for another thread, sharing this one's index and memory of places: two threads
  // computing one list search each place once.
  std::unique_ptr<RowCore> Twin() const;

 private:
  struct Impl;
  explicit RowCore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zet::lists
