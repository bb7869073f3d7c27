// One person's code without a window: validate the six typed texts, search the archive for the
// place, finish the chosen line. Each step returns an outcome the caller must look at; none shows
// anything, asks anything or ends the program. A front end words the outcomes (the window as its
// message boxes, a command line as messages and an exit status) and decides what comes between
// the steps: with several fitting places, which line to finish.
//
// Texts are Windows-1252 throughout.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "engine/date_forms.h"
#include "engine/fiscal_code.h"

namespace zet::calc {

// The input fields by the numbers the validation's messages give them ("campo n° 4").
enum class Field : int16_t {
  Surname = 1,
  FirstName = 2,
  BirthDate = 3,
  Comune = 4,
  Province = 5,
  Sex = 6
};

// The six texts as typed.
struct Typed {
  std::string surname;
  std::string firstName;
  std::string birthDate;
  std::string sex;
  std::string comune;    // may end with "|": that exact name only
  std::string province;  // empty, or two letters
  int birthYear = 0;  // the year with its century, when it was given: February 29th checked on it
};

// A birth date in any of the forms of engine/date_forms.h, for the validation: the window's
// form gg/mm/aa and the full year when four digits were given. A text of no form is kept as it
// is, for the validation to refuse with its own message.
void TypeBirthDate(Typed& typed, std::string_view text, DateOrder order = DateOrder::DayFirst);

// The last failing check of a validation.
struct InputFault {
  Field field = Field::Surname;
  std::string text;  // the check's message; ReportInputError makes the box of it
};

// A valid input, ready for the search.
struct Query {
  // Normalised: what a front end writes back into its fields. The comune keeps the case it was
  // typed in, without the "|".
  PersonInput person;
  std::string searchText;  // the comune upper-cased, as the search compares it
  bool exactMatch = false;
  int16_t initialLetter = 0;  // 1..26
};

struct [[nodiscard]] Validation {
  std::optional<InputFault> fault;  // set: the input is refused and query means nothing
  Query query;
};
Validation Validate(const Typed& typed);

// The most lines a user is offered to choose from; one more means "too many".
inline constexpr int kMaxChoices = kMaxListed - 1;

enum class Found {
  None,          // no place fits
  One,           // lines holds the one line: finish it
  Several,       // 2..kMaxChoices lines: the user picks one
  TooMany,       // more than kMaxChoices fit: ask for more letters
  ArchiveFailed  // the archive could not be opened or read: error says why
};

struct [[nodiscard]] Search {
  Found found = Found::None;
  std::vector<std::string> lines;  // the CandidateLines in record order, at most kMaxListed
  ArchiveError error;
};
Search SearchPlace(const OpenedArchive& archive, const Query& query);
// The same search on the archive held in memory, for a front end that searches many times.
Search SearchPlace(const ArchiveImage& archive, const Query& query);

enum class Finished {
  Done,          // code, record and status are set
  LineGone,      // the line names no record, so it comes from no search
  ArchiveFailed  // error says why; Damaged also when the line's record has changed since
};

struct [[nodiscard]] Result {
  Finished finished = Finished::LineGone;
  ComuneRecord record;  // the place, as the archive holds it
  std::string code;     // the 20-character display form: "RSS MRA 80A01 H501 U"
  StatusView status;    // the postal code or status word to show beside the code
  ArchiveError error;
};
// line: one of the lines of the search, as given (its first five characters give the record).
Result Finish(const OpenedArchive& archive, const PersonInput& person, std::string_view line);
Result Finish(const ArchiveImage& archive, const PersonInput& person, std::string_view line);

}  // namespace zet::calc
