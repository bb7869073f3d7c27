// Fuzz target: any bytes as the sheet of an .xlsx and as the table of an .ods, read as the list
// core reads them, given new cells past each row's last and over its first, written back and read
// again. Bytes that begin as a zip are the whole package (.xlsx and .ods), bytes that begin as an
// OpenDocument content the whole content.xml. Nothing may crash; a sheet that is read and written
// reads back with the new cells as put and every other cell as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lists/memory.h"
#include "lists/package.h"
#include "lists/workbook.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The bytes as the body of an OpenDocument spreadsheet's one table.
std::string OdsTableOf(std::string_view body) {
  return zet::testing::OdsOf("<table:table table:name=\"Foglio\">" + std::string(body) +
                             "</table:table>");
}

std::string TextAt(const std::vector<std::vector<zet::lists::Cell>>& rows, std::size_t r,
                   std::size_t c) {
  if (r >= rows.size() || c >= rows[r].size()) return {};
  return rows[r][c].text;
}

void Exercise(const std::string& package, bool ods) {
  zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(package, ods, "");
  if (!opened.book) return;
  const std::vector<std::vector<zet::lists::Cell>> before = opened.book->Rows();
  // New cells: one past the last of each of the first rows, one over the first cell of every
  // other row, and a row past the end.
  struct Put {
    std::size_t row, column;
    std::string text;
  };
  std::vector<Put> puts;
  for (std::size_t r = 0; r < before.size() && r < 64; ++r) {
    puts.push_back({r, before[r].size() + 1, "nuova " + std::to_string(r) + " & <x>"});
    if (r % 2 == 1) puts.push_back({r, 0, " prima "});
  }
  puts.push_back({before.size() + 2, 3, "in fondo"});
  for (const Put& p : puts) opened.book->Put(p.row, p.column, p.text);
  const zet::lists::Written written = opened.book->Save();
  const std::string& saved = written.bytes;
  const std::string& failure = written.failure;
  if (saved.empty()) {
    Check(!failure.empty());
    return;
  }
  zet::lists::WorkbookOpen again = zet::lists::OpenWorkbook(saved, ods, "");
  Check(again.book != nullptr);
  const std::vector<std::vector<zet::lists::Cell>>& after = again.book->Rows();
  for (const Put& p : puts) Check(TextAt(after, p.row, p.column) == p.text);
  for (std::size_t r = 0; r < before.size(); ++r) {
    for (std::size_t c = 0; c < before[r].size(); ++c) {
      bool put = false;
      for (const Put& p : puts) put = put || (p.row == r && p.column == c);
      if (!put) Check(TextAt(after, r, c) == before[r][c].text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A few bytes may claim gigabytes of cells: refused past a budget the fuzzer can afford.
  static const bool budget = (zet::lists::SetCellBudget(std::size_t{256} << 20), true);
  (void)budget;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("PK")) {
    Exercise(std::string(bytes), false);
    Exercise(std::string(bytes), true);
    return 0;
  }
  if (bytes.starts_with("<office:document-content")) {
    Exercise(zet::testing::ZipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                  {"content.xml", bytes}},
                                 true),
             true);
    return 0;
  }
  Exercise(zet::testing::XlsxOf(bytes), false);
  Exercise(OdsTableOf(bytes), true);
  return 0;
}
