// Lists in sheets written by hand, a few cells each, computed and saved through the document:
// every person read as the sheet holds them, every code where a reader shows it, and what the
// sheet declares of itself still true once the new cells are in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/document.h"
#include "lists/package.h"
#include "lists/real_archive.h"
#include "lists/workbook.h"
#include "lists/workbook_parts.h"

namespace {

using zet::lists::Document;
using zet::lists::Outcome;
using zet::testing::EntryOf;
using zet::testing::Image;
using zet::testing::OdsOf;
using zet::testing::XlsxOf;

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

// The list computed and saved as its own kind.
std::string Saved(const std::string& bytes, const std::string& name,
                  std::unique_ptr<Document>* kept = nullptr) {
  zet::lists::OpenOutcome opened = Document::FromBytes(bytes, name);
  EXPECT_TRUE(opened.document) << opened.refusal;
  if (!opened.document) return {};
  EXPECT_TRUE(opened.document->ComputeAll(Image()));
  const zet::lists::Written written = opened.document->Bytes(*zet::lists::KindOf(name));
  const std::string& saved = written.bytes;
  EXPECT_EQ(written.failure, "");
  if (kept) *kept = std::move(opened.document);
  return saved;
}

std::vector<std::vector<std::string>> Texts(const std::string& saved, bool ods) {
  const zet::lists::WorkbookOpen again = zet::lists::OpenWorkbook(saved, ods, "");
  EXPECT_TRUE(again.book) << again.failure;
  std::vector<std::vector<std::string>> out;
  if (!again.book) return out;
  for (const auto& row : again.book->Rows()) {
    std::vector<std::string>& texts = out.emplace_back();
    for (const zet::lists::Cell& cell : row) texts.push_back(cell.text);
  }
  return out;
}

std::string OdsCell(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell" + attributes + " office:value-type=\"string\"><text:p>" + text +
         "</text:p></table:table-cell>";
}

std::string OdsRow(const std::vector<std::string>& texts, const std::string& attributes = "") {
  std::string row = "<table:table-row" + attributes + ">";
  for (const std::string& t : texts) row += OdsCell(t);
  return row + "</table:table-row>";
}

const std::vector<std::string> kHeader = {"cognome", "nome", "data", "sesso", "comune", "provincia"};
const std::vector<std::string> kRossi = {"Rossi", "Mario", "01/01/1980", "M", "Roma", "RM"};

// Equal rows written once with a repeat are as many people, each with its code.
TEST(SheetLists, RepeatedOdsRowsAreEachAPerson) {
  const std::string table = "<table:table table:name=\"F\">" + OdsRow(kHeader) +
                            OdsRow(kRossi, " table:number-rows-repeated=\"2\"") +
                            OdsRow({"Bianchi", "Anna", "21/04/1980", "F", "Milano", "MI"}) +
                            "</table:table>";
  std::unique_ptr<Document> list;
  const std::string saved = Saved(OdsOf(table), "lista.ods", &list);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  const std::vector<std::uint64_t> lines = {2, 3, 4};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list->row(i).line, lines[i]);
  EXPECT_EQ(list->summary().ok, 3u);
  const auto rows = Texts(saved, true);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][6], "codice_fiscale");
  EXPECT_EQ(rows[1][6], "RSSMRA80A01H501U");
  EXPECT_EQ(rows[2][6], "RSSMRA80A01H501U");
  EXPECT_EQ(rows[3][6], "BNCNNA80D61F205C");
}

// A cell a merge covers shows nothing: one that gets a text is written as a cell of its own.
TEST(SheetLists, ACoveredOdsCellThatGetsATextIsShown) {
  const std::string table =
      "<table:table table:name=\"F\"><table:table-row>" +
      OdsCell("m", " table:number-columns-spanned=\"2\"") +
      "<table:covered-table-cell/></table:table-row></table:table>";
  zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(OdsOf(table), true, "");
  ASSERT_TRUE(opened.book) << opened.failure;
  opened.book->Put(0, 1, "codice");
  const zet::lists::Written written = opened.book->Save();
  const std::string content = EntryOf(written.bytes, "content.xml");
  ASSERT_FALSE(content.empty()) << written.failure;
  EXPECT_EQ(content.find("covered-table-cell"), std::string::npos) << content;
  EXPECT_NE(content.find("<text:p>codice</text:p></table:table-cell>"), std::string::npos) << content;
}

// The columns a table declares, repeats added up; -1 when one declares none (a repeat of 0).
long DeclaredColumns(const std::string& content) {
  long total = 0;
  for (std::size_t at = content.find("<table:table-column"); at != std::string::npos;
       at = content.find("<table:table-column", at + 1)) {
    const std::string tag = content.substr(at, content.find('>', at) - at);
    constexpr std::string_view kRepeat = "table:number-columns-repeated=\"";
    const std::size_t r = tag.find(kRepeat);
    const long n = r == std::string::npos ? 1 : std::stol(tag.substr(r + kRepeat.size()));
    if (n < 1) return -1;
    total += n;
  }
  return total;
}

