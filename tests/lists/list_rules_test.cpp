// What a CSV list says as a whole and of each row, the same through the document the window holds
// and the stream zet-cf lotto runs: where the header is, which column is which, codes already
// there, each row by its line in the file, and every field written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/text_source.h"
#include "archive/fixture.h"
#include "archive/periods.h"
#include "lists/document.h"
#include "lists/real_archive.h"
#include "lists/stream.h"
#include "lists/table.h"

namespace {

using zet::lists::Document;
using zet::lists::Outcome;
using zet::testing::Image;

using zet::testing::Source;

// One list through both paths: what each refused, wrote and counted.
struct Both {
  zet::lists::StreamOutcome stream;
  std::string streamed;
  zet::lists::OpenOutcome opened;
  std::string written;  // the document saved as CSV
  zet::lists::Summary summary;
};

Both Through(const std::string& list, bool verify = false) {
  Both b;
  b.stream = zet::lists::StreamList(Image(), Source(list),
                                    [&b](std::string_view bytes) { b.streamed.append(bytes); },
                                    {.verify = verify, .monthFirst = false, .columns = {},
                                     .progress = {}});
  b.opened = Document::FromBytes(list, "lista.csv", {.sheet = "", .monthFirst = false, .verify = verify});
  if (b.opened.document) {
    EXPECT_TRUE(b.opened.document->ComputeAll(Image()));
    b.written = b.opened.document->Bytes(zet::lists::Kind::Csv).bytes;
    b.summary = b.opened.document->summary();
  }
  return b;
}

TEST(ListRules, TwoColumnsForOneRoleRefuseTheList) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A later synonym never silently replaces the first: the code would be of 2000.
      {"cognome,nome,data di nascita,sesso,comune,data\n"
       "Rossi,Mario,01/01/1980,M,Roma,02/02/2000\n",
       "le colonne data di nascita e data sono entrambe data di nascita"},
      {"cognome,nome,data,sesso,comune,PR,Provincia nascita\n"
       "Verdi,Paolo,14/03/1971,M,Montecchio,RE,TR\n",
       "le colonne PR e Provincia nascita sono entrambe provincia"},
  };
  for (const auto& [list, said] : cases) {
    const Both b = Through(list);
    EXPECT_TRUE(b.stream.refusal.starts_with(said)) << b.stream.refusal;
    EXPECT_TRUE(b.stream.columnsUnclear) << said;
    EXPECT_FALSE(b.opened.document) << said;
    EXPECT_TRUE(b.opened.refusal.starts_with(said)) << b.opened.refusal;
    EXPECT_TRUE(b.opened.columnsUnclear) << said;
  }
}

// A list with no header to read is refused alike by zet-cf and the window.
TEST(ListRules, NoHeaderToReadRefusedAlikeOnBothPaths) {
  using namespace std::string_literals;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "la lista \xC3\xA8 vuota: manca anche l'intestazione"},
      {"\n\n\n", "la lista \xC3\xA8 vuota: manca anche l'intestazione"},
      {"\"" + std::string(zet::lists::kLongestHeader + 1, 'x') + "\ncognome\n",
       "la prima riga supera 1 MB: non \xC3\xA8 l'intestazione di una lista"},
      {"cognome,nome\0,data,sesso,comune\n"s,
       "il file non \xC3\xA8 un CSV (contiene byte nulli)"},
  };
  for (const auto& [list, said] : cases) {
    const Both b = Through(list);
    EXPECT_EQ(b.stream.refusal, said) << list.substr(0, 40);
    EXPECT_FALSE(b.opened.document) << list.substr(0, 40);
    EXPECT_EQ(b.opened.refusal, said) << list.substr(0, 40);
  }
}

// The header is the first of the first 30 rows with something in them; empty rows do not count.
TEST(ListRules, TheHeaderIsLookedForAmongTheFirstThirtyRows) {
  const auto list = [](int titles) {
    std::string text;
    for (int i = 1; i <= titles; ++i) text += "Riga di titolo " + std::to_string(i) + "\n\n";
    return text + "cognome,nome,data,sesso,comune,provincia\nRossi,Mario,01/01/1980,M,Roma,RM\n";
  };
  const Both found = Through(list(29));
  EXPECT_EQ(found.stream.refusal, "");
  ASSERT_TRUE(found.opened.document) << found.opened.refusal;
  EXPECT_EQ(found.opened.document->header().line, 59u);
  EXPECT_EQ(found.opened.document->result(0).code, "RSSMRA80A01H501U");
  const Both missed = Through(list(30));
  EXPECT_TRUE(missed.stream.refusal.starts_with("manca")) << missed.stream.refusal;
  EXPECT_FALSE(missed.opened.document);
  EXPECT_TRUE(missed.opened.refusal.starts_with("manca")) << missed.opened.refusal;
}

