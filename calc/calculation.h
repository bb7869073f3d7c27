// One person's code without a window: validate the six typed texts, search the archive for the
// place, finish the chosen candidate. Each step returns an outcome the caller must look at; none
// shows anything, asks anything or ends the program. A front end words the outcomes (the window
// as its message boxes, a command line as messages and an exit status) and decides what comes
// between the steps: with several fitting places, which candidate to finish.
//
// The shape, for a front end or a list:
//   Validate(Typed) -> Validation { fault | Query { person, searchText, born (dates), ... } }
//   SearchPlace(archive, Query) -> Search { found, candidates, error }
//     Candidate { recordNumber, record, period (empty: the archive has no periods), line }
//   The birth date and the candidates:
//     ExistedAtBirth(candidate, query.born)   Yes / No / Unknown, by the place code
//     FirstExistingAtBirth(search, query)     the line a chooser selects first
//     JudgeBirthPlace(archive, search, query) -> Judgement { chosen, reason, note }: the one
//       candidate to take without asking (the only one, or the only one of several that existed
//       on the birth date) and, when that place did not exist then, a BirthPlaceNote naming
//       the comuni it was formed from; NoteText(note) words it on one line.
//     PeriodText(candidate)                   "comune dal 22/01/2024", "soppresso dal ..."
//     FormedFrom(archive, candidate)          the mergers the archive records
//     ChoiceLine(candidate)                   "CASTELLO (TN) C183, nome usato dal ..."
//   Finish(archive, person, Candidate) -> Result { finished, record, code, status, error }
//
// The archive is always the one in memory with its index (a PlaceIndex), as a front end gets it
// from its WatchedArchive (archive/watched_archive.h): one read of the file serves every step.
// Texts are Windows-1252 throughout.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "calc/place_name.h"
#include "engine/date_forms.h"
#include "archive/periods.h"
#include "archive/place_lookup.h"
#include "engine/code_check.h"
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
  // The character the field may not hold, when that is the fault (a name's digit, a comune's
  // "_"); empty otherwise. A front end may name it; the window's box does not.
  std::string character;
};

// A valid input, ready for the search.
struct Query {
  // Normalised: what a front end writes back into its fields. The comune keeps the case it was
  // typed in, without the "|".
  PersonInput person;
  std::string searchText;  // the comune upper-cased, as the search compares it
  bool exactMatch = false;
  int16_t initialLetter = 0;  // 1..26
  // The dates the birth date can mean, latest first: one when the year was given in full or
  // only one century gives a living person, two otherwise (01/01/10: 2010 or 1910).
  std::vector<CivilDate> born;
};

struct [[nodiscard]] Validation {
  std::optional<InputFault> fault;  // set: the input is refused and query means nothing
  Query query;
};
// today: what a birth date may not come after (a year given in full can name a later day).
Validation Validate(const Typed& typed, const CivilDate& today = Today());

// The most lines a user is offered to choose from; one more means "too many".
inline constexpr int kMaxChoices = kMaxListed - 1;

enum class Found {
  None,          // no place fits
  One,           // lines holds the one line: finish it
  Several,       // 2..kMaxChoices lines: the user picks one
  TooMany,       // more than kMaxChoices fit: ask for more letters
  ArchiveFailed  // the archive could not be opened or read: error says why
};

// A record bearing a candidate's place code, as far as its period goes.
struct CodeRecord {
  Period period;
  char status = ' ';
};

// One place that fits the typed comune. A search gives one candidate per place code: of the
// records bearing one code, the one in force (else the first found).
struct Candidate {
  int recordNumber = 0;
  ComuneRecord record;
  std::optional<Period> period;  // empty when the archive carries no periods
  std::string line;              // the CandidateLine, for display only
  // Every record of the archive bearing the code (its other names, earlier and later): whether
  // the place existed is judged by the code, not by the name found. Empty when the archive
  // carries no periods.
  std::vector<CodeRecord> codeRecords;
};

