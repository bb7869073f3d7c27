// Whole CSV lists as they stream by: every row back, in order, with the window's code or a
// clear reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/text_source.h"
#include "cli/window_core.h"
#include "lists/csv.h"
#include "lists/stream.h"
#include "lists/real_archive.h"

namespace {

struct Ran {
  zet::lists::StreamOutcome outcome;
  int status = 0;  // as the command ends: 2 refused, else the summary's
  std::string output;
  std::vector<std::vector<std::string>> rows;  // the output read back, header first
};

using zet::testing::Image;

using zet::testing::Source;

Ran RunList(const std::string& list, bool verify = false) {
  Ran ran;
  zet::lists::StreamOptions options;
  options.verify = verify;
  ran.outcome = zet::lists::StreamList(
      Image(), Source(list), [&ran](std::string_view bytes) { ran.output.append(bytes); }, options);
  ran.status = ran.outcome.refusal.empty() ? ran.outcome.summary.Status() : 2;
  zet::lists::CsvReader reader(Source(ran.output));
  std::vector<std::string> fields;
  if (reader.ReadHeader(fields) == zet::lists::HeaderRead::Read) {
    ran.rows.push_back(fields);
    while (reader.ReadRecord(fields)) ran.rows.push_back(fields);
  }
  return ran;
}

// As a spreadsheet saves it: BOM, ";", CRLF, columns in its own order with one of its own,
// quoted fields holding ";", accented names, and bad rows among good ones.
const std::string kSheet =
    "\xEF\xBB\xBF"
    "Nome;Cognome;Data di nascita;Sesso;Comune;Provincia;Note\r\n"
    "Mario;Rossi;01/01/1980;M;Roma;RM;\"assunto; reparto A\"\r\n"
    "Nicol\xC3\xB2;Cant\xC3\xB9;21/04/80;m;Forl\xC3\xAC;;\r\n"
    "Anna;D\xE2\x80\x99"
    "Angelo;1980-02-30;F;Roma;;\"\"\"urgente\"\"\"\r\n"
    ";;;;;;\r\n"
    "Luca;Bianchi;1/4/1975;M;San Teodoro;;\r\n"
    "Luca;Bianchi;1/4/1975;M;Qwerty;;\r\n"
    "Paola;Verdi;12.12.1999;X;Milano;;\r\n"
    "Giulia;Neri;05/06/1990;F;\"Sant'Angelo Lodigiano\";LO;\r\n"
    "Ugo;Li;05/06/1990;M;Roma;;\r\n";

TEST(StreamList, SpreadsheetListComesBackWholeAndInOrder) {
  const zet::OpenedArchive window = zet::testing::RealArchive();
  const Ran ran = RunList(kSheet);
  EXPECT_EQ(ran.status, 1);
  EXPECT_TRUE(ran.outcome.refusal.empty());
  EXPECT_EQ(ran.outcome.summary.rows, 9u);
  EXPECT_TRUE(
      ran.output.starts_with("\xEF\xBB\xBF"
                             "Nome;Cognome;"))
      << "BOM and ; kept";
  EXPECT_NE(ran.output.find("\r\n"), std::string::npos);
  ASSERT_EQ(ran.rows.size(), 10u);
  EXPECT_EQ(ran.rows[0], (std::vector<std::string>{"Nome", "Cognome", "Data di nascita", "Sesso",
                                                   "Comune", "Provincia", "Note", "codice_fiscale",
                                                   "esito", "messaggio"}));
  struct Expect {
    std::string outcome;
    std::string message;  // a part of it
    // What the window is given for the same person (Windows-1252), when the row has a code.
    std::string windowDate;
    std::string windowComune;
  };
  const std::vector<Expect> expected = {
      {"ok", "ROMA (RM)", "01/01/80", "ROMA|"},
      {"ok", "FORL\xC3\x8C (FC)", "21/04/80", "Forl\xEC|"},
      {"errore", "data di nascita: Data non valida", "", ""},
      {"", "", "", ""},  // a blank row is kept, and is no error
      {"ambiguo",
       "SAN TEODORO (ME) I328 (comune dal 17/03/1861), SAN TEODORO (SS) I329 (comune dal "
       "03/05/1959)",
       "", ""},
      {"non_trovato", "comune non trovato", "", ""},
      {"errore", "sesso: Il Sesso non \xC3\xA8 M o F", "", ""},
      {"ok", "SANT'ANGELO LODIGIANO (LO)", "05/06/90", "SANT'ANGELO LODIGIANO"},
      {"ok", "ROMA (RM)", "05/06/90", "ROMA|"},
  };
  zet::lists::CsvReader input(Source(kSheet));
  std::vector<std::string> in;
  ASSERT_EQ(input.ReadHeader(in), zet::lists::HeaderRead::Read);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(input.ReadRecord(in));
    const std::vector<std::string>& out = ran.rows[i + 1];
    ASSERT_EQ(out.size(), 10u) << "row " << i + 1;
    // The row's own fields come back unchanged.
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(out[k], k < in.size() ? in[k] : "") << i + 1;
    EXPECT_EQ(out[8], expected[i].outcome) << "row " << i + 1 << ": " << out[9];
    EXPECT_NE(out[9].find(expected[i].message), std::string::npos) << out[9];
    if (expected[i].outcome == "ok") {
      const std::optional<std::string> code =
          zet::testing::WindowCode(window, zet::Utf8ToCp1252(in[1]), zet::Utf8ToCp1252(in[0]),
                                   expected[i].windowDate, in[3], expected[i].windowComune, in[5]);
      ASSERT_TRUE(code) << "row " << i + 1;
      EXPECT_EQ(out[7], *code) << "row " << i + 1;
    } else {
      EXPECT_EQ(out[7], "") << "row " << i + 1;
    }
  }
  EXPECT_EQ(ran.rows[1][7], "RSSMRA80A01H501U");
  EXPECT_EQ(ran.rows[2][7], "CNTNCL80D21D704O");
  EXPECT_EQ(ran.rows[9][7], "LIXGUO90H05H501O");
}

