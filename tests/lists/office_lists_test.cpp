// Lists as offices keep them (make_office_lists.py: titles above the header, the list on a later
// sheet, headers as people spell them, a state column, serial dates, a totals row, and their CSV
// exports): no wrong code, and every other cell as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lists/text_source.h"
#include "lists/csv.h"
#include "lists/document.h"
#include "lists/real_archive.h"
#include "lists/stream.h"
#include "lists/table.h"
#include "lists/workbook_files.h"
#include "package.h"

namespace {

using zet::lists::Document;
using zet::lists::Outcome;
using zet::testing::Image;
using zet::testing::ReadBack;
using zet::testing::TempDir;

const std::string kData = ZET_LISTS_DATA;

struct Opened {
  zet::lists::OpenOutcome outcome;
  Document& list() { return *outcome.document; }
};

Opened Computed(const std::string& path, zet::lists::OpenOptions options = {}) {
  Opened o{Document::Open(path, options)};
  EXPECT_TRUE(o.outcome.document) << path << ": " << o.outcome.refusal;
  if (o.outcome.document) {
    EXPECT_TRUE(o.outcome.document->ComputeAll(Image()));
  }
  return o;
}

// The row of a surname.
std::size_t RowOf(const Document& list, const std::string& surname) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.row(i).fields[zet::lists::kSurname] == surname) return i;
  }
  ADD_FAILURE() << surname << " not in the list";
  return 0;
}

using zet::testing::Source;

