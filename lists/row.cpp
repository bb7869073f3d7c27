#include "lists/row.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "archive/place_lookup.h"
#include "calc/calculation.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"
#include "lists/messages.h"
#include "lists/places.h"
#include "lists/suggest.h"
#include "lists/text.h"

namespace zet::lists {
namespace {

// The validation's message; a date's says which day does not exist, or the forms a list may
// use.
std::string Fault(const calc::InputFault& fault,
                  const std::array<std::string, kPersonFields>& fields, DateOrder order) {
  if (fault.field == calc::Field::BirthDate) return DateFaultLine(ToCp1252(fields[kBirthDate]), order);
  // The fields by the numbers the validation gives them, so a refused character is named as the
  // list wrote it.
  constexpr Column kOfField[] = {kSurname, kFirstName, kBirthDate, kComune, kProvince, kSex};
  return FaultLine(fault, fields[kOfField[static_cast<int>(fault.field) - 1]]);
}

RowResult Error(std::string message) {
  RowResult r;
  r.outcome = Outcome::Errore;
  r.message = std::move(message);
  return r;
}

bool Foreign(std::string_view province) { return ForeignProvince(province); }

std::vector<calc::Candidate> Copies(const ListPlace& place) {
  std::vector<calc::Candidate> out;
  out.reserve(place.candidates.size());
  for (const calc::Candidate* c : place.candidates) out.push_back(*c);
  return out;
}

// The places of a search whose equal names only resemble the comune (ListPlace::equal): the equal
// ones alone when one of them existed on the birth date or no other did, else every one.
std::vector<calc::Candidate> Fitting(const ListPlace& place, const calc::Query& query) {
  const auto existed = [&query](const calc::Candidate& c) {
    return calc::ExistedAtBirth(c, query.born) == Existed::Yes;
  };
  std::vector<calc::Candidate> equal;
  for (const std::size_t k : place.equal) equal.push_back(*place.candidates[k]);
  const auto pointed = [&existed](const calc::Candidate* c) { return existed(*c); };
  if (std::any_of(equal.begin(), equal.end(), existed) ||
      std::none_of(place.candidates.begin(), place.candidates.end(), pointed)) {
    return equal;
  }
  return Copies(place);
}

// A state column that leaves the row to its comune.
bool Italy(std::string_view state) {
  const std::string s(TrimBlanks(UpperText(state)));
  return s == "ITALIA" || s == "ITALY" || s == "IT" || s == "ITA";
}

// A place code as people write it: a letter and three digits, H501 or z221.
std::optional<std::string> PlaceCodeOf(std::string_view text) {
  const std::string t(TrimBlanks(UpperText(text)));
  if (t.size() != 4 || t[0] < 'A' || t[0] > 'Z') return std::nullopt;
  for (std::size_t i = 1; i < 4; ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  }
  return t;
}

// A foreign state: no province.
bool IsState(const calc::Candidate& c) { return TrimBlanks(c.record.Prov).empty(); }

}  // namespace

std::string_view OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "ok";
    case Outcome::Errore: return "errore";
    case Outcome::Ambiguo: return "ambiguo";
    case Outcome::NonTrovato: return "non_trovato";
    case Outcome::Avviso: return "avviso";
    case Outcome::Pending:
    case Outcome::Vuota:
    case Outcome::NonPersona: return "";
  }
  return "";
}

struct RowCore::Impl {
  Impl(const ArchiveImage& a, RowOptions o)
      : archive(a),
        options(o),
        indexHeld(std::make_shared<const PlaceIndex>(a)),
        index(*indexHeld),
        shared(std::make_shared<PlaceCache>(*indexHeld)),
        places(shared) {}
  // A twin: the same archive, index and places.
  explicit Impl(const Impl& other)
      : archive(other.archive),
        options(other.options),
        indexHeld(other.indexHeld),
        index(*indexHeld),
        shared(other.shared),
        places(shared) {}

  const ArchiveImage& archive;
  RowOptions options;
  std::shared_ptr<const PlaceIndex> indexHeld;
  const PlaceIndex& index;  // place codes and periods, so that no row reads the whole archive
  std::shared_ptr<PlaceCache> shared;
  PlaceCache::View places;
  std::unordered_map<std::string, std::vector<Suggestion>> suggested;  // by comune and province
  std::unordered_map<std::string, std::string> provinces;             // as written, as read

