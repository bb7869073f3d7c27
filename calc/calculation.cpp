#include "calc/calculation.h"

#include "engine/text1252.h"

namespace zet::calc {

void TypeBirthDate(Typed& typed, std::string_view text, DateOrder order) {
  const std::optional<BirthDate> date = ReadDate(text, order);
  typed.birthDate = date ? WindowForm(*date) : std::string(text);
  typed.birthYear = date && date->fullYear ? date->year : 0;
}

Validation Validate(const Typed& typed) {
  InputState state;
  Validation outcome;
  if (ValidateInput(typed.surname, typed.firstName, typed.birthDate, typed.sex, typed.comune,
                    typed.province, state, typed.birthYear) != 0) {
    outcome.fault = InputFault{static_cast<Field>(state.ErrField), state.ErrText};
    return outcome;
  }
  Query& query = outcome.query;
  query.searchText = UpperText(state.person.comune);
  query.person = std::move(state.person);
  query.exactMatch = state.ExactMatch;
  query.initialLetter = state.InitialLetter;
  return outcome;
}

namespace {

Search Classified(SearchResult found) {
  Search outcome;
  if (found.error) {
    outcome.found = Found::ArchiveFailed;
    outcome.error = *found.error;
    return outcome;
  }
  outcome.lines = std::move(found.lines);
  const std::size_t count = outcome.lines.size();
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
  outcome.status = StatusDisplay(outcome.record);
  return outcome;
}

}  // namespace

// The search reads the header again: an archive updated since the start-up is read by its own
// letter index.
Search SearchPlace(const OpenedArchive& archive, const Query& query) {
  return Classified(SearchComune(archive.ArchivePath, query.searchText, query.person.province,
                                 query.exactMatch, query.initialLetter));
}

Search SearchPlace(const ArchiveImage& archive, const Query& query) {
  return Classified(SearchComune(archive, query.searchText, query.person.province, query.exactMatch,
                                 query.initialLetter));
}

Result Finish(const OpenedArchive& archive, const PersonInput& person, std::string_view line) {
  const int16_t number = RecordNumberOf(line);
  FetchResult fetched = FetchComune(archive.ArchivePath, number);
  // A record that no longer gives its line: the file was replaced since the search, and the
  // record is not the place the user chose.
  if (fetched.record && CandidateLine(number, *fetched.record) != line) {
    fetched.error = ArchiveError{ArchiveError::Kind::Damaged, 0, {}};
  }
  if (fetched.error) {
    Result outcome;
    outcome.finished = Finished::ArchiveFailed;
    outcome.error = *fetched.error;
    return outcome;
  }
  if (!fetched.record) return Result{};  // LineGone
  return Done(*fetched.record, person);
}

Result Finish(const ArchiveImage& archive, const PersonInput& person, std::string_view line) {
  const std::optional<ComuneRecord> record = FetchComune(archive, RecordNumberOf(line));
  if (!record) return Result{};  // LineGone
  return Done(*record, person);
}

}  // namespace zet::calc
