// Workbooks made to hurt the reader: each gets a clear refusal or the right reading, in memory
// bounded by the budget and never past the sheet's last column. The budget is made small here,
// so that a refusal comes after megabytes rather than gigabytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lists/document.h"
#include "lists/memory.h"
#include "lists/package.h"
#include "lists/real_archive.h"
#include "lists/stream.h"
#include "lists/workbook.h"

namespace {

using zet::testing::OdsOf;
using zet::testing::XlsxOf;
using zet::testing::ZipOf;

constexpr std::string_view kSheetOpen =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
constexpr std::string_view kSheetClose = "</sheetData></worksheet>";

std::string HeaderRow() {
  return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>cognome</t></is></c></row>";
}

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override { zet::lists::SetCellBudget(std::size_t{64} << 20); }
  void TearDown() override { zet::lists::SetCellBudget(0); }
};

std::string Refusal(const std::string& package, bool ods) {
  const zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(package, ods, "");
  return opened.book ? std::string() : opened.failure;
}

TEST_F(Hostile, CellsPastTheBudgetAreRefusedNamingTheSheet) {
  // One long shared string on many rows; one long .ods text repeated along its row.
  const std::string big(std::size_t{1} << 20, 'x');
  std::string shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<si><t>" + big + "</t></si></sst>";
  std::string sheet(kSheetOpen);
  for (int r = 1; r <= 200; ++r) {
    sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
             "\" t=\"s\"><v>0</v></c></row>";
  }
  sheet += kSheetClose;
  const std::string xlsx = ZipOf({{"xl/workbook.xml",
                                   "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Foglio\" "
                                   "r:id=\"rId1\"/></sheets></workbook>"},
                                  {"xl/_rels/workbook.xml.rels",
                                   "<Relationships><Relationship Id=\"rId1\" "
                                   "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                                  {"xl/sharedStrings.xml", shared},
                                  {"xl/worksheets/sheet1.xml", sheet}});
  const std::string spaces =
      "<table:table table:name=\"Spazi\"><table:table-row><table:table-cell "
      "table:number-columns-repeated=\"16384\" office:value-type=\"string\"><text:p>"
      "<text:s text:c=\"65536\"/>x</text:p></table:table-cell></table:table-row></table:table>";
  const std::string manySpaces =
      "<table:table table:name=\"Spazi\"><table:table-row><table:table-cell "
      "office:value-type=\"string\"><text:p>" +
      [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "<text:s text:c=\"65536\"/>";
        return s;
      }() + "</text:p></table:table-cell></table:table-row></table:table>";
  const std::string tail = " non sta nella memoria concessa a una lista (64 MB)";
  EXPECT_EQ(Refusal(xlsx, false).find("il foglio xl/worksheets/sheet1.xml" + tail), 0u)
      << Refusal(xlsx, false);
  EXPECT_EQ(Refusal(OdsOf(spaces), true).find("il foglio Spazi" + tail), 0u)
      << Refusal(OdsOf(spaces), true);
  EXPECT_EQ(Refusal(OdsOf(manySpaces), true).find("il foglio Spazi" + tail), 0u)
      << Refusal(OdsOf(manySpaces), true);
}

TEST_F(Hostile, ANoteFarRightWidensItsOwnRowOnly) {
  // A note at XFD beside the header, then many rows of a list: read within the budget.
  std::string sheet(kSheetOpen);
  sheet += "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>cognome</t></is></c>"
           "<c r=\"XFD1\" t=\"inlineStr\"><is><t>nota</t></is></c></row>";
  for (int r = 2; r <= 20000; ++r) {
    sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
             "\" t=\"inlineStr\"><is><t>Rossi</t></is></c></row>";
  }
  sheet += kSheetClose;
  zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(XlsxOf(sheet), false, "");
  ASSERT_TRUE(opened.book) << opened.failure;
  EXPECT_EQ(opened.book->Rows().size(), 20000u);
  EXPECT_EQ(opened.book->Rows()[1].size(), 1u);
}

TEST_F(Hostile, NoColumnIsWrittenPastTheLast) {
  // A note at the last column, a text repeated to the end of its row: no room for a code.
  std::string sheet(kSheetOpen);
  sheet += HeaderRow() + "<row r=\"2\"><c r=\"XFD2\" t=\"inlineStr\"><is><t>nota</t></is></c></row>";
  sheet += kSheetClose;
  const std::string table =
      "<table:table table:name=\"F\"><table:table-row><table:table-cell "
      "table:number-columns-repeated=\"20000\" office:value-type=\"string\"><text:p>n</text:p>"
      "</table:table-cell></table:table-row></table:table>";
  for (const auto& [package, ods] : {std::pair{XlsxOf(sheet), false}, std::pair{OdsOf(table), true}}) {
    zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(package, ods, "");
    ASSERT_TRUE(opened.book) << opened.failure;
    opened.book->Put(0, 16384, "codice fiscale");
    const zet::lists::Written saved = opened.book->Save();
    const std::string& failure = saved.failure;
    EXPECT_TRUE(saved.bytes.empty());
    EXPECT_NE(failure.find("non c'\xC3\xA8 posto per le nuove colonne"), std::string::npos) << failure;
  }
}

TEST_F(Hostile, RowsNoSheetCanHaveAreNamed) {
  for (const char* number : {"0", "-1", "1048577", "2x"}) {
    std::string sheet(kSheetOpen);
    sheet += HeaderRow() + "<row r=\"" + std::string(number) + "\"><c t=\"inlineStr\"><is><t>Rossi"
             "</t></is></c></row>" + std::string(kSheetClose);
    EXPECT_EQ(Refusal(XlsxOf(sheet), false),
              "il foglio xl/worksheets/sheet1.xml ha una riga numerata " + std::string(number) +
                  ", che un foglio non pu\xC3\xB2 avere");
  }
}

TEST_F(Hostile, DateSerialsNoOneIsBornOnAreNumbers) {
  const std::string styles =
      "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"29221", "01/01/1980"}, {"59", "28/02/1900"}, {"61", "01/03/1900"},
      {"0", "0"},             {"60", "60"},          {"1e300", "1e+300"},
      {"-5", "-5"},           {"NaN", "NaN"},        {"inf", "inf"},
      {"3000000", "3000000"},
  };
  for (const auto& [serial, shown] : cases) {
    const std::string sheet = std::string(kSheetOpen) + "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>" +
                              serial + "</v></c></row>" + std::string(kSheetClose);
    const std::string package = ZipOf(
        {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"F\" r:id=\"rId1\"/>"
                             "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
          "</Relationships>"},
         {"xl/styles.xml", styles},
         {"xl/worksheets/sheet1.xml", sheet}});
    const zet::lists::WorkbookOpen opened = zet::lists::OpenWorkbook(package, false, "");
    ASSERT_TRUE(opened.book) << opened.failure;
    EXPECT_EQ(opened.book->Rows().at(0).at(0).text, shown) << serial;
  }
}

