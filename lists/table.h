// What a CSV file and a workbook's sheet have in common once read: a header and rows of cells,
// turned into the list's rows by one set of rules (columns, the code column, the date order).
#pragma once
#include <string>
#include <vector>

#include "lists/header.h"
#include "lists/row.h"
#include "lists/workbook.h"

namespace zet::lists {

inline constexpr std::size_t kLongestField = 1000;

struct TableOptions {
  bool monthFirst = false;
  bool verify = false;
};

struct Shape {
  ColumnMap at{};
  std::size_t width = 0;     // the header's fields
  // A workbook's cells stand in their columns: one past the header's is a note beside the
  // row, not a field that slipped as in a CSV line, and a row of notes only is blank.
  bool placed = false;
  // The code column is there, empty and without formulas: the codes go into it.
  bool fillInPlace = false;
  DateSystem serials = DateSystem::None;  // a CSV's numbers are text as any other
  DateOrder order = DateOrder::DayFirst;
  std::vector<std::string> warnings;
  std::vector<std::string> unused;  // the named columns read for no role
  std::string refusal;           // set: the list cannot be computed
  bool monthFirstFound = false;  // refused because the dates are month-first
  bool columnsUnclear = false;   // refused for a column of two roles or a role of two columns
};

// The header's columns, and what the list as a whole says: refused when a needed column is
// missing (all named), when a column could be two roles or a role has two columns, when the
// code column is filled without verify, when the date column is month-first without
// monthFirst, or holds both orders.
Shape ShapeOf(const std::vector<std::string>& header, bool verify,
              const std::vector<ColumnChoice>& choices = {});
// The date order and the code column's emptiness, from every row (the rows' cells by column;
// lines: each row's line in the file, for messages).
void ReadColumns(Shape& shape, const std::vector<std::vector<Cell>>& rows,
                 const std::vector<std::uint64_t>& lines, const std::vector<std::string>& header,
                 const TableOptions& options);

// The refusal of a text date column holding dates that can only be day-first and dates that
// can only be month-first, one of each named with its line.
std::string MixedDatesLine(std::string_view column, std::uint64_t dayLine,
                           std::string_view dayText, std::uint64_t monthLine,
                           std::string_view monthText);


// The list's row of a record; line is its number in the file.
Row RowOf(const std::vector<Cell>& record, const Shape& shape, std::uint64_t line);
// The same from a CSV record's fields, without making cells of them.
void RowOf(const std::vector<std::string>& record, const Shape& shape, std::uint64_t line, Row& row);

// The names of the columns a run adds: codice_fiscale (unless filled in place; with verify
// codice_calcolato), esito, messaggio, and with verify esito_verifica.
std::vector<std::string> AddedNames(const Shape& shape, bool verify);
// The same columns' values for one row's result, viewing it: valid while the result is.
std::vector<std::string_view> AddedValues(const Shape& shape, bool verify,
                                          const RowResult& result);

}  // namespace zet::lists
