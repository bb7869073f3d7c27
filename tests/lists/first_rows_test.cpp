// Which sheet holds a list is found on the first rows of each, not on whole sheets: the answer
// must be the one a whole reading gives, at the edge of the rows looked at too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/document.h"
#include "lists/package.h"
#include "lists/workbook.h"

namespace {

using zet::testing::OdsOf;
using zet::testing::ZipOf;

// The rows of the second sheet: titles (an empty text among them, which is no row of
// anything), then the header and a person.
std::vector<std::vector<std::string>> ListBelow(int titles) {
  std::vector<std::vector<std::string>> rows;
  for (int t = 1; t <= titles; ++t) {
    rows.push_back({"titolo " + std::to_string(t)});
    if (t == 3) rows.push_back({""});
  }
  rows.push_back({"cognome", "nome", "data di nascita", "sesso", "comune"});
  rows.push_back({"Rossi", "Maria", "01/01/1980", "F", "Roma"});
  return rows;
}

// An .xlsx of a first sheet with a note and a second sheet of rows, its texts shared.
std::string Xlsx(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> shared;
  std::string sheet = "<worksheet><sheetData>";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1) +
               "\" t=\"s\"><v>" + std::to_string(shared.size()) + "</v></c>";
      shared.push_back(rows[r][c]);
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  std::string strings = "<sst>";
  for (const std::string& s : shared) strings += "<si><t>" + s + "</t></si>";
  strings += "</sst>";
  return ZipOf({{"xl/workbook.xml",
                 "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Note\" r:id=\"a\"/>"
                 "<sheet name=\"Lista\" r:id=\"b\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels",
                 "<Relationships><Relationship Id=\"a\" Target=\"worksheets/note.xml\"/>"
                 "<Relationship Id=\"b\" Target=\"worksheets/lista.xml\"/></Relationships>"},
                {"xl/sharedStrings.xml", strings},
                {"xl/worksheets/note.xml",
                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>nota"
                 "</t></is></c></row></sheetData></worksheet>"},
                {"xl/worksheets/lista.xml", sheet}});
}

std::string Ods(const std::vector<std::vector<std::string>>& rows) {
  std::string table = "<table:table table:name=\"Lista\">";
  for (const std::vector<std::string>& row : rows) {
    table += "<table:table-row>";
    for (const std::string& text : row) {
      table += "<table:table-cell office:value-type=\"string\"><text:p>" + text +
               "</text:p></table:table-cell>";
    }
    table += "</table:table-row>";
  }
  table += "</table:table>";
  return OdsOf(
      "<table:table table:name=\"Note\"><table:table-row><table:table-cell "
      "office:value-type=\"string\"><text:p>nota</text:p></table:table-cell></table:table-row>"
      "</table:table>" + table);
}

TEST(FirstRows, TheSheetWithAListIsTheOneAWholeReadingFinds) {
  struct Case {
    int titles;
    bool found;  // the header is among the first 30 rows holding anything
  };
  for (const bool ods : {false, true}) {
    for (const Case c : {Case{29, true}, Case{30, false}}) {
      SCOPED_TRACE(std::string(ods ? "ods, " : "xlsx, ") + std::to_string(c.titles) + " titles");
      const std::vector<std::vector<std::string>> rows = ListBelow(c.titles);
      const std::string bytes = ods ? Ods(rows) : Xlsx(rows);
      EXPECT_EQ(zet::lists::SheetsWithList(bytes, ods),
                c.found ? std::vector<std::string>{"Lista"} : std::vector<std::string>{});
      const zet::lists::OpenOutcome whole =
          zet::lists::Document::FromBytes(bytes, ods ? "lista.ods" : "lista.xlsx");
      EXPECT_EQ(whole.document != nullptr, c.found) << whole.refusal;
      if (c.found) {
        EXPECT_EQ(whole.laterSheet, "Lista");
      }
      // The rows read stop at the header's.
      const std::vector<std::vector<zet::lists::Cell>> first =
          zet::lists::FirstRows(bytes, ods, "Lista", 30);
      ASSERT_EQ(first.size(), std::size_t{31});
      EXPECT_EQ(first.back().front().text, c.found ? "cognome" : "titolo 30");
    }
  }
}

}  // namespace