// A zip as other readers see it: a name twice, a CRC that does not match (stored or deflated),
// sizes the file cannot hold; each named.
TEST_F(Hostile, AZipOtherReadersWouldReadOtherwiseIsRefused) {
  std::string sheet(kSheetOpen);
  sheet += HeaderRow() + std::string(kSheetClose);
  const std::string good = XlsxOf(sheet);
  // Stored entries, so that their bytes can be changed where they stand.
  const auto stored = [&](const std::string& xml) {
    std::string package = ZipOf({{"xl/worksheets/sheet1.xml", xml}, {"xl/workbook.xml",
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"F\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"}},
                                true);
    return package;
  };
  std::string flipped = stored(sheet);
  const std::size_t at = flipped.find("cognome");
  ASSERT_NE(at, std::string::npos);
  flipped[at] = 'C';
  EXPECT_EQ(Refusal(flipped, false),
            "la parte xl/worksheets/sheet1.xml \xC3\xA8 danneggiata (il controllo CRC non torna)");
  // The same name twice: the central directory's second entry renamed onto the first.
  std::string twice = ZipOf({{"xl/workbook.xml", "a"}, {"xl/workbook.xmm", "b"}});
  std::size_t central = twice.rfind("xl/workbook.xmm");
  twice[central + 14] = 'l';
  EXPECT_EQ(Refusal(twice, false),
            "non \xC3\xA8 una cartella di lavoro leggibile (la parte xl/workbook.xml compare due "
            "volte)");
  // A deflated sheet whose size in the central directory claims 2 GB.
  std::string claim = good;
  const std::size_t entry = claim.rfind("xl/worksheets/sheet1.xml");
  const std::size_t header = claim.rfind("PK\x01\x02", entry);
  ASSERT_NE(header, std::string::npos);
  for (int k = 0; k < 4; ++k) claim[header + 24 + k] = k == 3 ? '\x7F' : '\xF0';
  EXPECT_EQ(Refusal(claim, false),
            "la parte xl/worksheets/sheet1.xml \xC3\xA8 danneggiata (dimensioni maggiori del file)");
}