TEST(StreamList, RefusesWhatIsNoList) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "vuota"},
      {"cognome;nome;data;sesso\nRossi;Mario;01/01/80;M\n", "manca la colonna comune"},
      {"nome,data,sesso,comune\n", "manca la colonna cognome"},
      {"cognome,nome,sesso,comune\n", "manca la colonna data di nascita"},
      {"cognome,nome,data,comune\n", "manca la colonna sesso"},
      // Every missing column in one message.
      {"Cognome;Sesso\n", "mancano le colonne nome, data di nascita, comune"},
      {std::string("cognome,nome,data,sesso,comune") + '\0' + "\x01\n", "non \xC3\xA8 un CSV"},
      {"\x89PNG\r\n\x1A\n", "mancano le colonne cognome"},
      // Blank rows above the header are held until it comes: as many as memory allows.
      {[] {
         std::string list;
         for (int i = 0; i < 100000; ++i) list += ";;;;;;;;\n";
         return list + "cognome;nome;data;sesso;comune\nRossi;Mario;01/01/80;M;Roma\n";
       }(),
       "le righe sopra l'intestazione superano 16 MB"},
      // A code column with codes in it is checked only when asked.
      {"cognome,nome,data,sesso,comune,codice_fiscale\nRossi,Mario,01/01/80,M,Roma,"
       "RSSMRA80A01H501U\n",
       "--verifica"},
  };
  for (const auto& [list, message] : cases) {
    const Ran ran = RunList(list);
    EXPECT_EQ(ran.status, 2) << list;
    EXPECT_NE(ran.outcome.refusal.find(message), std::string::npos) << ran.outcome.refusal;
    EXPECT_TRUE(ran.output.empty());
  }
  EXPECT_NE(RunList("cognome,nome,data,sesso,comune\n", true)
                .outcome.refusal.find("manca la colonna codice fiscale"),
            std::string::npos);
}