std::string Slurp(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

struct Streamed {
  zet::lists::StreamOutcome outcome;
  std::vector<std::vector<std::string>> rows;  // the output read back
};

Streamed Stream(const std::string& text) {
  Streamed s;
  std::string out;
  s.outcome = zet::lists::StreamList(Image(), Source(text),
                                     [&out](std::string_view b) { out.append(b); }, {});
  zet::lists::CsvReader reader(Source(out));
  std::vector<std::string> fields;
  if (reader.ReadHeader(fields) == zet::lists::HeaderRead::Read) {
    s.rows.push_back(fields);
    while (reader.ReadRecord(fields)) s.rows.push_back(fields);
  }
  return s;
}

// What each person of the payroll must become, in the workbook and in its CSV export alike.
struct Expect {
  std::string surname;
  Outcome outcome;
  std::string code;  // when ok
};
const std::vector<Expect> kPayroll = {
    // PR is the province: MONTECCHIO of Reggio, not of Terni; LUGO of Vicenza, not of Ravenna.
    {"Verdi", Outcome::Ok, "VRDPLA71C14F463J"},
    {"Sartori", Outcome::Ok, "SRTLSE83E42E731E"},
    // ROMA is in no province MI: never passed as ROMA (RM).
    {"Conti", Outcome::NonTrovato, ""},
    {"Gallo", Outcome::Ok, "GLLSRA90A71A944P"},
};

// Lists whose column was once ignored, giving a code of another place marked ok.
TEST(OfficeLists, NoCodeFromAColumnLeftUnread) {
  struct Case {
    std::string list;
    std::string code;
  };
  const std::vector<Case> cases = {
      // PR = RE: MONTECCHIO EMILIA, never MONTECCHIO (TR).
      {"cognome,nome,data,sesso,comune,PR\nVerdi,Paolo,14/03/1971,M,Montecchio,RE\n",
       "VRDPLA71C14F463J"},
      // Stato estero = Egitto: born in Egypt, never in ALESSANDRIA (AL).
      {"cognome,nome,data,sesso,Luogo di nascita,Stato estero\n"
       "Hassan,Ahmed,12/05/1978,M,Alessandria,EGITTO\n",
       "HSSHMD78E12Z336J"},
  };
  for (const Case& c : cases) {
    const Streamed s = Stream(c.list);
    ASSERT_EQ(s.rows.size(), 2u) << c.list << s.outcome.refusal;
    EXPECT_EQ(s.rows[1][6], c.code) << c.list << s.rows[1][8];
    zet::lists::OpenOutcome opened = Document::FromBytes(c.list, "list.csv");
    ASSERT_TRUE(opened.document) << opened.refusal;
    opened.document->ComputeAll(Image());
    EXPECT_EQ(opened.document->result(0).code, c.code) << c.list;
  }
}

TEST(OfficeLists, PayrollOnItsSecondSheetUnderTitles) {
  Opened o = Computed(kData + "/uffici-paghe.xlsx");
  ASSERT_TRUE(o.outcome.document);
  EXPECT_EQ(o.outcome.laterSheet, "Dipendenti");
  EXPECT_EQ(zet::lists::SheetsWithList(Slurp(kData + "/uffici-paghe.xlsx"), false),
            std::vector<std::string>{"Dipendenti"});
  EXPECT_EQ(zet::lists::SheetsWithList(Slurp(kData + "/uffici-caf.ods"), true),
            std::vector<std::string>{"Assistiti"});
  const zet::lists::Header& header = o.list().header();
  EXPECT_EQ(header.line, 4u) << "below the merged title and the Aggiornato al line";
  EXPECT_EQ(header.at[zet::lists::kProvince], 5);
  for (const Expect& e : kPayroll) {
    const zet::lists::RowResult& r = o.list().result(RowOf(o.list(), e.surname));
    EXPECT_EQ(r.outcome, e.outcome) << e.surname << ": " << r.message;
    EXPECT_EQ(r.code, e.code) << e.surname;
  }
  // A birth date typed as its serial number, in a workbook counting from 1900.
  EXPECT_EQ(o.list().result(RowOf(o.list(), "Moretti")).code, "MRTNNA85T64G337M");
  // The totals row: kept, no outcome, counted apart.
  const zet::lists::Summary s = o.list().summary();
  EXPECT_EQ(s.notPerson, 1u);
  EXPECT_EQ(s.unused, (std::vector<std::string>{"Matricola", "Note"}));
  EXPECT_NE(zet::lists::SummaryLine(s).find("1 di totale; colonne non usate: Matricola, Note"),
            std::string::npos)
      << zet::lists::SummaryLine(s);

  const TempDir dir;
  ASSERT_TRUE(o.list().Save(dir / "out.xlsx").saved);
  const nlohmann::json before = ReadBack(kData + "/uffici-paghe.xlsx", "Dipendenti");
  const nlohmann::json after = ReadBack(dir / "out.xlsx", "Dipendenti");
  EXPECT_EQ(ReadBack(dir / "out.xlsx")["rows"], ReadBack(kData + "/uffici-paghe.xlsx")["rows"])
      << "the first sheet untouched";
  const auto& in = before["rows"];
  const auto& out = after["rows"];
  ASSERT_EQ(in.size(), out.size());
  for (std::size_t r = 0; r < in.size(); ++r) {
    for (std::size_t c = 0; c < in[r].size(); ++c) EXPECT_EQ(out[r][c], in[r][c]) << r << "," << c;
    const bool person = r > 3 && !in[r][0].get<std::string>().empty() && in[r][0] != "TOTALE";
    // Titles, the totals row and blank rows get nothing; the header and each person the three.
    for (std::size_t c = in[r].size(); c < out[r].size(); ++c) {
      if (!(person || r == 3)) {
        EXPECT_EQ(out[r][c], "") << "row " << r + 1;
      }
    }
    if (person || r == 3) {
      EXPECT_EQ(out[r].size(), 11u) << "row " << r + 1;
    }
  }
}

TEST(OfficeLists, PayrollCsvExportAsTheWorkbook) {
  const std::string text = Slurp(kData + "/uffici-paghe.csv");
  const Streamed s = Stream(text);
  ASSERT_EQ(s.outcome.refusal, "");
  ASSERT_GE(s.rows.size(), 12u);
  // The rows above the header come back as they were.
  EXPECT_EQ(s.rows[0][0], "Ufficio paghe - elenco dipendenti");
  EXPECT_EQ(s.rows[1][1], "01/03/2024");
  EXPECT_EQ(s.rows[3][10], "messaggio");
  for (const Expect& e : kPayroll) {
    const auto row = std::find_if(s.rows.begin(), s.rows.end(),
                                  [&](const auto& r) { return r[0] == e.surname; });
    ASSERT_NE(row, s.rows.end());
    EXPECT_EQ((*row)[8], e.code) << e.surname << ": " << (*row)[10];
    EXPECT_EQ((*row)[9], std::string(zet::lists::OutcomeWord(e.outcome))) << e.surname;
  }
  const std::vector<std::string>& totals = s.rows.back();
  EXPECT_EQ(totals[0], "TOTALE");
  EXPECT_EQ(totals[9], "") << "no outcome";
  EXPECT_EQ(s.outcome.summary.notPerson, 1u);
}

TEST(OfficeLists, StateColumnCodesThoseBornAbroad) {
  for (const std::string name : {"uffici-caf.ods", "uffici-caf.csv"}) {
    SCOPED_TRACE(name);
    Opened o = Computed(kData + "/" + name);
    ASSERT_TRUE(o.outcome.document);
    struct Born {
      std::string surname;
      Outcome outcome;
      std::string place;  // the code's place, when ok
    };
    const std::vector<Born> cases = {
        {"Hassan", Outcome::Ok, "Z336"},    // ALESSANDRIA, Egitto: not ALESSANDRIA (AL)
        {"Silva", Outcome::Ok, "Z602"},     // SAN PAOLO, Brasile: not SAN PAOLO (BS)
        {"Popescu", Outcome::Ok, "Z129"},   // COSTANZA, Romania: not COSTANZANA
        {"Rossi", Outcome::Ok, "A182"},     // no state: the comune
        {"Bianchi", Outcome::Ok, "H501"},   // Italia: the comune
        {"Ndiaye", Outcome::NonTrovato, ""},
    };
    for (const Born& b : cases) {
      const zet::lists::RowResult& r = o.list().result(RowOf(o.list(), b.surname));
      EXPECT_EQ(r.outcome, b.outcome) << b.surname << ": " << r.message;
      EXPECT_EQ(r.code.size() == 16 ? r.code.substr(11, 4) : "", b.place) << b.surname;
    }
    EXPECT_EQ(o.list().summary().unused, std::vector<std::string>{"Cittadinanza"});
  }
}

TEST(OfficeLists, SerialDatesInEitherDateSystem) {
  // The same pupils, saved by LibreOffice (1900) and by openpyxl counting from 1904.
  std::vector<std::vector<std::string>> codes;
  for (const std::string name : {"uffici-scuola.xlsx", "uffici-scuola-1904.xlsx"}) {
    Opened o = Computed(kData + "/" + name);
    ASSERT_TRUE(o.outcome.document) << name;
    EXPECT_EQ(o.list().header().line, 3u);
    EXPECT_EQ(o.list().summary().Status(), 0) << name;
    codes.emplace_back();
    for (std::size_t i = 0; i < o.list().size(); ++i) codes.back().push_back(o.list().result(i).code);
  }
  EXPECT_EQ(codes[0], (std::vector<std::string>{"SPSCHR11B54F839I", "GRCMTT10S03G273W",
                                                "LPZMRA11H61Z131K"}));
  EXPECT_EQ(codes[1], codes[0]);
}

// An .ods counts its serials from the null date in its settings: LibreOffice's 30/12/1899 when
// none is given (a day before Excel's until March 1900), 1904 as Excel's; another day's numbers
// are no dates, never a wrong one.
TEST(OfficeLists, SerialDatesOfAnOdsFromItsNullDate) {
  const auto text = [](const char* t) {
    return std::string("<table:table-cell office:value-type=\"string\"><text:p>") + t +
           "</text:p></table:table-cell>";
  };
  struct Case {
    const char* nullDate;  // empty: no settings
    const char* serial;
    const char* code;      // empty: an error, no code
  };
  const Case cases[] = {
      {"", "29221", "RSSMRA80A01H501U"},
      {"", "2", "RSSMRA00A01H501C"},
      {"1899-12-30", "61", "RSSMRA00C01H501G"},
      {"1904-01-01", "27759", "RSSMRA80A01H501U"},
      {"1900-01-01", "29221", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nullDate) + " " + c.serial);
    const std::string settings =
        *c.nullDate ? std::string("<table:calculation-settings><table:null-date table:date-value=\"") +
                          c.nullDate + "\"/></table:calculation-settings>"
                    : std::string();
    const std::string table =
        settings + "<table:table table:name=\"Foglio\"><table:table-row>" + text("cognome") +
        text("nome") + text("data di nascita") + text("sesso") + text("comune") +
        text("provincia") + "</table:table-row><table:table-row>" + text("Rossi") + text("Mario") +
        "<table:table-cell office:value-type=\"float\" office:value=\"" + c.serial +
        "\"><text:p>" + c.serial + "</text:p></table:table-cell>" + text("M") + text("Roma") +
        text("RM") + "</table:table-row></table:table>";
    zet::lists::OpenOutcome opened =
        Document::FromBytes(zet::testing::OdsOf(table), "lista.ods");
    ASSERT_TRUE(opened.document) << opened.refusal;
    ASSERT_TRUE(opened.document->ComputeAll(Image()));
    const zet::lists::RowResult& r = opened.document->result(0);
    EXPECT_EQ(r.code, c.code) << r.message;
    EXPECT_EQ(r.outcome, *c.code ? Outcome::Ok : Outcome::Errore) << r.message;
  }
}