// A code column with codes in it is for checking, wherever the codes stand; an empty one is filled.
TEST(ListRules, CodesAlreadyInTheList) {
  const std::string refused =
      "la lista ha gi\xC3\xA0 la colonna codice fiscale, con dei codici: per controllarli usare "
      "--verifica";
  for (const std::string list : {
           "codice fiscale,cognome,nome,data,sesso,comune\n"
           "RSSMRA80A01H501U,Rossi,Mario,01/01/1980,M,Roma\n"
           ",Rossi,Maria,01/01/1980,F,Roma\n",
           "cognome,nome,data,sesso,comune,codice fiscale\n"
           "Rossi,Maria,01/01/1980,F,Roma,\n"
           "Rossi,Mario,01/01/1980,M,Roma,RSSMRA80A01H501U\n",
       }) {
    const Both b = Through(list);
    EXPECT_EQ(b.stream.refusal, refused) << list;
    EXPECT_FALSE(b.opened.document) << list;
    EXPECT_EQ(b.opened.refusal, refused) << list;
  }
  // Empty, or blanks only, in column A: the codes go into it.
  const Both filled = Through(
      "codice fiscale,cognome,nome,data,sesso,comune\n"
      " ,Rossi,Mario,01/01/1980,M,Roma\n");
  const std::string expected =
      "codice fiscale,cognome,nome,data,sesso,comune,esito,messaggio\n"
      "RSSMRA80A01H501U,Rossi,Mario,01/01/1980,M,Roma,ok,ROMA (RM)\n";
  EXPECT_EQ(filled.streamed, expected);
  EXPECT_EQ(filled.written, expected);
}

// Checking: the list's own codes stay where they are, the computed ones beside them, and one
// code that differs is enough for the status to say so.
TEST(ListRules, CheckingCodesKeepsThemAndCountsEachThatDiffers) {
  const std::string header = "codice fiscale,cognome,nome,data,sesso,comune\n";
  const Both same = Through(header + "RSSMRA80A01H501U,Rossi,Mario,01/01/1980,M,Roma\n", true);
  const std::string expected =
      "codice fiscale,cognome,nome,data,sesso,comune,codice_calcolato,esito,messaggio,"
      "esito_verifica\n"
      "RSSMRA80A01H501U,Rossi,Mario,01/01/1980,M,Roma,RSSMRA80A01H501U,ok,ROMA (RM),coincide\n";
  EXPECT_EQ(same.streamed, expected);
  EXPECT_EQ(same.written, expected);
  EXPECT_EQ(same.stream.summary.Status(), 0);
  EXPECT_EQ(same.summary.Status(), 0);

  const Both differs = Through(
      "codice fiscale,cognome,nome,data,sesso,comune,ore\n"
      "RSSMRA80A01H501U,Rossi,Mario,01/01/1980,M,Roma,8\n"
      "RSSMRA80A02H501Z,Rossi,Mario,01/01/1980,M,Roma,8\n"
      ",Totale,,,,,16\n",
      true);
  ASSERT_TRUE(differs.opened.document) << differs.opened.refusal;
  EXPECT_EQ(differs.opened.document->result(1).outcome, Outcome::Ok);
  EXPECT_TRUE(differs.opened.document->result(1).verdict.starts_with("diverso"))
      << differs.opened.document->result(1).verdict;
  EXPECT_NE(differs.written.find("\nRSSMRA80A02H501Z,Rossi,"), std::string::npos) << differs.written;
  EXPECT_EQ(differs.streamed, differs.written);
  // A totals row is no person: no code to check, nothing said of it.
  EXPECT_TRUE(differs.written.ends_with("\n,Totale,,,,,16,,,,\n")) << differs.written;
  EXPECT_EQ(differs.stream.summary.differing, 1u);
  EXPECT_EQ(differs.stream.summary.Status(), 1);
  EXPECT_EQ(differs.summary.Status(), 1);
}

// Rows by the line they start on (the header's is 1), a quoted field over two lines counted; an
// unclosed quote is the fault of the row where it opens.
TEST(ListRules, EachRowByItsLineInTheFile) {
  const std::string list =
      "cognome,nome,data,sesso,comune,note\n"
      "Rossi,Mario,01/01/1980,M,Roma,\n"
      "Bianchi,Anna,01/01/1980,F,Roma,\"su\ndue righe\"\n"
      "Neri,Luca,01/01/1980,M,Roma,\n"
      "Gialli,\"Ugo,01/01/1980,M,Roma,\n"
      "Blu,Ada,01/01/1980,F,Roma,\n";
  const Both b = Through(list);
  ASSERT_TRUE(b.opened.document) << b.opened.refusal;
  const Document& d = *b.opened.document;
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d.header().line, 1u);
  const std::vector<std::uint64_t> lines = {2, 3, 5, 6};
  for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d.row(i).line, lines[i]) << i;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(d.row(i).fault, "") << i;
  EXPECT_EQ(d.row(3).fault, "virgolette non chiuse: la riga arriva alla fine del file");
  EXPECT_EQ(d.result(2).outcome, Outcome::Ok);
  EXPECT_EQ(d.result(3).outcome, Outcome::Errore);
  EXPECT_EQ(b.stream.summary.ok, 3u);
  EXPECT_EQ(b.stream.summary.errore, 1u);
}

