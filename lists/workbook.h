// A workbook (.xlsx or .ods) held as read: one sheet's cells taken out as text, new cells put
// in, and the whole package written back with everything else as it was. The zip container
// through libzip (its large entries inflated and deflated by libdeflate); the sheet read as a
// stream by expat and written back as its own bytes with the new cells spliced in.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/parallel.h"

namespace zet::lists {

enum class CellType : std::uint8_t { Empty, Text, Number, Date, Other };

struct Cell {
  Cell(CellType t = CellType::Empty, std::string s = {}) : type(t), text(std::move(s)) {}
  CellType type;
  // A formula's cell: text is the value last computed, empty when the writer kept none. Such a
  // cell is never written over. Beside type, so that a sheet's millions of cells grow no larger.
  bool formula = false;
  std::string text;  // UTF-8; a date cell as gg/mm/aaaa, a number as it would be shown plainly
};

// A workbook's number in the date column is a date serial, counted from the day its date
// system declares: Excel's 1900 (with the 29th of February 1900 that never was), 1904, or
// LibreOffice's own, whose day 0 is 30/12/1899; None when the workbook names another day, so
// that its numbers are read as the text they are rather than as a wrong day.
enum class DateSystem : std::uint8_t { None, From1900, From1904, From1899 };

// Text cells to write, row and column from 0 as in Workbook::Rows(), their texts side by side
// in one string: no allocation per cell.
class CellPuts {
 public:
  struct Pending {
    std::size_t row, column;
    std::size_t at, size;  // the text in texts_
  };
  // rows: about how many rows will have cells put, so that room is made once.
  void Add(std::size_t row, std::size_t column, std::string_view text, std::size_t rows);
  // Every cell of other, put after these.
  void Append(const CellPuts& other);
  // first's cells, then second's: one of them when the other is empty, else a copy of both made
  // in `both`.
  static const CellPuts& Joined(const CellPuts& first, const CellPuts& second, CellPuts& both);
  bool empty() const { return puts_.empty(); }
  // In sheet order, the last of each cell only. Sorting is no change of what is put.
  const std::vector<Pending>& Sorted() const;
  std::string_view Text(const Pending& put) const {
    return std::string_view(texts_).substr(put.at, put.size);
  }
  std::size_t TextSize() const { return texts_.size(); }

 private:
  mutable std::vector<Pending> puts_;
  std::string texts_;
  mutable bool sorted_ = true;
};

// A workbook or a list written: its bytes, or why there are none.
struct Written {
  std::string bytes;
  std::string failure;  // UTF-8, one line; empty when written
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  // The sheet's rows from the first, each as wide as it is written (trailing empties dropped;
  // a formula's cell is never empty).
  virtual const std::vector<std::vector<Cell>>& Rows() const = 0;
  // The same rows handed over, for a reader that keeps them itself: Rows() is empty after.
  virtual std::vector<std::vector<Cell>> TakeRows() = 0;
  // One past the last column a merged range of the sheet reaches, 0 without one: its cells past
  // the first hold nothing, yet are no room for new ones.
  virtual std::size_t MergedTo() const = 0;
  // A text cell to write, kept by the workbook (an edited field): row and column from 0, as in
  // Rows(). A column past the used ones is added to the sheet.
  virtual void Put(std::size_t row, std::size_t column, std::string_view text) = 0;
  // The whole package with the cells put and those of more besides (the later of two on one
  // cell wins); the workbook stays as it was.
  virtual Written Save(const CellPuts& more = {}) const = 0;
  // The file's bytes handed back, to open another of its sheets: the workbook is spent.
  virtual std::string TakeBytes() = 0;
  // The day its date serials count from.
  virtual DateSystem Serials() const { return DateSystem::From1900; }
};

struct WorkbookOpen {
  std::unique_ptr<Workbook> book;
  std::string failure;   // UTF-8: why it could not be read
  bool stopped = false;  // not read, as stop asked
};
// bytes: the file; ods: an OpenDocument spreadsheet, else Office Open XML. sheet: a name, or
// empty for the first. A large sheet is read on as many cores as Cores() says.
WorkbookOpen OpenWorkbook(std::string bytes, bool ods, const std::string& sheet,
                          StopFlag stop = nullptr);

// A sheet's rows up to its rows-th that holds anything, the rest not read: enough to find a
// list's header without reading a sheet of a million rows. Empty when it cannot be read.
std::vector<std::vector<Cell>> FirstRows(const std::string& bytes, bool ods,
                                         const std::string& sheet, std::size_t rows,
                                         StopFlag stop = nullptr);

// The names of the workbook's sheets, in order; empty when it cannot be read.
std::vector<std::string> SheetNames(const std::string& bytes, bool ods);

}  // namespace zet::lists
