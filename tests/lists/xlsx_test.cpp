// A large .xlsx sheet, with what could mislead a reader that cut it by its bytes past its middle:
// what it reads and writes back on two cores are what one core reads and writes, and a sheet
// refused is refused alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/package.h"
#include "lists/workbook.h"

namespace {

// A sheet of some megabytes, larger than a second core is started for: middle stands before
// its middle row.
std::string Sheet(bool numbered, const std::string& middle = {}) {
  constexpr int kRows = 30000;
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<dimension ref=\"A1:D30000\"/><sheetData>";
  for (int r = 1; r <= kRows; ++r) {
    if (r == kRows / 2) xml += middle;
    const std::string at = std::to_string(r);
    xml += numbered ? "<row r=\"" + at + "\" spans=\"1:4\">" : std::string("<row spans=\"1:4\">");
    for (const char* column : {"A", "B", "C", "D"}) {
      xml += numbered ? "<c r=\"" + std::string(column) + at + "\" t=\"inlineStr\">"
                      : std::string("<c t=\"inlineStr\">");
      xml += "<is><t>" + std::string(column) + " della riga " + at + "</t></is></c>";
    }
    xml += "</row>";
  }
  return xml + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
               "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

// The row where the second part begins numbered 1: each part in order, the two not.
std::string FirstRowAgainAtTheSplit(std::string sheet) {
  const std::size_t split = sheet.find("<row ", sheet.size() / 2);
  const std::size_t number = sheet.find("r=\"", split) + 3;
  return sheet.replace(number, sheet.find('"', number) - number, "1");
}

// Rows of people inside a comment after the sheet's data, an end of the data among them: larger
// than the sheet, so that its middle falls in the comment.
std::string RowsInACommentAfterTheData(std::string sheet) {
  std::string comment = "<!-- ";
  for (int r = 30001; r <= 70000; ++r) {
    const std::string at = std::to_string(r);
    comment += "<row r=\"" + at + "\"><c r=\"A" + at + "\" t=\"inlineStr\"><is><t>Nascosto " +
               at + "</t></is></c></row>";
  }
  comment += "</sheetData> -->";
  return sheet.insert(sheet.find("</sheetData>") + 12, comment);
}

std::vector<std::vector<std::string>> Texts(const zet::lists::Workbook& book) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : book.Rows()) {
    std::vector<std::string>& texts = out.emplace_back();
    for (const zet::lists::Cell& cell : row) texts.push_back(cell.text);
  }
  return out;
}

TEST(Xlsx, ALargeSheetReadByTwoCoresIsReadAsByOne) {
  // A run of "<row " long enough to hold the middle of the sheet, inside a comment or a text.
  std::string rows;
  for (int i = 0; i < 40000; ++i) rows += "<row x ";
  struct Case {
    const char* what;
    std::string sheet;
  };
  const std::vector<Case> cases = {
      {"numbered rows", Sheet(true)},
      {"rows without numbers", Sheet(false)},
      {"the middle inside a comment", Sheet(true, "<!-- " + rows + " -->")},
      {"the middle inside a processing instruction", Sheet(true, "<?zet " + rows + "?>")},
      {"a row far out of order at the middle", Sheet(true, "<row r=\"90000\"/>")},
      {"the middle inside a CDATA section",
       Sheet(true, "<row r=\"15000\"><c r=\"E15000\" t=\"inlineStr\"><is><t><![CDATA[" + rows +
                       "]]></t></is></c></row>")},
      {"the parts each in order, the whole not", FirstRowAgainAtTheSplit(Sheet(true))},
      {"rows and the data's end inside a comment past it", RowsInACommentAfterTheData(Sheet(true))},
      {"the data's end written with blanks",
       [] {
         std::string sheet = Sheet(true);
         return sheet.replace(sheet.find("</sheetData>"), 12, "</sheetData >");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string package = zet::testing::XlsxOf(c.sheet);
    zet::lists::WorkbookOpen one = zet::testing::OpenOn(1, package, false, "");
    zet::lists::WorkbookOpen two = zet::testing::OpenOn(2, package, false, "");
    ASSERT_EQ(one.book == nullptr, two.book == nullptr) << one.failure << " / " << two.failure;
    EXPECT_EQ(one.failure, two.failure);
    if (!one.book) continue;
    EXPECT_TRUE(Texts(*one.book) == Texts(*two.book));  // thirty thousand rows: no dump
    EXPECT_EQ(two.book->Rows().size(), 30000u);
    // The same cells put, the same bytes written: every row and cell stands where it stood.
    for (zet::lists::WorkbookOpen* opened : {&one, &two}) {
      for (std::size_t r = 0; r < 30010; r += 997) opened->book->Put(r, 2 + r % 5, "nuova");
    }
    const zet::lists::Written writtenOne = one.book->Save(), writtenTwo = two.book->Save();
    const std::string &savedOne = writtenOne.bytes, &savedTwo = writtenTwo.bytes;
    const std::string &failureOne = writtenOne.failure, &failureTwo = writtenTwo.failure;
    EXPECT_EQ(failureOne, failureTwo);
    // The sheets compared, not the packages: each entry carries the time it was written.
    constexpr const char* kSheet = "xl/worksheets/sheet1.xml";
    const std::string sheetOne = zet::testing::EntryOf(savedOne, kSheet);
    EXPECT_FALSE(sheetOne.empty());
    EXPECT_TRUE(sheetOne == zet::testing::EntryOf(savedTwo, kSheet));
  }
}

// Cells and rows that do not say where they stand follow the one before, as a spreadsheet reads
// them.
TEST(Xlsx, CellsWithoutReferencesFollowOneAnother) {
  const std::string cell = "<c t=\"inlineStr\"><is><t>";
  const std::string sheet = "<worksheet><sheetData><row>" + cell + "a</t></is></c>" + cell +
                            "b</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>d</t></is></c>" +
                            cell + "e</t></is></c></row><row>" + cell +
                            "x</t></is></c></row></sheetData></worksheet>";
  const zet::lists::WorkbookOpen opened =
      zet::lists::OpenWorkbook(zet::testing::XlsxOf(sheet), false, "");
  ASSERT_TRUE(opened.book) << opened.failure;
  std::vector<std::vector<std::string>> texts;
  for (const std::vector<zet::lists::Cell>& row : opened.book->Rows()) {
    texts.emplace_back();
    for (const zet::lists::Cell& c : row) texts.back().push_back(c.text);
  }
  EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"a", "b", "", "d", "e"}, {"x"}}));
}

}  // namespace