  // The typed fields of the row.
  calc::Typed TypedOf(const Row& row) {
    calc::Typed typed;
    typed.surname = ToCp1252(row.fields[kSurname]);
    typed.firstName = ToCp1252(row.fields[kFirstName]);
    calc::TypeBirthDate(typed, ToCp1252(row.fields[kBirthDate]), options.order);
    typed.sex = ToCp1252(row.fields[kSex]);
    typed.comune = ToCp1252(row.fields[kComune]);
    typed.province = ProvinceOf(ToCp1252(row.fields[kProvince]));
    return typed;
  }

  // The province as offices write it (lists/suggest.h), remembered by its text.
  const std::string& ProvinceOf(const std::string& written) {
    if (const auto it = provinces.find(written); it != provinces.end()) return it->second;
    if (provinces.size() >= 4096) provinces.clear();
    return provinces.emplace(written, ReadProvince(archive, written)).first->second;
  }

  // A known short form of a comune (REGGIO EMILIA, S. DONÀ DI PIAVE) that names exactly one
  // place of the row's province: that place, saying how it was read.
  std::optional<RowResult> ShortForm(const calc::Typed& typed) {
    if (TrimBlanks(typed.province).empty()) return std::nullopt;
    std::optional<calc::Candidate> only;
    calc::Query read;
    for (const std::string& reading : ShortFormReadings(typed.comune)) {
      calc::Typed other = typed;
      other.comune = reading + "|";
      const calc::Validation valid = calc::Validate(other);
      if (valid.fault) continue;
      const calc::Search search = calc::SearchPlace(index, valid.query);
      for (const calc::Candidate& c : search.candidates) {
        if (only && only->record.Code == c.record.Code) continue;
        if (only) return std::nullopt;
        only = c;
        read = valid.query;
      }
    }
    if (!only) return std::nullopt;
    RowResult r = Done(read, *only, nullptr);
    if (r.outcome == Outcome::Errore) return r;
    const std::string note = r.outcome == Outcome::Avviso ? "; " + r.message : "";
    r.outcome = Outcome::Avviso;
    r.message = "letto come " + PlaceOf(only->record) + note;
    return r;
  }

  // told: the place's message kept from an earlier row, when the birth date has nothing to add.
  RowResult Done(const calc::Query& query, const calc::Candidate& chosen, const std::string* told,
                 std::string_view why = {}) {
    const calc::Result result = calc::Finish(index, query.person, chosen);
    if (result.finished != calc::Finished::Done) return Error("archivio non leggibile");
    RowResult r;
    r.outcome = Outcome::Ok;
    r.code = CompactCode(result.code);
    // A place that did not exist on the birth date: the code, with the comuni it was formed from.
    if (const std::optional<calc::BirthPlaceNote> note = calc::NoteFor(index, chosen, query)) {
      r.outcome = Outcome::Avviso;
      r.message = Cp1252ToUtf8(calc::NoteText(*note));
      return r;
    }
    r.message = told && !told->empty() && why.empty() ? *told : PlaceLine(result.record);
    if (!why.empty()) r.message += "; " + Cp1252ToUtf8(why);
    return r;
  }

  static Candidate CandidateOf(const calc::Candidate& found) {
    Candidate c;
    // Made from the record: the places a list keeps hold no line.
    c.line = CandidateLine(found.recordNumber, found.record);
    c.place = PlaceOf(found.record);
    c.placeCode = found.record.Code;
    c.found = found;
    return c;
  }

