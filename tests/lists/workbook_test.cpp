// The two workbooks an office keeps, and their CSV exports, through the list core: every code a
// person can get is right, no wrong code is marked ok, and the written workbook reads back in a
// real reader with everything else kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/window_core.h"
#include "lists/document.h"
#include "lists/stream.h"
#include "lists/real_archive.h"
#include "lists/workbook_files.h"

namespace {

using zet::lists::Document;
using zet::lists::Outcome;

const std::string kData = ZET_LISTS_DATA;

using zet::testing::Image;
using zet::testing::ReadBack;
using zet::testing::TempDir;

std::unique_ptr<Document> Computed(const std::string& path, zet::lists::OpenOptions options = {}) {
  zet::lists::OpenOutcome opened = Document::Open(path, options);
  if (!opened.document) throw std::runtime_error(path + ": " + opened.refusal);
  EXPECT_TRUE(opened.document->ComputeAll(Image()));
  return std::move(opened.document);
}

// Windows-1252 gg/mm/aa of gg/mm/aaaa, for the window.
std::string WindowDate(const std::string& date) { return date.substr(0, 6) + date.substr(8, 2); }

// The rows made hard on purpose, by surname: what each must become.
struct Hard {
  Outcome outcome;
  std::string code;  // the right code, when ok
  std::string said;  // a part of the message
};
const std::map<std::string, Hard> kHard = {
    {"Verdi", {Outcome::Ok, "VRDPLA71C14F463J", "MONTECCHIO EMILIA (RE)"}},
    {"Sciuto", {Outcome::Ok, "SCTGTA68S42G371", "(CT)"}},
    // Two VIGNOLA fit, but in 1984 only the one of Modena existed.
    {"Bellini", {Outcome::Ok, "BLLCRL84L70L885S", "il solo dei 2 luoghi trovati che esisteva"}},
    // Short forms naming one place of the row's province: read so, saying how.
    {"Iori", {Outcome::Avviso, "", "letto come REGGIO NELL'EMILIA (RE)"}},
    {"Zanin", {Outcome::Avviso, "", "letto come SAN DON\xC3\x80 DI PIAVE (VE)"}},
    {"Smith", {Outcome::NonTrovato, "", "forse: STATI UNITI D'AMERICA"}},
    {"Rossi Ugo", {Outcome::Avviso, "", "letto come REGGIO DI CALABRIA (RC)"}},
    {"Dupont", {Outcome::Ok, "DPNMRA82B49Z110", "FRANCIA"}},
    {"Neri", {Outcome::Ok, "NRELSU88H52F463", "MONTECCHIO EMILIA (RE)"}},
};

// Every row of a computed list against the window and the table above.
void CheckRows(const Document& list) {
  const zet::OpenedArchive window = zet::testing::RealArchive();
  const zet::lists::Summary s = list.summary();
  EXPECT_EQ(s.rows, 147u);
  EXPECT_EQ(s.ok, 141u);
  EXPECT_EQ(s.ambiguo, 0u);
  EXPECT_EQ(s.avviso, 3u);
  EXPECT_EQ(s.nonTrovato, 1u);
  EXPECT_EQ(s.blank, 2u);
  EXPECT_EQ(s.errore, 0u);
  std::size_t hard = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const zet::lists::Row& row = list.row(i);
    const zet::lists::RowResult& r = list.result(i);
    if (row.blank) {
      EXPECT_EQ(r.outcome, Outcome::Vuota);
      continue;
    }
    std::string key = row.fields[0];
    if (key == "Rossi" && row.fields[1] == "Ugo") key = "Rossi Ugo";
    if (const auto it = kHard.find(key); it != kHard.end()) {
      ++hard;
      EXPECT_EQ(r.outcome, it->second.outcome) << key << ": " << r.message;
      EXPECT_TRUE(r.code.starts_with(it->second.code)) << key << ": " << r.code;
      EXPECT_NE(r.message.find(it->second.said), std::string::npos) << key << ": " << r.message;
      continue;
    }
    ASSERT_EQ(r.outcome, Outcome::Ok) << "line " << row.line << ": " << r.message;
    const std::optional<std::string> code = zet::testing::WindowCode(
        window, zet::Utf8ToCp1252(row.fields[0]), zet::Utf8ToCp1252(row.fields[1]),
        WindowDate(row.fields[2]), row.fields[3], zet::Utf8ToCp1252(row.fields[4]) + "|",
        row.fields[5]);
    ASSERT_TRUE(code) << "line " << row.line;
    EXPECT_EQ(r.code, *code) << "line " << row.line;
  }
  EXPECT_EQ(hard, kHard.size());
}