// Every column used is declared, once: new ones past the declared, none for a cell within them.
TEST(SheetLists, OdsColumnsStayDeclared) {
  const std::string table =
      "<table:table table:name=\"F\"><table:table-column table:number-columns-repeated=\"3\"/>" +
      OdsRow({"a", "b", "c"}) + "</table:table>";
  const struct {
    std::size_t column;
    long declared;
  } cases[] = {{1, 3}, {2, 3}, {5, 6}};
  for (const auto& c : cases) {
    zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(OdsOf(table), true, "");
    ASSERT_TRUE(opened.book) << opened.failure;
    opened.book->Put(0, c.column, "x");
    const std::string content = EntryOf(opened.book->Save().bytes, "content.xml");
    EXPECT_EQ(DeclaredColumns(content), c.declared) << "a put in column " << c.column << ": " << content;
  }
}

// A formula whose value is empty still holds its cell: the new columns go past it.
TEST(SheetLists, NewColumnsGoPastAnEmptyFormula) {
  const std::string header =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>cognome</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>nome</t></is></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>data</t></is></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t>sesso</t></is></c>"
      "<c r=\"E1\" t=\"inlineStr\"><is><t>comune</t></is></c></row>";
  const std::string xlsx =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
      header +
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Rossi</t></is></c>"
      "<c r=\"B2\" t=\"inlineStr\"><is><t>Mario</t></is></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><t>01/01/1980</t></is></c>"
      "<c r=\"D2\" t=\"inlineStr\"><is><t>M</t></is></c>"
      "<c r=\"E2\" t=\"inlineStr\"><is><t>Roma</t></is></c>"
      "<c r=\"F2\" t=\"str\"><f>IF(A2=\"\",\"x\",\"\")</f><v></v></c></row>"
      // Below the list, a row of such formulas only: no row of the list.
      "<row r=\"3\"><c r=\"F3\" t=\"str\"><f>IF(A3=\"\",\"\",\"x\")</f><v></v></c></row>"
      "</sheetData></worksheet>";
  std::unique_ptr<Document> list;
  const auto rows = Texts(Saved(XlsxOf(xlsx), "lista.xlsx", &list), false);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 1u);
  EXPECT_EQ(list->summary().Status(), 0);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 9u);
  EXPECT_EQ(rows[0][6], "codice_fiscale");
  EXPECT_EQ(rows[1][6], "RSSMRA80A01H501U");

  const std::string ods =
      "<table:table table:name=\"F\">" + OdsRow({"cognome", "nome", "data", "sesso", "comune"}) +
      "<table:table-row>" + OdsCell("Rossi") + OdsCell("Mario") + OdsCell("01/01/1980") +
      OdsCell("M") + OdsCell("Roma") +
      "<table:table-cell table:formula=\"of:=IF([.A2]=&quot;&quot;;&quot;x&quot;;&quot;&quot;)\" "
      "office:value-type=\"string\" office:string-value=\"\"/></table:table-row></table:table>";
  const auto odsRows = Texts(Saved(OdsOf(ods), "lista.ods"), true);
  ASSERT_EQ(odsRows.size(), 2u);
  ASSERT_GE(odsRows[0].size(), 7u);
  EXPECT_EQ(odsRows[0][6], "codice_fiscale");
  EXPECT_EQ(odsRows[1][6], "RSSMRA80A01H501U");
}

// The sheet's dimension covers the new columns; a new header cell wears its neighbour's style.
TEST(SheetLists, XlsxDimensionAndHeaderStyleFollowTheNewColumns) {
  std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<dimension ref=\"A1:F2\"/><sheetData><row r=\"1\">";
  for (std::size_t c = 0; c < kHeader.size(); ++c) {
    sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "1\" s=\"1\" t=\"inlineStr\"><is><t>" +
             kHeader[c] + "</t></is></c>";
  }
  sheet += "</row><row r=\"2\">";
  for (std::size_t c = 0; c < kRossi.size(); ++c) {
    sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "2\" t=\"inlineStr\"><is><t>" +
             kRossi[c] + "</t></is></c>";
  }
  sheet += "</row></sheetData></worksheet>";
  const std::string part = EntryOf(Saved(XlsxOf(sheet), "lista.xlsx"), kSheetPart);
  EXPECT_NE(part.find("<dimension ref=\"A1:I2\"/>"), std::string::npos) << part;
  EXPECT_NE(part.find("<c r=\"G1\" s=\"1\" t=\"inlineStr\"><is><t>codice_fiscale</t>"),
            std::string::npos)
      << part;
}