TEST(HostileFiles, NoRegularFileNoReading) {
  const std::string dir = ::testing::TempDir() + "/zet-hostile-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/lista.xlsx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe with no writer would hold its opener: the refusal comes at the open.
  for (const std::string& path : {std::string("/dev/zero"), fifo}) {
    const zet::lists::OpenOutcome opened = zet::lists::Document::Open(path);
    EXPECT_FALSE(opened.document);
    EXPECT_EQ(opened.refusal, path + ": non \xC3\xA8 un file");
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(zet::lists::Document::Open("lista.fods").refusal,
            "lista.fods: un foglio .fods non si legge; salvarlo come .ods");
}

// What zet-cf streams, as bytes.
std::string Streamed(const std::string& list) {
  std::string out;
  std::size_t at = 0;
  const zet::lists::StreamOutcome outcome = zet::lists::StreamList(
      zet::testing::Image(),
      [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, list.size() - at);
        list.copy(buffer, n, at);
        at += n;
        return n;
      },
      [&](std::string_view bytes) { out.append(bytes); }, {});
  EXPECT_EQ(outcome.refusal, "");
  return out;
}

// One reading of a CSV's encoding: a UTF-8 list with one stray Windows-1252 byte gets the same
// code in the window as in zet-cf, the UTF-8 letters kept.
TEST(HostileFiles, TheWindowAndZetCfReadOneEncoding) {
  const std::string list =
      "cognome;nome;data;sesso;comune\n"
      "L\xC3\x92;Mario;01/01/1980;M;Roma\n"
      "Rossi;Nicol\xF2;01/01/1980;M;Roma\n";
  const zet::lists::OpenOutcome opened = zet::lists::Document::FromBytes(list, "lista.csv");
  ASSERT_TRUE(opened.document) << opened.refusal;
  opened.document->ComputeAll(zet::testing::Image());
  const std::string streamed = Streamed(list);
  for (std::size_t r = 0; r < 2; ++r) {
    const std::string& code = opened.document->result(r).code;
    EXPECT_FALSE(code.empty()) << r;
    EXPECT_NE(streamed.find(";" + code + ";"), std::string::npos) << code << "\n" << streamed;
  }
  EXPECT_EQ(opened.document->row(0).fields[0], "L\xC3\x92");
  EXPECT_EQ(opened.document->result(0).code.substr(0, 3), "LOX");
}

// A list whose lines end in a bare CR comes back with them, from the window and from zet-cf.
TEST(HostileFiles, ACarriageReturnListKeepsItsLineEnds) {
  const std::string list = "cognome;nome;data;sesso;comune\rRossi;Mario;01/01/1980;M;Roma\r";
  const std::string streamed = Streamed(list);
  EXPECT_EQ(streamed.find('\n'), std::string::npos) << streamed;
  EXPECT_NE(streamed.find("RSSMRA80A01H501U"), std::string::npos) << streamed;
  const zet::lists::OpenOutcome opened = zet::lists::Document::FromBytes(list, "lista.csv");
  ASSERT_TRUE(opened.document) << opened.refusal;
  opened.document->ComputeAll(zet::testing::Image());
  const std::string saved = opened.document->Bytes(zet::lists::Kind::Csv).bytes;
  EXPECT_EQ(saved, streamed);
}

}  // namespace
