// Fuzz target: any bytes as the sheet of an .xlsx, read as the list core reads it, given new
// cells past each row's last and over its first, written back and read again. Nothing may crash;
// a sheet that is read and written reads back with the new cells as put and every other cell as
// it was.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// A package of the workbook, its relations and the sheet, made by libzip in memory.
std::string Package(std::string_view sheet) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  Check(source != nullptr);
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  Check(zip != nullptr);
  zip_source_keep(source);
  const auto add = [zip](const char* name, std::string_view bytes) {
    zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    Check(s != nullptr && zip_file_add(zip, name, s, 0) >= 0);
  };
  add("xl/workbook.xml", kWorkbook);
  add("xl/_rels/workbook.xml.rels", kRelations);
  add("xl/worksheets/sheet1.xml", sheet);
  Check(zip_close(zip) == 0);
  zip_stat_t st;
  std::string out;
  Check(zip_source_stat(source, &st) == 0 && zip_source_open(source) == 0);
  out.resize(static_cast<std::size_t>(st.size));
  Check(zip_source_read(source, out.data(), out.size()) == static_cast<zip_int64_t>(out.size()));
  zip_source_close(source);
  zip_source_free(source);
  return out;
}

std::string TextAt(const std::vector<std::vector<zet::lists::Cell>>& rows, std::size_t r,
                   std::size_t c) {
  if (r >= rows.size() || c >= rows[r].size()) return {};
  return rows[r][c].text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view sheet(reinterpret_cast<const char*>(data), size);
  zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(Package(sheet), false, "");
  if (!opened.book) return 0;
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
    return 0;
  }
  zet::lists::WorkbookOpen again = zet::lists::OpenWorkbook(saved, false, "");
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
  return 0;
}
