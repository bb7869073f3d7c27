/*
 * Turns a CSV list of people into the same list with added columns: the computed code, an outcome
 * (ok, errore, ambiguo or non_trovato) and a message. Under --verifica it also adds a verdict on
 * the list's own code. RunLotto reads the header, maps its names to columns with FindColumns, and
 * echoes the header back. Each record then goes through Rows::Compute, which validates the fields,
 * finds the place through a PlaceCache and builds the code, and is written back at once. A refused
 * header gives status 2 and writes nothing; any row not ok sets status 1.
 */
#include "cli/lotto.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "calc/calculation.h"
#include "cli/messages.h"
#include "cli/places.h"
#include "cli/text.h"
#include "cli/verify.h"
#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

enum Column { kSurname, kFirstName, kDate, kSex, kComune, kProvince, kCode, kColumns };

struct ColumnName {
  Column column;
  std::string_view name;
};
// Header names, case and blanks around ignored; a blank counts as "_".
constexpr std::array<ColumnName, 11> kNames = {{{kSurname, "cognome"},
                                                {kFirstName, "nome"},
                                                {kDate, "data_nascita"},
                                                {kDate, "data_di_nascita"},
                                                {kDate, "data"},
                                                {kSex, "sesso"},
                                                {kComune, "comune"},
                                                {kComune, "comune_nascita"},
                                                {kComune, "comune_di_nascita"},
                                                {kProvince, "provincia"},
                                                {kCode, "codice_fiscale"}}};

// Only ASCII A to Z is lowered, and each space left inside becomes "_". For example, " Data Di
// Nascita " gives data_di_nascita.
std::string HeaderKey(std::string_view name) {
  std::string key(TrimBlanks(name));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ') c = '_';
  }
  return key;
}

// The columns' positions in the header; a refusal when a needed one is missing.
std::optional<std::string> FindColumns(const std::vector<std::string>& header, bool verify,
                                       std::array<int, kColumns>& at) {
  at.fill(-1);
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i].find('\0') != std::string::npos) {
      return std::string("il file non \xC3\xA8 un CSV (contiene byte nulli)");
    }
    const std::string key = HeaderKey(header[i]);
    for (const ColumnName& n : kNames) {
      // The first header column with a known name wins, and a later duplicate is ignored. A column
      // that is not found stays at -1.
      if (key == n.name && at[n.column] < 0) at[n.column] = static_cast<int>(i);
    }
  }
  constexpr std::array<std::string_view, kColumns> kShown = {
      "cognome",   "nome",          "data_nascita (o data)", "sesso", "comune (o comune_nascita)",
      "provincia", "codice_fiscale"};
  // Only the province may be missing; its field then reads as empty.
  for (const Column c : {kSurname, kFirstName, kDate, kSex, kComune}) {
    if (at[c] < 0) return "manca la colonna " + std::string(kShown[c]);
  }
  // With --verifica the list's own code column is required; without it, such a column is refused.
  if (verify && at[kCode] < 0) return "manca la colonna codice_fiscale, che --verifica controlla";
  if (!verify && at[kCode] >= 0) {
    return "la lista ha gi\xC3\xA0 la colonna codice_fiscale: per controllarla usare --verifica";
  }
  return std::nullopt;
}

bool AllBlank(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const std::string& f) { return TrimBlanks(f).empty(); });
}

struct RowResult {
  std::string code;
  std::string_view outcome;  // ok, errore, ambiguo, non_trovato
  std::string message;
};

class Rows {
 public:
  Rows(const ArchiveImage& archive, const std::array<int, kColumns>& at, std::size_t width)
      : places_(archive), archive_(archive), at_(at), width_(width) {}

