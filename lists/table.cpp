/*
 * Turns a list's header and rows into a Shape and one Row per record, and names the columns
 * written back. ShapeOf matches the header and may refuse or warn. ReadColumns then scans the rows
 * read so far to choose the date order and whether codes go in the existing code column. Both
 * steps share the Shape and stop once its refusal is set. FillRow serves both workbook cells and
 * CSV strings through the TextOf, NumberLike and DateOf overloads. AddedNames and AddedValues must
 * list the extra columns in the same order.
 */
#include "lists/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/text1252.h"
#include "engine/date_forms.h"
#include "lists/header.h"
#include "lists/workbook_parts.h"

namespace zet::lists {

// Missing or unfound columns are reported before a conflict, so a conflict refusal appears only
// when every needed column was found.
Shape ShapeOf(const std::vector<std::string>& header, bool verify,
              const std::vector<ColumnChoice>& choices) {
  Shape shape;
  shape.width = header.size();
  HeaderMatch match = MatchHeader(header, choices);
  shape.at = match.at;
  for (const std::size_t i : match.unused) shape.unused.push_back(header[i]);
  // With verify the code column becomes required, so its absence joins the missing columns in the
  // same refusal line.
  if (verify && shape.at[kCode] < 0) match.missing.push_back("codice fiscale");
  if (!match.missing.empty() || !match.notFound.empty()) {
    shape.refusal = MissingLine(match);
    if (verify && shape.at[kCode] < 0) shape.refusal += " (--verifica controlla i codici che ha)";
    return shape;
  }
  // columnsUnclear lets the caller tell a column of two roles apart from a missing column, since
  // both set a refusal.
  if (!match.conflict.empty()) {
    shape.refusal = match.conflict;
    shape.columnsUnclear = true;
    return shape;
  }
  if (shape.at[kProvince] < 0) {
    shape.warnings.push_back(
        "la lista non ha la colonna provincia: un comune trovato per il solo nome potrebbe "
        "essere di un'altra provincia");
  }
  return shape;
}

std::string MixedDatesLine(std::string_view column, std::uint64_t dayLine,
                           std::string_view dayText, std::uint64_t monthLine,
                           std::string_view monthText) {
  return "la colonna " + std::string(column) + " mescola date giorno/mese/anno (riga " +
         std::to_string(dayLine) + ": " + std::string(dayText) +
         ") e date mese/giorno/anno (riga " + std::to_string(monthLine) + ": " +
         std::string(monthText) + "): non si sa in che ordine leggere le altre";
}

namespace {
template <typename Field>
bool Totals(const std::vector<Field>& record, const ColumnMap& at);
}  // namespace

void ReadColumns(Shape& shape, const std::vector<std::vector<Cell>>& rows,
                 const std::vector<std::uint64_t>& lines, const std::vector<std::string>& header,
                 const TableOptions& options) {
  // A refusal from ShapeOf means the column map may be incomplete, so nothing here runs.
  if (!shape.refusal.empty()) return;
  // Returns null for an absent column or a row shorter than the header, so short rows are skipped
  // rather than indexed past their end.
  const auto at = [](const std::vector<Cell>& r, int column) -> const Cell* {
    return column >= 0 && static_cast<std::size_t>(column) < r.size()
               ? &r[static_cast<std::size_t>(column)]
               : nullptr;
  };
  // Only dates that fit a single order are counted: 25/04/1980 counts as day first, 04/25/1980 as
  // month first, and 05/05/1980 counts as neither.
  std::size_t dayFirst = 0, monthFirst = 0;
  std::size_t firstDay = 0, firstMonth = 0;  // the first row of each, for the message
  bool codes = false, formulas = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<Cell>& r = rows[i];
    // A totals row's count under the code column is no code and no formula of the column.
    if (Totals(r, shape.at)) continue;
    // Number cells hold serial dates and carry no order, so only text cells are hinted.
    if (const Cell* date = at(r, shape.at[kBirthDate]); date && date->type == CellType::Text) {
      switch (HintOf(date->text)) {
        case OrderHint::DayFirstOnly:
          if (dayFirst++ == 0) firstDay = i;
          break;
        case OrderHint::MonthFirstOnly:
          if (monthFirst++ == 0) firstMonth = i;
          break;
        case OrderHint::Both:
        case OrderHint::Neither: break;
      }
    }
    if (const Cell* code = at(r, shape.at[kCode])) {
      codes = codes || !TrimBlanks(code->text).empty();
      formulas = formulas || code->formula;
    }
  }
  // Without verify, a code column that already holds codes is refused. One holding only formulas
  // keeps them and the codes go in a new column. A blank one is filled in place, which drops
  // codice_fiscale from AddedNames.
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
  if (dayFirst > 0 && monthFirst > 0) {
    const auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : i + 2; };
    const auto text = [&](std::size_t i) {
      return TrimBlanks(rows[i][static_cast<std::size_t>(shape.at[kBirthDate])].text);
    };
    shape.refusal = MixedDatesLine(column, line(firstDay), text(firstDay), line(firstMonth),
                                   text(firstMonth));
    return;
  }
  // The mixed-order refusal above comes first, so this option cannot hide a column that holds both
  // orders.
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