// Rows stand in order: a row number met twice is a sheet not to write into.
TEST(SheetLists, ARowNumberTwiceIsRefused) {
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>c</t></is></c></row>"
      "</sheetData></worksheet>";
  const zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(XlsxOf(sheet), false, "");
  EXPECT_FALSE(opened.book);
  EXPECT_NE(opened.failure.find("xl/worksheets/sheet1.xml"), std::string::npos) << opened.failure;
}

// A title merged across more columns than the header has: the new columns go past its reach,
// not under it, where no one would see them.
TEST(SheetLists, NewOdsColumnsGoPastAMergedTitle) {
  const std::string table =
      "<table:table table:name=\"F\"><table:table-row>" +
      OdsCell("Elenco", " table:number-columns-spanned=\"8\"") +
      "<table:covered-table-cell table:number-columns-repeated=\"7\"/></table:table-row>" +
      OdsRow(kHeader) + OdsRow(kRossi) + "</table:table>";
  const auto rows = Texts(Saved(OdsOf(table), "lista.ods"), true);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[1].size(), 11u);
  EXPECT_EQ(rows[1][8], "codice_fiscale");
  EXPECT_EQ(rows[2][8], "RSSMRA80A01H501U");
}

// Cells stand in order within their row: a sheet whose do not is not written into.
TEST(SheetLists, CellsOutOfOrderAreRefused) {
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\"><c r=\"C1\" t=\"inlineStr\"><is><t>c</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row></sheetData></worksheet>";
  EXPECT_FALSE(zet::lists::OpenWorkbook(XlsxOf(sheet), false, "").book);
}

// A workbook's day numbers as its date system counts them: from 1900, with the 29th of February
// 1900 that never was (day 60, no day), or from 1904.
TEST(SheetLists, SerialDaysInEitherSystem) {
  const struct {
    double serial;
    bool from1904;
    const char* day;
  } cases[] = {
      {1, false, "01/01/1900"},     {59, false, "28/02/1900"}, {60, false, ""},
      {61, false, "01/03/1900"},    {0, false, ""},            {29281, false, "01/03/1980"},
      {29281.75, false, "01/03/1980"}, {0, true, "01/01/1904"}, {27819, true, "01/03/1980"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zet::lists::parts::SerialDayText(c.serial, c.from1904), c.day)
        << c.serial << (c.from1904 ? " from 1904" : "");
  }
}

// A number cell read as the sheet holds it, every digit kept.
TEST(SheetLists, NumbersKeepTheirDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"45000", "45000"}, {"1234567.89", "1234567.89"}, {"0.1", "0.1"}, {"-2.5", "-2.5"},
      {"1E3", "1000"}};
  for (const auto& [raw, text] : cases) EXPECT_EQ(zet::lists::parts::NumberText(raw), text) << raw;
}

// An edit of one field of a row leaves its other cells as they were: a formula stays a formula,
// and a date typed as its serial number (General format) stays a number a formula can read.
TEST(SheetLists, AnEditLeavesTheRowsOtherCellsAsTheyWere) {
  const auto text = [](const char* at, const char* t) {
    return "<c r=\"" + std::string(at) + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
  };
  const std::string formula = "<c r=\"A2\" t=\"str\"><f>UPPER(\"rossi\")</f><v>ROSSI</v></c>";
  const std::string serial = "<c r=\"C2\"><v>29221</v></c>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {formula + text("B2", "Mario") + text("C2", "01/01/1980"), formula},
      {text("A2", "Rossi") + text("B2", "Mario") + serial, serial},
  };
  for (const auto& [cells, kept] : cases) {
    std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"1\">";
    for (std::size_t c = 0; c < 5; ++c) {
      sheet += text((std::string(1, static_cast<char>('A' + c)) + "1").c_str(), kHeader[c].c_str());
    }
    sheet += "</row><row r=\"2\">" + cells + text("D2", "M") + text("E2", "Rma") +
             "</row></sheetData></worksheet>";
    zet::lists::OpenOutcome opened = Document::FromBytes(XlsxOf(sheet), "lista.xlsx");
    ASSERT_TRUE(opened.document) << opened.refusal;
    Document& list = *opened.document;
    ASSERT_TRUE(list.ComputeAll(Image()));
    EXPECT_EQ(list.result(0).outcome, Outcome::NonTrovato);
    zet::lists::Row edited = list.row(0);
    ASSERT_EQ(edited.fields[zet::lists::kBirthDate], "01/01/1980");
    edited.fields[zet::lists::kComune] = "Roma";
    EXPECT_EQ(list.Recompute(0, Image(), edited).code, "RSSMRA80A01H501U");
    const std::string part = EntryOf(list.Bytes(zet::lists::Kind::Xlsx).bytes, kSheetPart);
    EXPECT_NE(part.find(kept), std::string::npos) << part;
    EXPECT_NE(part.find("<t>Roma</t>"), std::string::npos) << part;
  }
}

}  // namespace