struct [[nodiscard]] Search {
  Found found = Found::None;
  std::vector<Candidate> candidates;  // in record order, at most kMaxListed
  ArchiveError error;
};
Search SearchPlace(const PlaceIndex& archive, const Query& query);

// Whether the candidate's place existed on the birth date, judged by its code: Yes when one of
// the code's records existed on every date the birth date can mean, No when none did on any,
// Unknown when the archive has no period for it or the dates disagree. Without the code's
// records, by the candidate's own record.
Existed ExistedAtBirth(const Candidate& candidate, const std::vector<CivilDate>& born);

// The candidate a chooser selects first: the first that existed on the birth date, else 0.
std::size_t FirstExistingAtBirth(const Search& search, const Query& query);

// The period of a candidate in words: "comune dal 22/01/2024", "comune dal 10/11/1928,
// soppresso dal 21/01/1948", "nome usato fino al 14/03/2017"; empty when the archive knows no
// date of it.
std::string PeriodText(const Candidate& candidate);

// The line a front end lists for a candidate: "CASTELLO (TN) C183, nome usato dal 16/10/1920
// fino al 03/08/1955"; the period left out when unknown. Windows-1252.
std::string ChoiceLine(const Candidate& candidate);

// The comuni a place was formed from, only where the archive records the merger that made it
// (the mergers of data/formed_from.csv): the record of each code that ended the day before the
// place began. Empty anywhere else: neither the day nor the province tells which comuni went into
// which new one.
std::vector<Candidate> FormedFrom(const PlaceIndex& archive, const Candidate& place);

// A place that did not exist on the birth date under any of its names (a place only renamed
// since, such as ABANO TERME for someone born in 1920, gets no note: its code is right).
struct BirthPlaceNote {
  Candidate place;
  // "istituito il 01/01/2017" for a birth before the place began; otherwise its PeriodText.
  std::string period;
  std::vector<Candidate> formedFrom;
};
// "SETTEVILLE (BL) non esisteva alla data di nascita: istituito il 22/01/2024, formato da ALANO
// DI PIAVE (BL) e QUERO VAS (BL)".
std::string NoteText(const BirthPlaceNote& note);
// "ALANO DI PIAVE (BL) e QUERO VAS (BL)".
std::string PlaceList(const std::vector<Candidate>& places);

struct Judgement {
  // The candidate to finish without asking: the only one found, or the only one of several that
  // existed on the birth date. Empty when the user (or a --scelta) must choose.
  std::optional<std::size_t> chosen;
  std::string reason;  // set when chosen among several: why ("il solo dei 2 luoghi ...")
  std::optional<BirthPlaceNote> note;  // the chosen place did not exist on the birth date
};
// For a search found One or Several. The note's look around the archive is a few table reads.
Judgement JudgeBirthPlace(const PlaceIndex& archive, const Search& search, const Query& query);
// The note for one candidate chosen by the user, when its place did not exist on the birth date.
std::optional<BirthPlaceNote> NoteFor(const PlaceIndex& archive, const Candidate& chosen,
                                      const Query& query);

enum class Finished {
  Done,          // code and record are set
  LineGone,      // the candidate names no record, so it comes from no search
  ArchiveFailed  // Damaged: the candidate's record is not in this archive as it was found (the
                 // file was replaced or cut between the search and now)
};

struct [[nodiscard]] Result {
  Finished finished = Finished::LineGone;
  ComuneRecord record;  // the place, as the archive holds it
  std::string code;     // the 20-character display form: "RSS MRA 80A01 H501 U"
  ArchiveError error;
};
// chosen: one of the candidates of a search, as given; archive: the archive as it is now, which
// may be a newer reading than the search's.
Result Finish(const PlaceIndex& archive, const PersonInput& person, const Candidate& chosen);

}  // namespace zet::calc