  RowResult ByCode(const Row& row, calc::Typed typed, const std::string& code) {
    const PlaceLookup found = index.Lookup(code);
    if (found.records.empty()) return NotFound("codice luogo " + code + " non trovato", {});
    // A code borne by several records (earlier names, other languages): the one in force.
    std::size_t pick = 0;
    for (std::size_t i = 0; i < found.records.size(); ++i) {
      const PlaceStatus s = StatusOf(found.records[i].Status);
      if (s == PlaceStatus::InForce || s == PlaceStatus::Foreign) {
        pick = i;
        break;
      }
    }
    const ComuneRecord& record = found.records[pick];
    typed.comune = std::string(TrimBlanks(record.Name)) + "|";
    typed.province = std::string(TrimBlanks(record.Prov));
    const calc::Validation valid = calc::Validate(typed);
    if (valid.fault) return Error(Fault(*valid.fault, row.fields, options.order));
    calc::Candidate chosen;
    chosen.recordNumber = found.numbers[pick];
    chosen.record = record;
    chosen.line = CandidateLine(found.numbers[pick], record);
    // With its periods, as a place found by name: a code that did not exist on the birth date
    // gets the same note.
    if (const Period* period = index.PeriodOf(found.numbers[pick])) chosen.period = *period;
    for (std::size_t i = 0; i < found.numbers.size(); ++i) {
      if (const Period* period = index.PeriodOf(found.numbers[i])) {
        chosen.codeRecords.push_back({*period, found.records[i].Status});
      }
    }
    return Done(valid.query, chosen, nullptr);
  }

  RowResult NotFound(std::string message, std::vector<Suggestion> suggestions) {
    RowResult r;
    r.outcome = Outcome::NonTrovato;
    if (!suggestions.empty()) {
      message += "; forse: ";
      for (std::size_t i = 0; i < suggestions.size(); ++i) {
        message += (i > 0 ? ", " : "") + suggestions[i].label;
      }
    }
    r.message = std::move(message);
    r.suggestions = std::move(suggestions);
    return r;
  }

  const std::vector<Suggestion>& SuggestFor(const std::string& comune, const std::string& prov,
                                             bool foreign) {
    std::string key = comune + '\0' + prov + (foreign ? "E" : "");
    if (const auto it = suggested.find(key); it != suggested.end()) return it->second;
    if (suggested.size() >= 4096) suggested.clear();
    return suggested.emplace(key, Suggest(archive, comune, prov, foreign)).first->second;
  }

