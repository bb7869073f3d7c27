#include "lists/table.h"

#include <algorithm>

#include "engine/text1252.h"
#include "engine/date_forms.h"
#include "lists/header.h"

namespace zet::lists {

Shape ShapeOf(const std::vector<std::string>& header, bool verify) {
  Shape shape;
  shape.width = header.size();
  HeaderMatch match = MatchHeader(header);
  shape.at = match.at;
  if (verify && shape.at[kCode] < 0) match.missing.push_back("codice fiscale");
  if (!match.missing.empty()) {
    shape.refusal = MissingLine(match.missing);
    if (verify && shape.at[kCode] < 0) shape.refusal += " (--verifica controlla i codici che ha)";
    return shape;
  }
  if (shape.at[kProvince] < 0) {
    shape.warnings.push_back(
        "la lista non ha la colonna provincia: un comune trovato per il solo nome potrebbe "
        "essere di un'altra provincia");
  }
  return shape;
}

void ReadColumns(Shape& shape, const std::vector<std::vector<Cell>>& rows,
                 const std::vector<std::string>& header, const TableOptions& options) {
  if (!shape.refusal.empty()) return;
  const auto at = [](const std::vector<Cell>& r, int column) -> const Cell* {
    return column >= 0 && static_cast<std::size_t>(column) < r.size()
               ? &r[static_cast<std::size_t>(column)]
               : nullptr;
  };
  std::size_t dayFirst = 0, monthFirst = 0;
  bool codes = false, formulas = false;
  for (const std::vector<Cell>& r : rows) {
    if (const Cell* date = at(r, shape.at[kBirthDate]); date && date->type == CellType::Text) {
      switch (HintOf(date->text)) {
        case OrderHint::DayFirstOnly: ++dayFirst; break;
        case OrderHint::MonthFirstOnly: ++monthFirst; break;
        case OrderHint::Both:
        case OrderHint::Neither: break;
      }
    }
    if (const Cell* code = at(r, shape.at[kCode])) {
      codes = codes || !TrimBlanks(code->text).empty();
      formulas = formulas || code->formula;
    }
  }
  if (shape.at[kCode] >= 0 && !options.verify) {
    if (codes) {
      shape.refusal =
          "la lista ha gi\xC3\xA0 la colonna codice fiscale, con dei codici: per controllarli "
          "usare --verifica";
      return;
    }
    if (formulas) {
      shape.warnings.push_back("la colonna " + header[static_cast<std::size_t>(shape.at[kCode])] +
                               " ha delle formule: i codici vanno in una colonna nuova");
    } else {
      shape.fillInPlace = true;
    }
  }
  const std::string column = header[static_cast<std::size_t>(shape.at[kBirthDate])];
  if (options.monthFirst) {
    shape.order = DateOrder::MonthFirst;
    shape.warnings.push_back("date della colonna " + column + " lette come mese/giorno/anno");
  } else if (monthFirst > 0 && dayFirst == 0) {
    shape.refusal = "la colonna " + column +
                    " ha le date nell'ordine mese/giorno/anno (come 04/25/1980), non "
                    "giorno/mese/anno";
    shape.monthFirstFound = true;
  }
}

namespace {

const std::string& TextOf(const Cell& c) { return c.text; }
const std::string& TextOf(const std::string& s) { return s; }

template <typename Field>
void FillRow(const std::vector<Field>& record, const Shape& shape, std::uint64_t line, Row& row) {
  row.line = line;
  row.fault.clear();
  const auto field = [&](int column) -> std::string_view {
    if (column < 0 || static_cast<std::size_t>(column) >= record.size()) return {};
    return TrimBlanks(TextOf(record[static_cast<std::size_t>(column)]));
  };
  for (int c = 0; c < kPersonFields; ++c) {
    row.fields[static_cast<std::size_t>(c)].assign(field(shape.at[c]));
  }
  row.placeCode.assign(field(shape.at[kPlaceCode]));
  row.code.assign(field(shape.at[kCode]));
  const auto blank = [](const Field& f) { return TrimBlanks(TextOf(f)).empty(); };
  // In a workbook a row with nothing under the header, only notes beside it, is no person.
  const std::size_t read = shape.placed ? std::min(record.size(), shape.width) : record.size();
  row.blank = std::all_of(record.begin(), record.begin() + static_cast<long>(read), blank);
  if (row.blank) return;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (TextOf(record[i]).size() > kLongestField) {
      row.fault = "campo n\xC2\xB0 " + std::to_string(i + 1) + " di oltre " +
                  std::to_string(kLongestField) + " caratteri";
      return;
    }
  }
  if (!shape.placed && record.size() > shape.width &&
      !std::all_of(record.begin() + static_cast<long>(shape.width), record.end(), blank)) {
    row.fault = "la riga ha " + std::to_string(record.size()) + " campi, l'intestazione " +
                std::to_string(shape.width);
  }
}

}  // namespace

Row RowOf(const std::vector<Cell>& record, const Shape& shape, std::uint64_t line) {
  Row row;
  FillRow(record, shape, line, row);
  return row;
}

void RowOf(const std::vector<std::string>& record, const Shape& shape, std::uint64_t line,
           Row& row) {
  FillRow(record, shape, line, row);
}

std::vector<std::string> AddedNames(const Shape& shape, bool verify) {
  std::vector<std::string> names;
  if (verify) {
    names.push_back("codice_calcolato");
  } else if (!shape.fillInPlace) {
    names.push_back("codice_fiscale");
  }
  names.push_back("esito");
  names.push_back("messaggio");
  if (verify) names.push_back("esito_verifica");
  return names;
}

std::vector<std::string_view> AddedValues(const Shape& shape, bool verify,
                                          const RowResult& result) {
  std::vector<std::string_view> values;
  if (verify || !shape.fillInPlace) values.push_back(result.code);
  values.emplace_back(OutcomeWord(result.outcome));
  values.push_back(result.message);
  if (verify) values.push_back(result.verdict);
  return values;
}

}  // namespace zet::lists