TEST(OfficeLists, BothDateOrdersInOneColumnAreRefused) {
  // LibreOffice under an English locale: month-first default cells, day-first formatted ones.
  const std::string text = Slurp(kData + "/uffici-us.csv");
  const std::string said =
      "la colonna Data di nascita mescola date giorno/mese/anno (riga 4: 14/03/1971) e date "
      "mese/giorno/anno (riga 3: 06/30/1975)";
  const Streamed s = Stream(text);
  EXPECT_TRUE(s.outcome.refusal.starts_with(said)) << s.outcome.refusal;
  const zet::lists::OpenOutcome opened = Document::FromBytes(text, "uffici-us.csv");
  EXPECT_FALSE(opened.document);
  EXPECT_TRUE(opened.refusal.starts_with(said)) << opened.refusal;
  // Nor when told month-first: the day-first dates would then be read swapped.
  const zet::lists::OpenOutcome told =
      Document::FromBytes(text, "uffici-us.csv", {.sheet = "", .monthFirst = true, .verify = false});
  EXPECT_FALSE(told.document);
}

TEST(OfficeLists, TotalsAndEmptyLinesChangeNothing) {
  const std::string list =
      "Elenco\r\n"
      "\r\n"
      "cognome,nome,data,sesso,comune,provincia,ore\r\n"
      "Rossi,Mario,01/01/1980,M,Roma,RM,12\r\n"
      "\r\n"
      "Totale,,,,,,12\r\n";
  const std::string expected =
      "Elenco\r\n"
      "\r\n"
      "cognome,nome,data,sesso,comune,provincia,ore,codice_fiscale,esito,messaggio\r\n"
      "Rossi,Mario,01/01/1980,M,Roma,RM,12,RSSMRA80A01H501U,ok,ROMA (RM)\r\n"
      "\r\n"
      "Totale,,,,,,12,,,\r\n";
  std::string streamed;
  const zet::lists::StreamOutcome s = zet::lists::StreamList(
      Image(), Source(list), [&](std::string_view b) { streamed.append(b); }, {});
  EXPECT_EQ(streamed, expected);
  EXPECT_EQ(s.summary.Status(), 0) << zet::lists::SummaryLine(s.summary);
  zet::lists::OpenOutcome opened = Document::FromBytes(list, "list.csv");
  ASSERT_TRUE(opened.document) << opened.refusal;
  opened.document->ComputeAll(Image());
  EXPECT_EQ(opened.document->Bytes(zet::lists::Kind::Csv).bytes, expected);
  EXPECT_EQ(opened.document->summary().Status(), 0);
  EXPECT_EQ(opened.document->result(2).outcome, Outcome::NonPersona);
}