TEST(Workbook, PayrollXlsxComesBackWithEveryOtherCellKept) {
  const auto list = Computed(kData + "/paghe.xlsx");
  EXPECT_EQ(list->kind(), zet::lists::Kind::Xlsx);
  EXPECT_EQ(list->header().at[zet::lists::kProvince], 5) << "Prov. is the province";
  CheckRows(*list);

  const TempDir dir;
  ASSERT_TRUE(list->Save(dir / "paghe.xlsx").saved);
  const nlohmann::json back = ReadBack(dir / "paghe.xlsx");
  EXPECT_EQ(back["sheets"], nlohmann::json::array({"Dipendenti", "Riepilogo"}));
  EXPECT_EQ(back["extra"]["formula"], "=COUNTA(Dipendenti!A2:A200)");
  const auto& rows = back["rows"];
  ASSERT_EQ(rows.size(), 148u);
  EXPECT_EQ(rows[0], nlohmann::json::array({"COGNOME", "NOME", "Data di nascita", "Sesso",
                                            "Comune di nascita", "Prov.", "Note",
                                            "codice_fiscale", "esito", "messaggio"}));
  EXPECT_EQ(back["extra"]["header_bold"].back(), true) << "new header cells look like the rest";
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& r = rows[i + 1];
    if (list->row(i).blank) {
      for (const auto& cell : r) EXPECT_EQ(cell, "");
      continue;
    }
    EXPECT_EQ(r[0], list->row(i).fields[0]);
    EXPECT_EQ(r[2], list->row(i).fields[2]) << "a date cell stays a date";
    EXPECT_EQ(r[6], "matricola " + std::to_string(1000 + i));
    EXPECT_EQ(r[7], list->result(i).code);
    EXPECT_EQ(r[8], std::string(zet::lists::OutcomeWord(list->result(i).outcome)));
  }
}

TEST(Workbook, CafOdsFillsItsEmptyCodeColumnInPlace) {
  const auto list = Computed(kData + "/caf.ods");
  EXPECT_EQ(list->kind(), zet::lists::Kind::Ods);
  CheckRows(*list);
  const TempDir dir;
  ASSERT_TRUE(list->Save(dir / "caf.ods").saved);
  const nlohmann::json back = ReadBack(dir / "caf.ods");
  EXPECT_EQ(back["sheets"], nlohmann::json::array({"Assistiti", "Note"}));
  EXPECT_EQ(back["extra"]["first_entry"], nlohmann::json::array({"mimetype", true}));
  const auto& rows = back["rows"];
  ASSERT_EQ(rows.size(), 148u);
  EXPECT_EQ(rows[0], nlohmann::json::array({"Cognome", "Nome", "Nato il", "Sesso",
                                            "Luogo di nascita", "Provincia", "Codice fiscale",
                                            "Telefono", "esito", "messaggio"}));
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (list->row(i).blank) continue;
    EXPECT_EQ(rows[i + 1][6], list->result(i).code) << "line " << i + 2;
    EXPECT_TRUE(rows[i + 1][7].get<std::string>().starts_with("0521 ")) << "kept beside it";
  }
}

