// Fuzz target: any bytes as the sheet of an .xlsx and as the table of an .ods, read as the list
// core reads them, given new cells past each row's last and over its first, written back and read
// again. Nothing may crash; a sheet that is read and written reads back with the new cells as
// put and every other cell as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lists/package.h"
#include "lists/workbook.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Foglio\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
constexpr std::string_view kRelations =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

std::string XlsxOf(std::string_view sheet) {
  return zet::testing::ZipOf({{"xl/workbook.xml", kWorkbook},
                              {"xl/_rels/workbook.xml.rels", kRelations},
                              {"xl/worksheets/sheet1.xml", sheet}});
}

// The bytes as the body of an OpenDocument spreadsheet's one table.
std::string OdsOf(std::string_view table) {
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"Foglio\">" +
      std::string(table) + "</table:table></office:spreadsheet></office:body></office:document-content>";
  return zet::testing::ZipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                              {"content.xml", content}},
                             true);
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
  std::string failure;
  const std::string saved = opened.book->Save(failure);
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
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Exercise(XlsxOf(bytes), false);
  Exercise(OdsOf(bytes), true);
  return 0;
}
