/*
 * Carries out the steps calculation.h describes over one PlaceIndex and its image. Validate turns
 * typed texts into a Query holding every date the birth date can mean. SearchPlace searches, reads
 * the found records' periods, classifies the count, gathers each candidate's code records and
 * keeps one candidate per code. ExistedAtBirth, JudgeBirthPlace and NoteFor weigh candidates
 * against those dates by code, else by a candidate's own period. Finish checks the record is still
 * there before building the code. No state is kept between calls.
 */
#include "calc/calculation.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <tuple>

#include "archive/record.h"
#include "engine/message.h"
#include "engine/text1252.h"

namespace zet::calc {

// A date that reads in no form is kept as typed for Validate to refuse; birthYear stays 0 unless
// four digits were given, and BornDates then lets BirthYears pick the century.
void TypeBirthDate(Typed& typed, std::string_view text, DateOrder order) {
  const std::optional<BirthDate> date = ReadDate(text, order);
  typed.birthDate = date ? WindowForm(*date) : std::string(text);
  typed.birthYear = date && date->fullYear ? date->year : 0;
}

namespace {

// Gives -1 when fewer than two characters remain or either is not a digit: "05/11/80" at 3 gives
// 11.
int TwoDigitsAt(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return -1;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// A year given in full may name a day yet to come; two digits always mean a past one.
constexpr std::string_view kBornAfterToday = "La data di nascita \xE8 dopo oggi.";

// The dates a valid dd/mm/yy can mean: the full year when given and agreeing with the two
// digits, otherwise the years of a living person.
std::vector<CivilDate> BornDates(std::string_view date, int fullYear, const CivilDate& today) {
  // Positions 0, 3 and 6 follow the dd/mm/yy form validation leaves; a day or month of 00 gives no
  // dates, while a year of 00 is kept.
  const int day = TwoDigitsAt(date, 0), month = TwoDigitsAt(date, 3), year = TwoDigitsAt(date, 6);
  if (day < 1 || month < 1 || year < 0) return {};
  // A full year is used only when its last two digits agree: 1980 with "80" gives one date, 2080
  // with "79" falls through to BirthYears.
  if (fullYear > 0 && fullYear % 100 == year) return {CivilDate{fullYear, month, day}};
  std::vector<CivilDate> dates;
  for (const int y : BirthYears(year, month, day, today)) dates.push_back({y, month, day});
  return dates;
}

int DaysIn(int year, int month) { return DaysInMonth(month, LeapYear(year)); }

CivilDate NextDay(CivilDate d) {
  // 31/12/2023 gives 01/01/2024; 28/02/2024 gives 29/02/2024, as the leap year is checked on
  // d.year.
  if (++d.day > DaysIn(d.year, d.month)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

CivilDate PreviousDay(CivilDate d) {
  // The month steps back before DaysIn is asked, so 01/03/2024 gives 29/02/2024.
  if (--d.day < 1) {
    if (--d.month < 1) {
      d.month = 12;
      --d.year;
    }
    d.day = DaysIn(d.year, d.month);
  }
  return d;
}

std::string DateText(const CivilDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
  return text;
}

std::string NameOf(const ComuneRecord& record) { return PlaceLabel(record); }

bool InForce(char status) { return status == '#' || status == 'c' || status == 'e'; }

std::string_view CodeOf(const ComuneRecord& record) { return TrimBlanks(record.Code); }

// Reads the status byte straight from the image for a 1-based record number, without building a
// ComuneRecord; the number must name a record of the image.
char StatusAt(const ArchiveImage& image, int number) {
  return image.bytes[static_cast<std::size_t>(number - 1) * kRecordSize + kStatusAt];
}

// One line per place code: the record in force stands for the code's other names found with it
// (SAINT NICOLAS and SAINT-NICOLAS are one place, H672).
void OnePerCode(Search& search) {
  // None, TooMany and ArchiveFailed pass unchanged.
  if (search.found != Found::One && search.found != Found::Several) return;
  std::vector<Candidate> kept;
  kept.reserve(search.candidates.size());
  for (Candidate& c : search.candidates) {
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const Candidate& k) {
      return CodeOf(k.record) == CodeOf(c.record);
    });
    // A code's first candidate stays unless it is not in force and a later one is; the later one
    // then takes its place and position, with the same code's records. Other duplicates are
    // dropped.
    if (same == kept.end()) {
      kept.push_back(std::move(c));
    } else if (!InForce(same->record.Status) && InForce(c.record.Status)) {
      c.codeRecords = std::move(same->codeRecords);
      *same = std::move(c);
    }
  }
  search.candidates = std::move(kept);
  // Recounted because merging can leave one line: SAINT NICOLAS and SAINT-NICOLAS, both H672, turn
  // Several into One.
  search.found = search.candidates.size() == 1 ? Found::One : Found::Several;
}

// The records of each candidate's code, found by the index.
void AddCodeRecords(const PlaceIndex& index, Search& search) {
  // Without periods the candidates keep no code records and CodeExistedOn falls back to the
  // candidate's own period; records the index has no period for are skipped.
  if (!index.hasPeriods()) return;
  for (Candidate& c : search.candidates) {
    for (const int32_t n : index.NumbersOf(CodeOf(c.record))) {
      if (const Period* period = index.PeriodOf(n)) {
        c.codeRecords.push_back({*period, StatusAt(index.image(), n)});
      }
    }
  }
}

Existed CodeExistedOn(const Candidate& c, const CivilDate& date) {
  // Relies on ExistedAtBirth having checked that c.period is set. Any record existing on the date
  // gives Yes; Unknown wins over No.
  if (c.codeRecords.empty()) return ExistedOn(*c.period, c.record.Status, date);
  bool unknown = false;
  for (const CodeRecord& r : c.codeRecords) {
    switch (ExistedOn(r.period, r.status, date)) {
      case Existed::Yes: return Existed::Yes;
      case Existed::Unknown: unknown = true; break;
      case Existed::No: break;
    }
  }
  return unknown ? Existed::Unknown : Existed::No;
}

bool Earlier(const CivilDate& a, const CivilDate& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// The first day of the place bearing the code: the earliest of its records'; unknown when one
// of them has none.
std::optional<CivilDate> CodeBegan(const Candidate& c) {
  if (!c.period) return std::nullopt;
  if (c.codeRecords.empty()) return c.period->from;
  std::optional<CivilDate> first;
  for (const CodeRecord& r : c.codeRecords) {
    // One record of the code with no start date makes the earliest start unknowable.
    if (!r.period.from) return std::nullopt;
    if (!first || Earlier(*r.period.from, *first)) first = r.period.from;
  }
  return first;
}

Search Classified(SearchResult found, PeriodsRead periods) {
  Search outcome;
  // A failed period read fails the whole search, with no candidates.
  if (periods.error) {
    outcome.found = Found::ArchiveFailed;
    outcome.error = *periods.error;
    return outcome;
  }
  const std::size_t count = found.size();
  outcome.candidates.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    Candidate c;
    c.recordNumber = found.numbers[k];
    c.record = found.Record(k);
    // periods.periods runs parallel to found.numbers.
    if (periods.present) c.period = periods.periods[k];
    c.line = found.Line(k);
    outcome.candidates.push_back(std::move(c));
  }
  if (count == 0) {
    outcome.found = Found::None;
  } else if (count == 1) {
    outcome.found = Found::One;
  } else if (count <= static_cast<std::size_t>(kMaxChoices)) {
    outcome.found = Found::Several;
  } else {
    outcome.found = Found::TooMany;
  }
  return outcome;
}

Result Done(const ComuneRecord& record, const PersonInput& person) {
  Result outcome;
  outcome.finished = Finished::Done;
  outcome.record = record;
  outcome.code = BuildCode(person, outcome.record.Code);
  return outcome;
}

// What the whole archive says of a place that did not exist on the birth date under the name
// found: whether another name of the same place did (then there is nothing to note), and the
// comuni it was formed from.
struct Around {
  bool otherNameExisted = false;
  std::vector<Candidate> formedFrom;
};

Around Survey(const PlaceIndex& index, const Candidate& place,
              const std::vector<CivilDate>& born) {
  Around out;
  if (!index.hasPeriods()) return out;
  const ArchiveImage& archive = index.image();
  const auto candidate = [&](int n) -> std::optional<Candidate> {
    const std::optional<ComuneRecord> record = FetchComune(archive, n);
    const Period* period = index.PeriodOf(n);
    if (!record || !period) return std::nullopt;
    return Candidate{n, *record, *period, CandidateLine(n, *record), {}};
  };
  // The first other record of the code not surely missing the birth date means the place existed
  // under another name. With born empty, as FormedFrom calls it, the flag is set but ignored.
  for (const int n : index.NumbersOf(CodeOf(place.record))) {
    if (n == place.recordNumber) continue;
    if (const auto c = candidate(n); c && ExistedAtBirth(*c, born) != Existed::No) {
      out.otherNameExisted = true;
      break;
    }
  }
  // The merger is looked up by code and first day, so a place with no known start gets no
  // formedFrom.
  if (!place.period || !place.period->from) return out;
  const Origin* origin = index.OriginOf(CodeOf(place.record), *place.period->from);
  if (origin == nullptr) return out;
  // Of each code, the record that ended the day before: the name it bore until the merger.
  const std::span<const int32_t> ended = index.EndedOn(PreviousDay(*place.period->from));
  for (const std::string& code : origin->formedFrom) {
    const std::span<const int32_t> numbers = index.NumbersOf(code);
    if (numbers.empty()) continue;
    // When no record of a source code ended that day, its first record is taken.
    int pick = numbers.front();
    for (const int32_t n : numbers) {
      if (std::find(ended.begin(), ended.end(), n) != ended.end()) {
        pick = n;
        break;
      }
    }
    if (std::optional<Candidate> c = candidate(pick)) out.formedFrom.push_back(std::move(*c));
  }
  // Sorted by record number, whatever the order of origin->formedFrom.
  std::sort(out.formedFrom.begin(), out.formedFrom.end(),
            [](const Candidate& a, const Candidate& b) { return a.recordNumber < b.recordNumber; });
  return out;
}

bool BornBeforeItBegan(const std::optional<CivilDate>& began,
                       const std::vector<CivilDate>& born) {
  // Before only when every date the birth date can mean is earlier; with two centuries, both must
  // be.
  if (!began) return false;
  return std::all_of(born.begin(), born.end(),
                     [&](const CivilDate& d) { return Earlier(d, *began); });
}

}  // namespace

std::optional<BirthPlaceNote> NoteFor(const PlaceIndex& index, const Candidate& chosen,
                                      const Query& query) {
  // Only a definite No leads to a note; Unknown passes unremarked.
  if (ExistedAtBirth(chosen, query.born) != Existed::No) return std::nullopt;
  Around around = Survey(index, chosen, query.born);
  // Another name of the same code existed then, so the code is right.
  if (around.otherNameExisted) return std::nullopt;
  BirthPlaceNote note;
  note.place = chosen;
  const std::optional<CivilDate> began = CodeBegan(chosen);
  // Born before the start: the founding day and the merged comuni; otherwise, an unknown start
  // included, the note carries its PeriodText.
  if (BornBeforeItBegan(began, query.born)) {
    note.period = "istituito il " + DateText(*began);
    note.formedFrom = std::move(around.formedFrom);
  } else {
    note.period = PeriodText(chosen);
  }
  return note;
}

namespace {

// The one candidate of several that existed on the birth date, when every other did not.
std::optional<std::size_t> OnlyExisting(const Search& search, const Query& query) {
  // One Yes with every other No gives its index: No, Yes, No gives 1. A second Yes or any Unknown
  // gives none, so the user is asked.
  std::optional<std::size_t> only;
  for (std::size_t k = 0; k < search.candidates.size(); ++k) {
    switch (ExistedAtBirth(search.candidates[k], query.born)) {
      case Existed::Yes:
        if (only) return std::nullopt;
        only = k;
        break;
      case Existed::Unknown: return std::nullopt;
      case Existed::No: break;
    }
  }
  return only;
}

}  // namespace

Judgement JudgeBirthPlace(const PlaceIndex& archive, const Search& search, const Query& query) {
  Judgement out;
  // None, TooMany and ArchiveFailed leave chosen, and so the note, empty.
  if (search.found == Found::One) {
    out.chosen = 0;
  } else if (search.found == Found::Several) {
    out.chosen = OnlyExisting(search, query);
    if (out.chosen) {
      const ComuneRecord& record = search.candidates[*out.chosen].record;
      out.reason = "scelto " + NameOf(record) + " " + std::string(CodeOf(record)) +
                   ", il solo dei " +
                   std::to_string(search.candidates.size()) +
                   " luoghi trovati che esisteva alla data di nascita";
    }
  }
  if (out.chosen) out.note = NoteFor(archive, search.candidates[*out.chosen], query);
  return out;
}

Validation Validate(const Typed& typed, const CivilDate& today) {
  InputState state;
  Validation outcome;
  // A nonzero return means refused; the field number ValidateInput reports is cast to Field.
  if (ValidateInput(typed.surname, typed.firstName, typed.birthDate, typed.sex, typed.comune,
                    typed.province, state, typed.birthYear) != 0) {
    outcome.fault =
        InputFault{static_cast<Field>(state.ErrField), state.ErrText, state.ErrCharacter};
    return outcome;
  }
  Query& query = outcome.query;
  // Taken before person is moved out of the state below.
  query.searchText = UpperText(state.person.comune);
  query.born = BornDates(state.person.birthDate, typed.birthYear, today);
  // Only a single date is checked against today; two dates come from a two-digit year, which
  // always means a past day.
  if (query.born.size() == 1 && query.born.front() > today) {
    outcome.fault = InputFault{Field::BirthDate, std::string(kBornAfterToday), {}};
    return outcome;
  }
  query.person = std::move(state.person);
  query.exactMatch = state.ExactMatch;
  query.initialLetter = state.InitialLetter;
  return outcome;
}

Search SearchPlace(const PlaceIndex& archive, const Query& query) {
  SearchResult found = SearchComune(archive.image(), query.searchText, query.person.province,
                                    query.exactMatch, query.initialLetter);
  PeriodsRead periods;
  // Periods are read only for found records.
  if (!found.numbers.empty()) periods = ReadPeriods(archive.image(), found.numbers);
  Search search = Classified(std::move(found), std::move(periods));
  // TooMany candidates get no code records, as none is judged or finished without more letters.
  if (search.found != Found::TooMany) AddCodeRecords(archive, search);
  OnePerCode(search);
  return search;
}

Existed ExistedAtBirth(const Candidate& candidate, const std::vector<CivilDate>& born) {
  // Born 01/01/2010 and 01/01/1910, with the place existing only on the first, gives Unknown; an
  // Unknown date ends the loop at once.
  if (!candidate.period || born.empty()) return Existed::Unknown;
  bool yes = false, no = false;
  for (const CivilDate& date : born) {
    switch (CodeExistedOn(candidate, date)) {
      case Existed::Yes: yes = true; break;
      case Existed::No: no = true; break;
      case Existed::Unknown: return Existed::Unknown;
    }
  }
  if (yes && no) return Existed::Unknown;
  return yes ? Existed::Yes : Existed::No;
}

std::size_t FirstExistingAtBirth(const Search& search, const Query& query) {
  for (std::size_t k = 0; k < search.candidates.size(); ++k) {
    if (ExistedAtBirth(search.candidates[k], query.born) == Existed::Yes) return k;
  }
  return 0;
}

std::string PeriodText(const Candidate& candidate) {
  if (!candidate.period) return {};
  const std::optional<CivilDate>& from = candidate.period->from;
  const std::optional<CivilDate>& to = candidate.period->to;
  if (!from && !to) return {};
  const std::string since = from ? " dal " + DateText(*from) : "";
  const std::string until = to ? " fino al " + DateText(*to) : "";
  switch (StatusOf(candidate.record.Status)) {
    case PlaceStatus::Suppressed: {
      std::string out = from ? "comune" + since : "";
      // The period's end is the last day in force, so suppression is dated the day after: to
      // 20/01/1948 reads "soppresso dal 21/01/1948".
      if (to) out += (out.empty() ? "" : ", ") + std::string("soppresso dal ") + DateText(NextDay(*to));
      return out;
    }
    case PlaceStatus::EarlierName: return "nome usato" + since + until;
    case PlaceStatus::Foreign: return "stato estero" + since + until;
    default: return "comune" + since + until;
  }
}

std::string ChoiceLine(const Candidate& candidate) {
  std::string out = PlaceLabel(candidate.record) + " " + std::string(CodeOf(candidate.record));
  if (const std::string period = PeriodText(candidate); !period.empty()) out += ", " + period;
  return out;
}

std::vector<Candidate> FormedFrom(const PlaceIndex& archive, const Candidate& place) {
  // No birth dates are passed: only the mergers are kept.
  return Survey(archive, place, {}).formedFrom;
}

std::string PlaceList(const std::vector<Candidate>& places) {
  std::vector<std::string> names;
  for (const Candidate& place : places) names.push_back(NameOf(place.record));
  return Enumerated(names);
}

std::string NoteText(const BirthPlaceNote& note) {
  std::string out = NameOf(note.place.record) + " non esisteva alla data di nascita";
  if (!note.period.empty()) out += ": " + note.period;
  if (!note.formedFrom.empty()) out += ", formato da " + PlaceList(note.formedFrom);
  return out;
}

Result Finish(const PlaceIndex& archive, const PersonInput& person, const Candidate& chosen) {
  // A candidate numbered below kFirstRecord gives the default Result, LineGone.
  if (chosen.recordNumber < kFirstRecord) return Result{};  // LineGone
  // A record that is no longer the one found: the file was replaced or cut since the search, and
  // the record is not the place the user chose.
  if (!HoldsRecord(archive.image(), chosen.recordNumber, chosen.record)) {
    Result outcome;
    outcome.finished = Finished::ArchiveFailed;
    outcome.error = ArchiveError::Damaged();
    return outcome;
  }
  return Done(chosen.record, person);
}

}  // namespace zet::calc
