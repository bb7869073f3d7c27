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
std::string Fault(const calc::InputFault& fault, std::string_view date, DateOrder order) {
  if (fault.field == calc::Field::BirthDate) return DateFaultLine(ToCp1252(date), order);
  return FaultLine(fault);
}

RowResult Error(std::string message) {
  RowResult r;
  r.outcome = Outcome::Errore;
  r.message = std::move(message);
  return r;
}

// EE or "estero" as a province: born abroad.
bool Foreign(std::string_view province) {
  const std::string p(TrimBlanks(UpperText(province)));
  return p == "EE" || p == "ESTERO";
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

bool StateLine(std::string_view line) {
  return line.size() >= 59 && TrimBlanks(line.substr(57, 2)).empty();
}

}  // namespace

std::string_view OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "ok";
    case Outcome::Errore: return "errore";
    case Outcome::Ambiguo: return "ambiguo";
    case Outcome::NonTrovato: return "non_trovato";
    case Outcome::Avviso: return "avviso";
    case Outcome::Pending:
    case Outcome::Vuota: return "";
  }
  return "";
}

struct RowCore::Impl {
  Impl(const ArchiveImage& a, RowOptions o) : archive(a), options(o), places(a) {}

  const ArchiveImage& archive;
  RowOptions options;
  PlaceCache places;
  std::unordered_map<std::string, std::vector<std::string>> suggested;  // by comune and province

  // The typed fields of the row, or the row's error.
  std::optional<RowResult> TypedOf(const Row& row, calc::Typed& typed) {
    typed.surname = ToCp1252(row.fields[kSurname]);
    typed.firstName = ToCp1252(row.fields[kFirstName]);
    calc::TypeBirthDate(typed, ToCp1252(row.fields[kBirthDate]), options.order);
    typed.sex = ToCp1252(row.fields[kSex]);
    typed.comune = ToCp1252(row.fields[kComune]);
    typed.province = ToCp1252(row.fields[kProvince]);
    return std::nullopt;
  }

  RowResult Done(const calc::Query& query, const std::string& line, const std::string* told) {
    const calc::Result result = calc::Finish(archive, query.person, line);
    if (result.finished != calc::Finished::Done) return Error("archivio non leggibile");
    RowResult r;
    r.outcome = Outcome::Ok;
    r.code = CompactCode(result.code);
    r.message = told && !told->empty() ? *told : PlaceLine(result);
    return r;
  }

  Candidate CandidateOf(const std::string& line) {
    Candidate c;
    c.line = line;
    c.place = PlaceOfLine(line);
    if (const std::optional<ComuneRecord> record = FetchComune(archive, RecordNumberOf(line))) {
      c.placeCode = record->Code;
    }
    return c;
  }

  RowResult ByCode(const Row& row, calc::Typed typed, const std::string& code) {
    const PlaceLookup found = LookupPlace(archive, code);
    if (found.records.empty()) return NotFound("codice luogo " + code + " non trovato", {});
    // A code borne by several records (earlier names, other languages): the one in force.
    std::size_t pick = 0;
    for (std::size_t i = 0; i < found.records.size(); ++i) {
      const char s = found.records[i].Status;
      if (s == '#' || s == 'c' || s == 'e') {
        pick = i;
        break;
      }
    }
    const ComuneRecord& record = found.records[pick];
    typed.comune = std::string(TrimBlanks(record.Name)) + "|";
    typed.province = std::string(TrimBlanks(record.Prov));
    const calc::Validation valid = calc::Validate(typed);
    if (valid.fault) return Error(Fault(*valid.fault, row.fields[kBirthDate], options.order));
    (void)row;
    return Done(valid.query, CandidateLine(found.numbers[pick], record), nullptr);
  }

  RowResult NotFound(std::string message, std::vector<std::string> suggestions) {
    RowResult r;
    r.outcome = Outcome::NonTrovato;
    if (!suggestions.empty()) {
      message += "; forse: ";
      for (std::size_t i = 0; i < suggestions.size(); ++i) {
        message += (i > 0 ? ", " : "") + suggestions[i];
      }
    }
    r.message = std::move(message);
    r.suggestions = std::move(suggestions);
    return r;
  }

