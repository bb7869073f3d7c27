// A code checked for a front end: its place looked up in the archive, its comparison with the
// person typed in the six fields, and both worded as a plain-text report. Texts are
// Windows-1252; report lines end with "\n".
#pragma once
#include <optional>
#include <string>

#include "archive/place_lookup.h"
#include "calc/calculation.h"
#include "engine/code_check.h"

namespace zet::calc {

enum class Compared {
  Done,            // comparison holds the groups
  CodeUnreadable,  // the code could not be decoded: nothing to compare
  InputRefused,    // the typed person does not pass validation: fault says why
  PlaceNotFound,   // no place fits the typed comune
  TooManyPlaces,   // more places fit than a search lists: more letters are needed
  ArchiveFailed    // error says why
};

struct PersonComparison {
  Compared outcome = Compared::CodeUnreadable;
  std::optional<InputFault> fault;
  PersonInput person;      // normalised, once validated
  std::string searchText;  // the comune as searched
  int placesFitting = 0;   // places that fit the typed comune (and province)
  ComuneRecord place;      // the place the code was computed with
  std::string computed;    // its display form
  CodeComparison comparison;
  ArchiveError error;
};

// Computes the person's code and compares the checked one with it. The typed comune may fit
// several places: when one of them bears the code's place code, the code is compared with that
// place (and its place group agrees); otherwise with the place named exactly as typed, else the
// first that fits.
PersonComparison CompareWithPerson(const PlaceIndex& archive, const CodeCheck& check,
                                   const Typed& typed);
// The comparison when the archive cannot be read now: a code or a person that cannot be
// compared is told first, as CompareWithPerson tells them.
PersonComparison ArchiveUnreadable(const CodeCheck& check, const Typed& typed,
                                   const ArchiveError& error);

// "ROMA (RM)", "ABANO (PD, nome precedente)", "STATI UNITI D'AMERICA (stato estero)".
std::string PlaceName(const ComuneRecord& record);

// "01/01/80 (1980)": the decoded date with the years it can mean, joined by " o ".
std::string BirthDateText(const CodeCheck& check);

// Whether the code's place existed on its birth date, for each year the code can mean (latest
// first, as check.years). Empty when the archive carries no periods.
struct PlaceAtBirth {
  CivilDate date;
  Existed existed = Existed::Unknown;
};
std::vector<PlaceAtBirth> PlaceAtBirthDates(const CodeCheck& check, const PlaceIndex& index);
// Yes or No when every year agrees, Unknown otherwise or with none.
Existed Overall(const std::vector<PlaceAtBirth>& atBirth);
// "esisteva il 01/01/1950", "non esisteva il 01/01/2010", "periodo non noto"; joined by ", ".
std::string PlaceAtBirthText(const std::vector<PlaceAtBirth>& atBirth);

// What a check says: the code, valid or not and why, sex, birth date with the years it can mean,
// the place with its names from `lookup` and whether it existed on the birth date, omocodia and
// the base code.
std::string CheckReport(const CodeCheck& check, const PlaceLookup& lookup,
                        const std::vector<PlaceAtBirth>& atBirth = {});

// What a comparison says: the person, the computed code, each group agreeing or not, and a
// closing sentence (the code is ZET's, an omocodic variant of it, or which groups differ).
std::string ComparisonReport(const PersonComparison& compared);

}  // namespace zet::calc