TEST(StreamList, OddRowsAreKeptAndTold) {
  const Ran ran = RunList(
      "COGNOME, Nome ,DATA_NASCITA,sesso,comune_nascita\n"
      "Rossi,Mario,01/01/80,M,Roma\n"
      "\n"
      "   ,  , , ,\n"
      "Rossi,Mario\n"
      "Rossi,Mario,01/01/80,M,Roma,extra,more\n"
      "Verdi,Anna,02/02/82,F,Milano\n"
      "Bianchi,Ugo\n"
      "Rossi,Mario,01/01/80,M,\"Roma\n");
  EXPECT_EQ(ran.status, 1);
  ASSERT_EQ(ran.rows.size(), 9u);
  const std::vector<std::vector<std::string>> expected = {
      {"Rossi", "Mario", "01/01/80", "M", "Roma", "RSSMRA80A01H501U", "ok", "ROMA (RM)"},
      {""},  // an empty line stays empty
      {"   ", "  ", " ", " ", "", "", "", ""},
      // Every check runs; the last failing one is told, as in the window.
      {"Rossi", "Mario", "", "", "", "", "errore", "sesso: Il Sesso non \xC3\xA8 M o F"},
      {"Rossi", "Mario", "01/01/80", "M", "Roma", "", "errore",
       "la riga ha 7 campi, l'intestazione 5", "extra", "more"},
      {"Verdi", "Anna", "02/02/82", "F", "Milano", "VRDNNA82B42F205Q", "ok", "MILANO (MI)"},
      // A short row right after a full one: nothing of the full one fills its gaps.
      {"Bianchi", "Ugo", "", "", "", "", "errore", "sesso: Il Sesso non \xC3\xA8 M o F"},
      {"Rossi", "Mario", "01/01/80", "M", "Roma\n", "", "errore", "virgolette non chiuse"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::vector<std::string> row = ran.rows[i + 1];
    ASSERT_EQ(row.size(), expected[i].size()) << i + 1;
    if (row.size() == 1) continue;
    EXPECT_TRUE(row[7].starts_with(expected[i][7])) << row[7];
    row[7] = expected[i][7];
    EXPECT_EQ(row, expected[i]) << "row " << i + 1;
  }
}

TEST(StreamList, CommaListStaysCommaWithLfLineEnds) {
  const Ran ran =
      RunList("cognome,nome,data,sesso,comune,provincia\nRossi,Mario,01/01/80,M,roma,rm\n");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.output,
            "cognome,nome,data,sesso,comune,provincia,codice_fiscale,esito,messaggio\n"
            "Rossi,Mario,01/01/80,M,roma,rm,RSSMRA80A01H501U,ok,ROMA (RM)\n");
}

}  // namespace

namespace {

// A read that fails part-way through a list, as the command sees it: the bytes up to the
// failure, then nothing more. The rows reached are told, so that the error names its row.
TEST(StreamList, AReadFailurePartWayNamesTheRowReached) {
  const std::string list =
      "cognome;nome;data;sesso;comune;provincia\n"
      "Rossi;Mario;01/01/80;M;Roma;RM\n"
      "Bianchi;Anna;30/06/75;F;Milano;MI\n"
      "Verdi;Paolo;14/03/71;M;Torino;TO\n";
  struct Case {
    std::size_t failAt;  // bytes delivered before the failure
    std::uint64_t lines;  // the lines read whole
  };
  const std::size_t second = list.find("Bianchi"), third = list.find("Verdi");
  for (const Case& c : {Case{second, 2}, Case{second + 7, 2}, Case{third, 3}, Case{third + 3, 3}}) {
    bool failed = false;
    const zet::lists::ReadFn source = [&, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
      if (at >= c.failAt) {
        failed = true;
        return std::size_t{0};
      }
      const std::size_t n = std::min({size, c.failAt - at, std::size_t{5}});
      list.copy(buffer, n, at);
      at += n;
      return n;
    };
    std::string written;
    const zet::lists::StreamOutcome outcome = zet::lists::StreamList(
        Image(), source, [&written](std::string_view bytes) { written.append(bytes); }, {});
    EXPECT_TRUE(failed);
    EXPECT_EQ(outcome.lines, c.lines) << "failing at byte " << c.failAt;
  }
}

}  // namespace