// These overloads let the templates below read a workbook Cell and a CSV string the same way.
const std::string& TextOf(const Cell& c) { return c.text; }
const std::string& TextOf(const std::string& s) { return s; }

// A number as a spreadsheet shows one: digits with a sign, separators, a currency or percent.
bool Numeric(std::string_view text) {
  // "1.234,50" and "-12 %" count as numbers, "Totale" does not, and "-" alone fails because it has
  // no digit. A non-ASCII byte passes only when the text starts or ends with the three currency
  // bytes it checks.
  text = TrimBlanks(text);
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view("+-.,' %").find(c) == std::string_view::npos &&
               static_cast<unsigned char>(c) < 0x80) {
      return false;
    } else if (static_cast<unsigned char>(c) >= 0x80 && !text.starts_with("\xE2\x82\xAC") &&
               !text.ends_with("\xE2\x82\xAC")) {
      return false;
    }
  }
  return digit;
}
bool NumberLike(const Cell& c) {
  // A formula cell counts as a number whatever its shown text.
  return c.formula || c.type == CellType::Number || (c.type == CellType::Text && Numeric(c.text));
}
bool NumberLike(const std::string& s) { return Numeric(s); }

// A row is set apart as totals only when sex, birth date, first name and comune are all empty, at
// least one field is number-like and at most one field is a label. For example, "Totale",,,"42"
// gives one number and one label, so it is true.
template <typename Field>
bool Totals(const std::vector<Field>& record, const ColumnMap& at) {
  const auto empty = [&](int column) {
    return column < 0 || static_cast<std::size_t>(column) >= record.size() ||
           TrimBlanks(TextOf(record[static_cast<std::size_t>(column)])).empty();
  };
  // A person's row with fields missing is an error to see, never a row set apart.
  if (!empty(at[kSex]) || !empty(at[kBirthDate]) || !empty(at[kFirstName]) ||
      !empty(at[kComune])) {
    return false;
  }
  std::size_t numbers = 0, labels = 0;
  for (const Field& f : record) {
    if (NumberLike(f)) {
      ++numbers;
    } else if (!TrimBlanks(TextOf(f)).empty()) {
      ++labels;
    }
  }
  return numbers > 0 && labels <= 1;
}

// A number in the date column as a date cell reads: gg/mm/aaaa; empty when no day.
std::string SerialDate(std::string_view text, DateSystem system) {
  // strtod must consume the whole trimmed text, so "12a" or an empty cell returns empty and the
  // cell's own text is used instead.
  const std::string number(TrimBlanks(text));
  char* end = nullptr;
  const double serial = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || *end != '\0') return {};
  // LibreOffice's day n before March 1900 is Excel's day n - 1: Excel counts a 29 February 1900.
  if (system == DateSystem::From1899 && serial < 61) return parts::SerialDayText(serial - 1, false);
  // The flag passed tells SerialDayText to count from the 1904 epoch.
  return parts::SerialDayText(serial, system == DateSystem::From1904);
}