  const std::vector<std::string>& SuggestFor(const std::string& comune, const std::string& prov,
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
    if (!row.fault.empty()) return Error(row.fault);
    calc::Typed typed;
    if (std::optional<RowResult> fault = TypedOf(row, typed)) return std::move(*fault);
    const bool foreign = Foreign(row.fields[kProvince]);
    if (foreign) typed.province.clear();

    if (std::optional<std::string> code = PlaceCodeOf(row.placeCode)) {
      return ByCode(row, typed, *code);
    }
    if (!TrimBlanks(row.placeCode).empty()) {
      return Error("codice luogo non valido: una lettera e tre cifre, come H501");
    }
    if (std::optional<std::string> code = PlaceCodeOf(row.fields[kComune])) {
      return ByCode(row, typed, *code);
    }

    const calc::Validation valid = calc::Validate(typed);
    if (valid.fault) return Error(Fault(*valid.fault, row.fields[kBirthDate], options.order));
    ListPlace& place = places.Find(valid.query);
    std::vector<std::string> lines;
    const std::vector<std::string>* fit = &place.lines;
    calc::Found found = place.found;
    int count = place.count;
    if (foreign && (found == calc::Found::One || found == calc::Found::Several)) {
      for (const std::string& l : place.lines) {
        if (StateLine(l)) lines.push_back(l);
      }
      fit = &lines;
      count = static_cast<int>(lines.size());
      found = lines.empty() ? calc::Found::None
                            : lines.size() == 1 ? calc::Found::One : calc::Found::Several;
    }
    switch (found) {
      case calc::Found::None:
        return NotFound(foreign ? "stato estero non trovato" : NotFoundLine(),
                        SuggestFor(typed.comune, typed.province, foreign));
      case calc::Found::TooMany: return NotFound(TooManyLine(), {});
      case calc::Found::ArchiveFailed: return Error("archivio non leggibile");
      case calc::Found::Several: {
        RowResult r;
        r.outcome = Outcome::Ambiguo;
        r.message = "pi\xC3\xB9 luoghi: ";
        for (const std::string& l : *fit) r.candidates.push_back(CandidateOf(l));
        for (std::size_t i = 0; i < r.candidates.size() && i < 10; ++i) {
          r.message += (i > 0 ? ", " : "") + r.candidates[i].place + " " +
                       r.candidates[i].placeCode;
        }
        const int shown = std::min<int>(10, static_cast<int>(r.candidates.size()));
        if (count > shown) r.message += " e altri " + std::to_string(count - shown);
        r.message += "; scegliere con la colonna codice luogo";
        return r;
      }
      case calc::Found::One: break;
    }
    RowResult r = Done(valid.query, fit->front(), foreign ? nullptr : &place.told);
    if (!foreign && place.told.empty() && r.outcome == Outcome::Ok) place.told = r.message;
    return r;
  }
};

RowCore::RowCore(const ArchiveImage& archive, RowOptions options)
    : impl_(std::make_unique<Impl>(archive, options)) {}
RowCore::~RowCore() = default;

RowResult RowCore::Compute(const Row& row) {
  RowResult r = impl_->Compute(row);
  if (impl_->options.verify && r.outcome != Outcome::Vuota) {
    r.verdict = VerifyVerdict(row.code, r.code);
  }
  return r;
}

RowResult RowCore::Finish(const Row& row, const Candidate& candidate) {
  calc::Typed typed;
  if (std::optional<RowResult> fault = impl_->TypedOf(row, typed)) return std::move(*fault);
  // The chosen place stands for the comune: its exact name passes the comune's checks.
  typed.comune = std::string(TrimBlanks(std::string_view(candidate.line).substr(
                     6, std::min<std::size_t>(50, candidate.line.size() - 6)))) +
                 "|";
  typed.province.clear();
  const calc::Validation valid = calc::Validate(typed);
  if (valid.fault) return Error(Fault(*valid.fault, row.fields[kBirthDate], impl_->options.order));
  RowResult r = impl_->Done(valid.query, candidate.line, nullptr);
  if (impl_->options.verify) r.verdict = VerifyVerdict(row.code, r.code);
  return r;
}

}  // namespace zet::lists
