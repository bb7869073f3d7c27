// What the two kinds of workbook share: the zip package (zip.h, deflate.h), their XML read as a
// stream by expat (xml_stream.h) and written back as its own bytes with new cells spliced in
// (splice.h, xml_writer.h), cell values as a person reads them (dates.h, numbers.h), and the
// memory a sheet's cells may take.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/dates.h"
#include "lists/memory.h"
#include "lists/numbers.h"
#include "lists/parallel.h"
#include "lists/splice.h"
#include "lists/workbook.h"
#include "lists/xml_stream.h"
#include "lists/zip.h"

namespace zet::lists::parts {

// A spreadsheet's rows and columns: what lies past them is no cell.
constexpr std::uint64_t kSheetRows = 1'048'576;
constexpr std::uint64_t kSheetColumns = 16384;

// What the cells of one sheet take, counted as they are read, against CellBudget().
class Budget {
 public:
  // What a cell costs: itself, and its text where the text does not fit inside it.
  static std::size_t Of(const Cell& cell) {
    return sizeof(Cell) + (cell.text.size() > 15 ? cell.text.capacity() + 1 : 0);
  }
  // False once what was spent, bytes included, passes the budget.
  bool Spend(std::size_t bytes) {
    return spent_.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit_;
  }
  void Reset() { spent_ = 0; }
  // "il foglio X non sta nella memoria concessa a una lista (1024 MB): troppe celle o troppo
  // lunghe"
  std::string Refusal(std::string_view sheet) const;

 private:
  std::size_t limit_ = CellBudget();
  std::atomic<std::size_t> spent_{0};
};

// " (fogli: A, B)": the sheets a book has, for a message that names one it has not.
std::string SheetList(const std::vector<std::string>& names);

using Puts = CellPuts;

}  // namespace zet::lists::parts