// LibreOffice's CSV exports of the payroll workbook give the same codes as the workbook, by the
// document and as a stream; month-first dates are refused, or read as such when asked.
TEST(Workbook, CsvExportsGiveTheSameCodes) {
  const auto book = Computed(kData + "/paghe.xlsx");
  for (const char* name : {"paghe-virgola-utf8.csv", "paghe-puntoevirgola-1252.csv"}) {
    const auto list = Computed(kData + "/" + name);
    ASSERT_EQ(list->size(), book->size()) << name;
    for (std::size_t i = 0; i < list->size(); ++i) {
      EXPECT_EQ(list->result(i).code, book->result(i).code) << name << " line " << i + 2;
      EXPECT_EQ(list->result(i).message, book->result(i).message) << name;
    }
  }
  const zet::lists::OpenOutcome refused = Document::Open(kData + "/paghe-mese-prima.csv");
  EXPECT_FALSE(refused.document);
  EXPECT_TRUE(refused.monthFirstFound);
  EXPECT_NE(refused.refusal.find("Data di nascita"), std::string::npos) << refused.refusal;
  const auto monthFirst = Computed(kData + "/paghe-mese-prima.csv", {.sheet = "", .monthFirst = true, .verify = false});
  for (std::size_t i = 0; i < monthFirst->size(); ++i) {
    EXPECT_EQ(monthFirst->result(i).code, book->result(i).code) << "line " << i + 2;
  }
}

// A Windows-1252 list comes back in Windows-1252, messages included; the document writes
// the bytes the stream writes.
TEST(Workbook, Cp1252ListStaysCp1252) {
  const auto list = Computed(kData + "/paghe-puntoevirgola-1252.csv");
  const std::string written = list->Bytes(zet::lists::Kind::Csv).bytes;
  EXPECT_FALSE(zet::IsUtf8(written));
  EXPECT_NE(written.find("il solo dei 2 luoghi trovati"), std::string::npos);
  EXPECT_EQ(written.find("\xC3"), std::string::npos) << "no UTF-8 anywhere";

  FILE* in = std::fopen((kData + "/paghe-puntoevirgola-1252.csv").c_str(), "rb");
  ASSERT_TRUE(in);
  std::string streamed;
  const zet::lists::StreamOutcome outcome = zet::lists::StreamList(
      Image(), [in](char* b, std::size_t n) { return std::fread(b, 1, n, in); },
      [&streamed](std::string_view bytes) { streamed.append(bytes); }, {});
  std::fclose(in);
  EXPECT_EQ(outcome.summary.ok, 141u);
  EXPECT_EQ(streamed, written);
}

// The window's way through a list: an ambiguous row settled with a candidate, a row not found
// edited and computed again; both saved.
TEST(Workbook, RowsSettledByHandAreSaved) {
  const auto list = Computed(kData + "/paghe.xlsx");
  std::size_t vignola = 0, reggio = 0;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (list->row(i).fields[4] == "VIGNOLA") vignola = i;
    if (list->row(i).fields[4] == "Reggio Emilia") reggio = i;
  }
  // Born in 1925, when both VIGNOLA existed: a row to settle by hand.
  zet::lists::Row born1925 = list->row(vignola);
  born1925.fields[2] = "30/07/1925";
  const zet::lists::RowResult& ambiguous = list->Recompute(vignola, Image(), born1925);
  ASSERT_EQ(ambiguous.outcome, Outcome::Ambiguo) << ambiguous.message;
  ASSERT_EQ(ambiguous.candidates.size(), 2u);
  EXPECT_EQ(ambiguous.candidates[0].placeCode, "L885");
  const zet::lists::RowResult& settled = list->Settle(vignola, Image(), 0);
  EXPECT_EQ(settled.outcome, Outcome::Ok);
  EXPECT_EQ(settled.code, "BLLCRL25L70L885F");  // zet-cf calcola Bellini Carla 30/07/1925 F Vignola MO
  EXPECT_TRUE(settled.settled);

  zet::lists::Row edited = list->row(reggio);
  edited.fields[4] = "Reggio nell'Emilia";
  const zet::lists::RowResult& again = list->Recompute(reggio, Image(), edited);
  EXPECT_EQ(again.outcome, Outcome::Ok) << again.message;
  EXPECT_TRUE(again.code.starts_with("RIODRA90A05H223"));

  // Computing again leaves settled rows as they were settled.
  list->ComputeAll(Image());
  EXPECT_EQ(list->result(vignola).code, "BLLCRL25L70L885F");
  EXPECT_EQ(list->summary().ok, 142u);

  const TempDir dir;
  ASSERT_TRUE(list->Save(dir / "out.xlsx").saved);
  const nlohmann::json back = ReadBack(dir / "out.xlsx");
  EXPECT_EQ(back["rows"][vignola + 1][7], "BLLCRL25L70L885F");
  EXPECT_EQ(back["rows"][reggio + 1][4], "Reggio nell'Emilia") << "the edit is saved too";
  EXPECT_EQ(back["rows"][reggio + 1][7], again.code);
}