// A field past the header's is the row's fault, and is written back all the same.
TEST(ListRules, FieldsPastTheHeaderAreWrittenBack) {
  const Both b = Through(
      "cognome,nome,data,sesso,comune,provincia\n"
      "Rossi,Mario,01/01/1980,M,Roma,RM,nota\n");
  const std::string expected =
      "cognome,nome,data,sesso,comune,provincia,codice_fiscale,esito,messaggio\n"
      "Rossi,Mario,01/01/1980,M,Roma,RM,,errore,\"la riga ha 7 campi, l'intestazione 6\",nota\n";
  EXPECT_EQ(b.streamed, expected);
  EXPECT_EQ(b.written, expected);
}

// More places fit than a row keeps as candidates: the one of the first few that existed on the
// birth date is not taken while one further on existed too.
TEST(ListRules, PlacesPastTheFirstFewAreJudgedToo) {
  std::vector<zet::ComuneRecord> records;
  std::vector<zet::Period> periods;
  for (int i = 0; i < 55; ++i) {
    const std::string name = std::string("PAESE ") + static_cast<char>('A' + i / 26) +
                             static_cast<char>('A' + i % 26);
    char code[8];
    std::snprintf(code, sizeof code, "P%03d", i + 1);
    // PAESE AA and PAESE CC, the first and the last, are in being; the others ended long before
    // the birth.
    const bool inBeing = i == 0 || i == 54;
    records.push_back(zet::testing::Rec(name, "PV", code, inBeing ? "27000" : "     ",
                                        inBeing ? '#' : 'a'));
    periods.push_back({zet::CivilDate{1861, 3, 17},
                       inBeing ? std::optional<zet::CivilDate>() : zet::CivilDate{1900, 1, 1}});
  }
  const zet::testing::Fixture fx(zet::WriteArchive(records) + zet::PeriodSection(periods));
  zet::lists::RowCore core(fx.archive().image(), {});
  zet::lists::Row row;
  row.fields = {"Rossi", "Mario", "01/01/1980", "M", "Paese", "PV"};
  const zet::lists::RowResult r = core.Compute(row);
  EXPECT_EQ(r.outcome, Outcome::Ambiguo) << r.message;
  // Ten named, the rest counted.
  EXPECT_NE(r.message.find("P010 (comune dal 17/03/1861, soppresso dal 02/01/1900) e altri 45; "),
            std::string::npos)
      << r.message;
  EXPECT_EQ(r.message.find("P011"), std::string::npos) << r.message;
  // Twenty-six fit, all kept: the only one in being then is taken.
  row.fields[zet::lists::kComune] = "Paese A";
  const zet::lists::RowResult fewer = core.Compute(row);
  EXPECT_EQ(fewer.outcome, Outcome::Ok) << fewer.message;
  EXPECT_EQ(fewer.code.substr(11, 4), "P001");
}

// One date that can only be month-first, among dates that read either way, is enough to know the
// column's order: refused until the user says so.
TEST(ListRules, OneMonthFirstDateTellsTheOrder) {
  const std::string list =
      "cognome,nome,data,sesso,comune\n"
      "Rossi,Mario,04/25/1980,M,Roma\n"
      "Bianchi,Anna,05/04/1980,F,Roma\n";
  const Both b = Through(list);
  const std::string said = "la colonna data ha le date nell'ordine mese/giorno/anno";
  EXPECT_TRUE(b.stream.refusal.starts_with(said)) << b.stream.refusal;
  EXPECT_TRUE(b.stream.monthFirstFound);
  EXPECT_TRUE(b.opened.refusal.starts_with(said)) << b.opened.refusal;
  EXPECT_TRUE(b.opened.monthFirstFound);
}

// A field as long as the longest a row may hold is read; one character more is the row's fault.
TEST(ListRules, FieldsUpToTheLongestAreRead) {
  const zet::lists::Shape shape =
      zet::lists::ShapeOf({"cognome", "nome", "data", "sesso", "comune", "note"}, false);
  for (const std::size_t length : {zet::lists::kLongestField, zet::lists::kLongestField + 1}) {
    zet::lists::Row row;
    zet::lists::RowOf({"Rossi", "Mario", "01/01/1980", "M", "Roma", std::string(length, 'x')},
                      shape, 2, row);
    EXPECT_EQ(row.fault.empty(), length == zet::lists::kLongestField) << length << ": " << row.fault;
  }
}

// An empty line stays an empty line, below rows above the header as anywhere; a row of empty
// fields keeps its fields.
TEST(ListRules, EmptyLinesStayEmpty) {
  const Both b = Through(
      "Elenco\n"
      "cognome,nome,data,sesso,comune\n"
      "\n"
      ",,,,\n"
      "Rossi,Mario,01/01/1980,M,Roma\n");
  const std::string expected =
      "Elenco\n"
      "cognome,nome,data,sesso,comune,codice_fiscale,esito,messaggio\n"
      "\n"
      ",,,,,,,\n"
      "Rossi,Mario,01/01/1980,M,Roma,RSSMRA80A01H501U,ok,ROMA (RM)\n";
  EXPECT_EQ(b.streamed, expected);
  EXPECT_EQ(b.written, expected);
}

}  // namespace