  RowResult Compute(const Row& row) {
    if (row.blank) {
      RowResult r;
      r.outcome = Outcome::Vuota;
      return r;
    }
    if (row.notPerson) {
      RowResult r;
      r.outcome = Outcome::NonPersona;
      return r;
    }
    if (!row.fault.empty()) return Error(row.fault);
    calc::Typed typed = TypedOf(row);
    // A state column naming a state other than Italy: born there, whatever the city beside it.
    const bool abroad = !TrimBlanks(row.state).empty() && !Italy(row.state);
    const bool foreign = abroad || Foreign(typed.province);
    if (foreign) typed.province.clear();
    if (abroad) typed.comune = ToCp1252(TrimBlanks(row.state));

    if (std::optional<std::string> code = PlaceCodeOf(row.placeCode)) {
      return ByCode(row, typed, *code);
    }
    if (!TrimBlanks(row.placeCode).empty()) {
      return Error("codice luogo non valido: una lettera e tre cifre, come H501");
    }
    if (std::optional<std::string> code = abroad ? std::nullopt : PlaceCodeOf(row.fields[kComune])) {
      return ByCode(row, typed, *code);
    }

    calc::Validation valid = calc::Validate(typed);
    if (valid.fault) return Error(Fault(*valid.fault, row.fields, options.order));
    const ListPlace* found0 = &places.Find(valid.query);
    // A former province's abbreviation (FO): its comuni bear the current one (FC) now.
    if (found0->found == calc::Found::None && !foreign) {
      if (const std::string_view current = CurrentProvince(valid.query.person.province);
          !current.empty()) {
        calc::Typed now = typed;
        now.province = std::string(current);
        if (calc::Validation again = calc::Validate(now); !again.fault) {
          const ListPlace& there = places.Find(again.query);
          found0 = &there;
          valid = std::move(again);
          typed = std::move(now);
        }
      }
    }
    const ListPlace& place = *found0;
    // Most rows: one place, nothing to weigh against others; its line is not copied.
    if (place.found == calc::Found::One && !foreign) {
      return Done(valid.query, *place.candidates.front(), &place.told);
    }
    std::vector<calc::Candidate> lines =
        place.equal.empty() ? Copies(place) : Fitting(place, valid.query);
    calc::Found found = place.found;
    int count = place.count;
    if (!place.equal.empty()) {
      count = lines.size() == place.candidates.size() ? place.count
                                                      : static_cast<int>(lines.size());
      found = lines.size() == 1 ? calc::Found::One : calc::Found::Several;
    }
    if (foreign && (found == calc::Found::One || found == calc::Found::Several)) {
      std::erase_if(lines, [](const calc::Candidate& c) { return !IsState(c); });
      count = static_cast<int>(lines.size());
      found = lines.empty() ? calc::Found::None
                            : lines.size() == 1 ? calc::Found::One : calc::Found::Several;
    }
    switch (found) {
      case calc::Found::None:
        if (!foreign) {
          if (std::optional<RowResult> read = ShortForm(typed)) return std::move(*read);
        }
        return NotFound(foreign ? "stato estero non trovato" : NotFoundLine(),
                        SuggestFor(typed.comune, typed.province, foreign));
      case calc::Found::TooMany: return NotFound(TooManyLine(), {});
      case calc::Found::ArchiveFailed: return Error("archivio non leggibile");
      case calc::Found::Several: {
        // Exactly one of them existed on the birth date: that one, saying why. The judgement
        // needs every place that fits, so only when the cache kept them all.
        calc::Search all;
        all.found = calc::Found::Several;
        all.candidates = lines;
        if (count == static_cast<int>(lines.size())) {
          const calc::Judgement judged = calc::JudgeBirthPlace(index, all, valid.query);
          if (judged.chosen) {
            return Done(valid.query, lines[*judged.chosen], nullptr, judged.reason);
          }
        }
        RowResult r;
        r.outcome = Outcome::Ambiguo;
        r.message = "pi\xC3\xB9 luoghi: ";
        for (const calc::Candidate& c : lines) {
          r.candidates.push_back(CandidateOf(c));
          r.candidates.back().notAtBirth = calc::ExistedAtBirth(c, valid.query.born) == Existed::No;
        }
        r.preferred = calc::FirstExistingAtBirth(all, valid.query);
        // Each line told apart by its code and period: "CASTELLO (TN) C182 (comune dal ...)".
        for (std::size_t i = 0; i < r.candidates.size() && i < 10; ++i) {
          r.message += (i > 0 ? ", " : "") + r.candidates[i].place + " " +
                       std::string(TrimBlanks(r.candidates[i].placeCode));
          const std::string period = calc::PeriodText(r.candidates[i].found);
          if (!period.empty()) r.message += " (" + Cp1252ToUtf8(period) + ")";
        }
        const int shown = std::min<int>(10, static_cast<int>(r.candidates.size()));
        if (count > shown) r.message += " e altri " + std::to_string(count - shown);
        r.message += "; scegliere con la colonna codice luogo";
        return r;
      }
      case calc::Found::One: break;
    }
    // Found by narrowing: its own line, not the place's.
    return Done(valid.query, lines.front(), nullptr);
  }
};

RowCore::RowCore(const ArchiveImage& archive, RowOptions options)
    : impl_(std::make_unique<Impl>(archive, options)) {}
RowCore::RowCore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RowCore::~RowCore() = default;

std::unique_ptr<RowCore> RowCore::Twin() const {
  return std::unique_ptr<RowCore>(new RowCore(std::make_unique<Impl>(*impl_)));
}

RowResult RowCore::Compute(const Row& row) {
  RowResult r = impl_->Compute(row);
  if (impl_->options.verify && r.outcome != Outcome::Vuota && r.outcome != Outcome::NonPersona) {
    r.verdict = VerifyVerdict(row.code, r.code);
  }
  return r;
}

RowResult RowCore::Finish(const Row& row, const Candidate& candidate) {
  calc::Typed typed = impl_->TypedOf(row);
  // The chosen place stands for the comune: its exact name passes the comune's checks.
  typed.comune = std::string(TrimBlanks(candidate.found.record.Name)) + "|";
  typed.province.clear();
  const calc::Validation valid = calc::Validate(typed);
  if (valid.fault) return Error(Fault(*valid.fault, row.fields, impl_->options.order));
  RowResult r = impl_->Done(valid.query, candidate.found, nullptr);
  if (impl_->options.verify) r.verdict = VerifyVerdict(row.code, r.code);
  return r;
}

}  // namespace zet::lists