// A sheet as people leave it, as openpyxl, LibreOffice and Excel write it: the header on the
// second row, an empty yellow code column filled in place with its colour, a formula beside it,
// and a blank row kept tall (an empty row element) filled by hand in the window.
TEST(Workbook, GapsInTheSheetAreFilledWhereTheyStand) {
  for (const char* name : {"buchi.xlsx", "buchi-lo.xlsx", "buchi-excel.xlsx"}) {
    SCOPED_TRACE(name);
    const auto list = Computed(kData + "/" + name);
    ASSERT_EQ(list->size(), 5u);
    EXPECT_TRUE(list->row(2).blank);
    EXPECT_EQ(list->summary().ok, 4u);
    zet::lists::Row added = list->row(2);
    added.fields = {"Gialli", "Carla", "01/02/1990", "F", "Torino", "TO"};
    const zet::lists::RowResult& filled = list->Recompute(2, Image(), added);
    ASSERT_EQ(filled.outcome, Outcome::Ok) << filled.message;

    const TempDir dir;
    ASSERT_TRUE(list->Save(dir / name).saved);
    const nlohmann::json back = ReadBack(dir / name);
    // The empty first row, when the reader gives it, is no row of the list.
    nlohmann::json rows = back["rows"];
    while (!rows.empty() && rows[0].dump().find_first_not_of("[\",]") == std::string::npos) {
      rows.erase(0);
    }
    ASSERT_EQ(rows.size(), 6u) << rows;
    EXPECT_EQ(rows[0], nlohmann::json::array({"Cognome", "Nome", "Data di nascita", "Sesso",
                                              "Comune", "Provincia", "Codice fiscale", "Note",
                                              "esito", "messaggio"}));
    for (std::size_t i = 0; i < list->size(); ++i) {
      const auto& r = rows[i + 1];
      EXPECT_EQ(r[0], list->row(i).fields[0]);
      EXPECT_EQ(r[6], list->result(i).code);
      EXPECT_EQ(r[8], "ok");
      if (i != 2) {
        EXPECT_EQ(r[7], "=LEN(A" + std::to_string(i + 3) + ")") << "the formula stays";
      }
    }
    EXPECT_EQ(rows[3][2], "01/02/1990");
    const auto& fills = back["extra"]["code_fill"];
    ASSERT_EQ(fills.size(), 5u);
    for (const std::size_t i : {0u, 1u, 3u, 4u}) {
      EXPECT_TRUE(fills[i].get<std::string>().ends_with("FFFF00")) << "row " << i << ": " << fills[i];
    }
  }
}