// The returned view may point into serial, so the caller's buffer must outlive it. FillRow copies
// it at once.
std::string_view DateOf(const Cell& c, DateSystem system, std::string& serial) {
  if (c.type == CellType::Number && system != DateSystem::None) {
    serial = SerialDate(c.text, system);
    if (!serial.empty()) return serial;
  }
  return TrimBlanks(c.text);
}
std::string_view DateOf(const std::string& s, DateSystem, std::string&) { return TrimBlanks(s); }

template <typename Field>
void FillRow(const std::vector<Field>& record, const Shape& shape, std::uint64_t line, Row& row) {
  // Every field is reset because the string overload of RowOf refills a Row the caller reuses.
  row.line = line;
  row.fault.clear();
  row.notPerson = false;
  const auto field = [&](int column) -> std::string_view {
    if (column < 0 || static_cast<std::size_t>(column) >= record.size()) return {};
    return TrimBlanks(TextOf(record[static_cast<std::size_t>(column)]));
  };
  for (int c = 0; c < kPersonFields; ++c) {
    row.fields[static_cast<std::size_t>(c)].assign(field(shape.at[c]));
  }
  if (const int date = shape.at[kBirthDate];
      date >= 0 && static_cast<std::size_t>(date) < record.size()) {
    std::string serial;
    row.fields[kBirthDate].assign(
        DateOf(record[static_cast<std::size_t>(date)], shape.serials, serial));
  }
  row.placeCode.assign(field(shape.at[kPlaceCode]));
  row.code.assign(field(shape.at[kCode]));
  row.state.assign(field(shape.at[kState]));
  const auto blank = [](const Field& f) { return TrimBlanks(TextOf(f)).empty(); };
  // In a workbook a row with nothing under the header, only notes beside it, is no person.
  const std::size_t read = shape.placed ? std::min(record.size(), shape.width) : record.size();
  // Checks run in a fixed order and the first one that applies wins: blank row, then totals row,
  // then an over-long field, then extra nonblank fields.
  row.blank = std::all_of(record.begin(), record.begin() + static_cast<long>(read), blank);
  if (row.blank) return;
  row.notPerson = Totals(record, shape.at);
  if (row.notPerson) return;
  // This covers every field, including fields beyond the header's width.
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (TextOf(record[i]).size() > kLongestField) {
      row.fault = "campo n\xC2\xB0 " + std::to_string(i + 1) + " di oltre " +
                  std::to_string(kLongestField) + " caratteri";
      return;
    }
  }
  // CSV rows may carry trailing empty fields past the header. Workbook rows skip this check, since
  // notes beside the table are allowed.
  if (!shape.placed && record.size() > shape.width &&
      !std::all_of(record.begin() + static_cast<long>(shape.width), record.end(), blank)) {
    row.fault = "la riga ha " + std::to_string(record.size()) + " campi, l'intestazione " +
                std::to_string(shape.width);
  }
}

}  // namespace

// Builds a fresh Row for a workbook record.
Row RowOf(const std::vector<Cell>& record, const Shape& shape, std::uint64_t line) {
  Row row;
  FillRow(record, shape, line, row);
  return row;
}

// Fills the caller's Row in place, so one Row can be refilled record after record.
void RowOf(const std::vector<std::string>& record, const Shape& shape, std::uint64_t line,
           Row& row) {
  FillRow(record, shape, line, row);
}

// The order here must match AddedValues, one name per value. With verify the computed code goes in
// codice_calcolato and the verdict is appended last.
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

// The views point into result and into what OutcomeWord returns, so result must outlive the
// returned vector.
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
