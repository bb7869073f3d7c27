/*
 * Wraps the engine's input check, place search and record fetch for the command line. Validate
 * turns typed fields into a Query or an InputFault, SearchPlace classes the matching place lines
 * by their count, and Finish builds the code from one chosen line. Each step takes what the one
 * before returned.
 */
#include "cli/core.h"

#include "engine/text1252.h"

namespace zet::cli::core {

Validation Validate(const Typed& typed) {
  Validation v;
  InputState state;
  if (ValidateInput(typed.surname, typed.firstName, typed.birthDate, typed.sex, typed.comune,
                    typed.province, state) != 0) {
    v.fault = InputFault{static_cast<Field>(state.ErrField), state.ErrText};
    return v;
  }
  v.query.person = state.person;
  v.query.searchText = UpperText(state.person.comune);
  v.query.exactMatch = state.ExactMatch;
  v.query.initialLetter = state.InitialLetter;
  return v;
}

Search SearchPlace(const ArchiveImage& archive, const Query& query) {
  Search s;
  SearchResult found = SearchComune(archive, query.searchText, query.person.province,
                                    query.exactMatch, query.initialLetter);
  s.lines = std::move(found.lines);
  const auto n = static_cast<int>(s.lines.size());
  // Zero lines give None, one gives One, two up to kMaxChoices give Several, and more give
  // TooMany.
  s.found = n == 0 ? Found::None : n == 1 ? Found::One : n > kMaxChoices ? Found::TooMany
                                                                         : Found::Several;
  return s;
}

Result Finish(const ArchiveImage& archive, const PersonInput& person, std::string_view line) {
  Result r;
  const std::optional<ComuneRecord> record = FetchComune(archive, RecordNumberOf(line));
  if (!record) return r;
  r.finished = Finished::Done;
  r.record = *record;
  r.code = BuildCode(person, r.record.Code);
  r.status = StatusDisplay(r.record);
  return r;
}

}  // namespace zet::cli::core