// Formulas show nothing when their writer kept no value or their value is empty, and a merged
// cell's cells past its first hold nothing, yet all are the sheet's: the new columns go past
// every one, and a code column of formulas keeps them. A note beside a row, under no header,
// leaves the row as it is; a row of notes alone is blank.
TEST(Workbook, NothingOfTheSheetIsWrittenOver) {
  for (const char* name : {"formule.xlsx", "formule-lo.xlsx", "formule.ods"}) {
    SCOPED_TRACE(name);
    const auto list = Computed(kData + "/" + name);
    const zet::lists::Summary s = list->summary();
    EXPECT_EQ(s.ok, 2u);
    EXPECT_EQ(s.blank, 1u);
    EXPECT_EQ(s.errore, 0u);
    EXPECT_TRUE(std::ranges::any_of(list->warnings(), [](const std::string& w) {
      return w.find("Codice fiscale ha delle formule") != std::string::npos;
    }));
    const TempDir dir;
    const nlohmann::json before = ReadBack(kData + "/" + name);
    ASSERT_TRUE(list->Save(dir / name).saved);
    const nlohmann::json back = ReadBack(dir / name);
    EXPECT_EQ(back["extra"]["formulas"], before["extra"]["formulas"]);
    EXPECT_EQ(back["extra"]["merged"], nlohmann::json::array({"J3:L3"}));
    const auto& rows = back["rows"];
    ASSERT_GE(rows.size(), 3u);
    const std::vector<std::string> added = {"codice_fiscale", "esito", "messaggio"};
    for (std::size_t k = 0; k < added.size(); ++k) EXPECT_EQ(rows[0][12 + k], added[k]);
    EXPECT_EQ(rows[1][9], "nota a margine");
    EXPECT_EQ(rows[3][9], "rivista il 10/12");
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (list->row(i).blank) continue;
      EXPECT_EQ(rows[i + 1][12], list->result(i).code);
      EXPECT_EQ(rows[i + 1][13], "ok");
    }
  }
}

TEST(Workbook, RefusalsNameWhatIsWrong) {
  const TempDir dir;
  const std::vector<std::pair<zet::lists::OpenOptions, std::string>> sheets = {
      {{.sheet = "Riepilogo", .monthFirst = false, .verify = false}, "mancano le colonne cognome, nome, data di nascita, sesso, comune"},
      {{.sheet = "Stipendi", .monthFirst = false, .verify = false}, "non c'\xC3\xA8 il foglio Stipendi (fogli: Dipendenti, Riepilogo)"},
  };
  for (const auto& [options, message] : sheets) {
    const zet::lists::OpenOutcome opened = Document::Open(kData + "/paghe.xlsx", options);
    EXPECT_FALSE(opened.document);
    EXPECT_NE(opened.refusal.find(message), std::string::npos) << opened.refusal;
  }
  {
    FILE* f = std::fopen((dir / "finto.xlsx").c_str(), "wb");
    std::fputs("cognome,nome\n", f);
    std::fclose(f);
  }
  const std::vector<std::pair<std::string, std::string>> files = {
      {dir / "finto.xlsx", "non \xC3\xA8 una cartella di lavoro .xlsx"},
      {dir.path(), "cartella"},
      // Its text would all read as empty: named instead.
      {kData + "/buchi-rotto.xlsx", "xl/sharedStrings.xml non \xC3\xA8 leggibile"},
      {dir / "manca.ods", "non esiste"},
  };
  for (const auto& [path, message] : files) {
    const zet::lists::OpenOutcome opened = Document::Open(path);
    EXPECT_FALSE(opened.document);
    EXPECT_NE(opened.refusal.find(message), std::string::npos) << opened.refusal;
  }
  // A workbook is written as itself or as CSV, never as the other kind; nothing is left.
  const auto list = Computed(kData + "/caf.ods");
  const zet::lists::SaveOutcome wrong = list->Save(dir / "caf.xlsx");
  EXPECT_FALSE(wrong.saved);
  EXPECT_FALSE(std::filesystem::exists(dir / "caf.xlsx"));
}

}  // namespace