// A count under an empty code column is the totals row's, not the column's: the codes still go
// into that column, and the count stays.
TEST(OfficeLists, AFormulaInTheTotalsRowLeavesTheCodeColumnToTheCodes) {
  const auto cell = [](const char* at, const char* text) {
    return std::string("<c r=\"") + at + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
  };
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\">" + cell("A1", "Cognome") + cell("B1", "Nome") + cell("C1", "Data di nascita") +
      cell("D1", "Sesso") + cell("E1", "Comune") + cell("F1", "Codice fiscale") + "</row>"
      "<row r=\"2\">" + cell("A2", "Rossi") + cell("B2", "Mario") + cell("C2", "01/01/1980") +
      cell("D2", "M") + cell("E2", "Roma") + "</row>"
      "<row r=\"3\">" + cell("A3", "Totale") + "<c r=\"F3\"><f>COUNTA(F2:F2)</f><v>0</v></c></row>"
      "</sheetData></worksheet>";
  zet::lists::OpenOutcome opened = Document::FromBytes(zet::testing::XlsxOf(sheet), "lista.xlsx");
  ASSERT_TRUE(opened.document) << opened.refusal;
  Document& list = *opened.document;
  ASSERT_TRUE(list.ComputeAll(Image()));
  for (const std::string& w : list.warnings()) EXPECT_EQ(w.find("formule"), std::string::npos) << w;
  EXPECT_EQ(list.result(1).outcome, Outcome::NonPersona);
  const TempDir dir;
  ASSERT_TRUE(list.Save(dir / "lista.xlsx").saved);
  // Read again by the list core: this handmade package has no parts a spreadsheet program needs.
  const zet::lists::OpenOutcome back = Document::Open(dir / "lista.xlsx", {.sheet = "", .monthFirst = false, .verify = true});
  ASSERT_TRUE(back.document) << back.refusal;
  EXPECT_EQ(back.document->row(0).code, "RSSMRA80A01H501U");
  const std::string written = zet::testing::EntryOf(Slurp(dir / "lista.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_NE(written.find("<f>COUNTA(F2:F2)</f>"), std::string::npos) << written;
  EXPECT_NE(written.find("<c r=\"F2\""), std::string::npos) << written;
}

TEST(OfficeLists, OnlyATotalsRowIsSetApart) {
  const zet::lists::Shape shape =
      zet::lists::ShapeOf({"cognome", "nome", "data", "sesso", "comune", "ore"}, false);
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"TOTALE", "", "", "", "", "12"}, true},
      {{"", "", "", "", "", "1.234,50"}, true},
      // A person with fields missing is an error to see, never set apart.
      {{"Bianchi", "Anna", "", "", "Roma", "8"}, false},
      {{"Totale", "", "", "", "Roma", "8"}, false},
      {{"Vedi le note sotto", "", "", "", "", ""}, false},
      {{"Totale", "generale", "", "", "", "8"}, false},
  };
  for (const auto& [fields, apart] : cases) {
    zet::lists::Row row;
    zet::lists::RowOf(fields, shape, 2, row);
    EXPECT_EQ(row.notPerson, apart) << fields[0];
  }
}

TEST(OfficeLists, ATitleWithoutSeparatorLeavesTheSeparatorToTheList) {
  const std::string list =
      "Elenco dei soci\n"
      "Cognome;Nome;Data;Sesso;Comune;Provincia\n"
      "Rossi;Mario;01/01/1980;M;Roma;RM\n";
  const std::string expected =
      "Elenco dei soci\n"
      "Cognome;Nome;Data;Sesso;Comune;Provincia;codice_fiscale;esito;messaggio\n"
      "Rossi;Mario;01/01/1980;M;Roma;RM;RSSMRA80A01H501U;ok;ROMA (RM)\n";
  std::string streamed;
  zet::lists::StreamList(Image(), Source(list), [&](std::string_view b) { streamed.append(b); },
                         {});
  EXPECT_EQ(streamed, expected);
  zet::lists::OpenOutcome opened = Document::FromBytes(list, "soci.csv");
  ASSERT_TRUE(opened.document) << opened.refusal;
  opened.document->ComputeAll(Image());
  EXPECT_EQ(opened.document->Bytes(zet::lists::Kind::Csv).bytes, expected);
}

}  // namespace