  // The checks run in order: empty line, quote still open at the end of input, too many fields. A
  // row with fewer fields than the header is allowed, and its missing columns read as empty.
  RowResult Compute(const std::vector<std::string>& fields, const CsvReader& reader) {
    if (reader.emptyLine() || AllBlank(fields)) return Error("riga vuota");
    if (reader.unclosedQuote())
      return Error("virgolette non chiuse: la riga arriva alla fine del file");
    if (fields.size() > width_) {
      return Error("la riga ha " + std::to_string(fields.size()) + " campi, l'intestazione " +
                   std::to_string(width_));
    }
    const auto field = [&](Column c) -> std::string_view {
      const int i = at_[c];
      return i >= 0 && static_cast<std::size_t>(i) < fields.size()
                 ? fields[static_cast<std::size_t>(i)]
                 : std::string_view();
    };
    // All six fields are assigned on every row, so nothing carries over from the previous one.
    typed_.surname = ToCp1252(field(kSurname));
    typed_.firstName = ToCp1252(field(kFirstName));
    typed_.birthDate = WindowDate(ToCp1252(field(kDate)));
    typed_.sex = ToCp1252(field(kSex));
    typed_.comune = ToCp1252(field(kComune));
    typed_.province = ToCp1252(field(kProvince));

    const calc::Validation valid = calc::Validate(typed_);
    if (valid.fault) return Error(FaultLine(*valid.fault));
    ListPlace& place = places_.Find(valid.query);
    switch (place.found) {
      case calc::Found::None: return {{}, "non_trovato", NotFoundLine()};
      case calc::Found::TooMany: return {{}, "non_trovato", TooManyLine()};
      case calc::Found::ArchiveFailed: return Error("archivio non leggibile");
      case calc::Found::Several: return {{}, "ambiguo", SeveralLine(place)};
      case calc::Found::One: break;
    }
    const calc::Result result = calc::Finish(archive_, valid.query.person, place.candidates.front());
    if (result.finished != calc::Finished::Done) return Error("archivio non leggibile");
    // The cache entry may be shared with earlier rows of the same query. Its told message is built
    // once, by the first row that resolves to one place, and reused after that.
    if (place.told.empty()) place.told = PlaceLine(result);
    return {CompactCode(result.code), "ok", place.told};
  }

 private:
  static RowResult Error(std::string message) { return {{}, "errore", std::move(message)}; }

  PlaceCache places_;
  const ArchiveImage& archive_;
  // This is a reference, so the column array must outlive the Rows, as RunLotto's local does.
  const std::array<int, kColumns>& at_;
  std::size_t width_;
  calc::Typed typed_;
};

}  // namespace

LottoOutcome RunLotto(const ArchiveImage& archive, ReadFn read, WriteFn write,
                      const LottoOptions& options) {
  LottoOutcome outcome;
  CsvReader reader(std::move(read));
  std::vector<std::string> header;
  if (!reader.ReadHeader(header)) {
    outcome.status = 2;
    outcome.refusal = "la lista \xC3\xA8 vuota: manca anche l'intestazione";
    return outcome;
  }
  std::array<int, kColumns> at{};
  if (std::optional<std::string> refusal = FindColumns(header, options.verify, at)) {
    outcome.status = 2;
    outcome.refusal = std::move(*refusal);
    return outcome;
  }

  // The output keeps the input's separator, line end and byte order mark.
  CsvWriter writer(std::move(write), reader.separator(), reader.lineEnd());
  if (reader.hadBom()) writer.Raw("\xEF\xBB\xBF");
  for (const std::string& name : header) writer.Field(name);
  // Under --verifica the list already has a codice_fiscale column. The computed code goes under
  // codice_calcolato instead, and the verdict under esito_verifica.
  for (const char* added : {"codice_fiscale", "esito", "messaggio"}) {
    writer.Field(options.verify && std::string_view(added) == "codice_fiscale" ? "codice_calcolato"
                                                                               : added);
  }
  if (options.verify) writer.Field("esito_verifica");
  writer.EndRecord();

  Rows rows(archive, at, header.size());
  std::vector<std::string> fields;
  while (reader.ReadRecord(fields)) {
    const RowResult r = rows.Compute(fields, reader);
    bool ok = r.outcome == "ok";
    std::string verdict;
    if (options.verify) {
      // at[kCode] is not negative here, because FindColumns requires the column under --verifica.
      // A row too short to reach it compares an empty code.
      const std::string& given = fields.size() > static_cast<std::size_t>(at[kCode])
                                     ? fields[static_cast<std::size_t>(at[kCode])]
                                     : std::string();
      verdict = VerifyVerdict(given, r.code);
      // Under --verifica a row counts as ok only when its code was computed and VerifyVerdict says
      // coincide.
      ok = ok && verdict == "coincide";
    }
    if (!ok) outcome.status = 1;

    // An empty line is written as empty fields, and a short row is padded with empty fields to the
    // header's width. Any extra fields follow the added columns.
    const std::size_t shown = reader.emptyLine() ? 0 : std::min(fields.size(), header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
      writer.Field(i < shown ? std::string_view(fields[i]) : std::string_view());
    }
    writer.Field(r.code);
    writer.Field(r.outcome);
    writer.Field(r.message);
    if (options.verify) writer.Field(verdict);
    for (std::size_t i = header.size(); i < fields.size(); ++i) writer.Field(fields[i]);
    writer.EndRecord();

    ++outcome.rows;
    // Progress is reported every 4096 rows, and once more after the last row with the final count.
    if (options.progress && outcome.rows % 4096 == 0)
      options.progress(outcome.rows, reader.bytesRead());
  }
  writer.Flush();
  if (options.progress) options.progress(outcome.rows, reader.bytesRead());
  return outcome;
}

}  // namespace zet::cli
