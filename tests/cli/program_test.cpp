// The built zet-cf run as a user runs it: its output, its messages and its exit statuses, and
// its codes against the window's for random persons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/fixture.h"
#include "run_shell.h"
#include "window_core.h"

namespace {

using zet::testing::Quote;
using zet::testing::ReadFile;
using zet::testing::Ran;
using zet::testing::TempDir;

// Runs the built program through the shell with the given arguments, its standard input read from
// a file holding input; the default empty input gives an empty standard input. The one static
// TempDir is shared by every call, so each call overwrites the same in, out and err files and
// calls must not overlap. Each argument goes through Quote, so blanks, apostrophes and control
// bytes reach the program as exactly one argument.
Ran ZetCf(const std::vector<std::string>& args, const std::string& input = "") {
  static const TempDir dir;
  zet::testing::WriteFile(dir / "in", input);
  std::string command = Quote(ZET_CF);
  for (const std::string& a : args) command += " " + Quote(a);
  return zet::testing::RunShell(command + " <" + Quote(dir / "in"), dir.path());
}

// One command line and what it must give: the exit status and standard output compared whole,
// standard error only searched for err.
struct Case {
  std::vector<std::string> args;
  int status;
  std::string out;  // exact
  std::string err;  // a part of it
};

// Each command line in the table runs once and is judged on status, output and error text. The
// statuses expected are 0 when a code is printed, 2 for a refused field and 3 when several places
// fit. The others are 4 when none fits or too many do, 5 when the archive cannot be used, and 64
// for a usage error.
TEST(ZetCf, CalcolaExitStatuses) {
  const TempDir dir;
  // A file of plain text, so --archivio can point at something that exists but is no archive,
  // giving status 5 with a message different from the missing file's.
  zet::testing::WriteFile(dir / "foreign", "not an archive");
  // Every case with a non-zero status expects an empty standard output, so a code is never printed
  // together with a refusal.
  const std::vector<Case> cases = {
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "roma|"}, 0, "RSSMRA80A01H501U\n", ""},
      {{"calcola", "Rossi", "Mario", "01-01-1980", "m", "Roma", "RM"}, 0, "RSSMRA80A01H501U\n", ""},
      {{"calcola", "--gruppi", "Rossi", "Mario", "01/01/80", "M", "roma|"},
       0,
       "RSS MRA 80A01 H501 U\n",
       ""},
      {{"calcola", "D'Angelo", "Nicol\xC3\xB2", "1980-04-21", "M", "Forl\xC3\xAC|"},
       0,
       "DNGNCL80D21D704R\n",
       ""},
      // Characters as they come: a no-break space, a hyphen between names, ´ for the
      // apostrophe, letters with marks no Italian keyboard types.
      {{"calcola", "NGUY\xE1\xBB\x84N", "TR\xE1\xBA\xA6N", "01/01/1980", "F", "roma|", "RM\xC2\xA0"},
       0,
       "NGYTRN80A41H501E\n",
       ""},
      {{"calcola", "ROSSI-BIANCHI", "JEAN-LUC", "01/01/1980", "M", "roma|"},
       0,
       "RSSJLC80A01H501P\n",
       ""},
      {{"calcola", "D\xC2\xB4" "ANGELO", "Mario", "01/01/1980", "M", "Sant\xC2\xB4" "Agata de\xC2\xB4 Goti"},
       0,
       "DNGMRA80A01I197F\n",
       ""},
      // Input errors: the window's message with the field's name.
      {{"calcola", "R", "Mario", "01/01/80", "M", "roma"},
       2,
       "",
       "zet-cf: cognome: Cognome troppo corto."},
      // A birth date missing, or after today.
      {{"calcola", "Rossi", "Mario", "", "M", "roma"},
       2,
       "",
       "zet-cf: data di nascita: Manca la data di nascita.\n"},
      {{"calcola", "Rossi", "Mario", "01/01/2999", "M", "roma"},
       2,
       "",
       "zet-cf: data di nascita: il 01/01/2999 \xC3\xA8 dopo oggi\n"},
      // Birth dates in the forms people write; February 29th against the full year.
      {{"calcola", "Rossi", "Mario", "31/04/80", "M", "roma"},
       2,
       "",
       "data di nascita: Data non valida: il 31/04/80 non esiste"},
      {{"calcola", "Rossi", "Mario", "29/02/1900", "M", "roma|"},
       2,
       "",
       "data di nascita: Data non valida: il 29/02/1900 non esiste, il 1900 non \xC3\xA8 "
       "bisestile"},
      {{"calcola", "Rossi", "Mario", "2100-02-29", "M", "roma|"}, 2, "", "il 2100 non"},
      {{"calcola", "Rossi", "Mario", "29/02/2000", "M", "roma|"}, 0, "RSSMRA00B29H501Y\n", ""},
      {{"calcola", "Rossi", "Mario", "21 aprile 1980", "M", "roma|"}, 0, "RSSMRA80D21H501C\n", ""},
      {{"calcola", "Rossi", "Mario", "1980-04-21 00:00:00", "M", "roma|"},
       0,
       "RSSMRA80D21H501C\n",
       ""},
      {{"calcola", "Rossi", "Mario", "21/4/1980 ore 12", "M", "roma|"},
       2,
       "",
       "data di nascita: forma non riconosciuta (forme ammesse: gg/mm/aaaa o gg/mm/aa"},
      {{"calcola", "Rossi", "Mario", "01/01/80", "X", "roma"},
       2,
       "",
       "sesso: Il Sesso non \xC3\xA8 M o F"},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "roma", "R"},
       2,
       "",
       "provincia: Provincia non valida"},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "4roma"}, 2, "", "comune: Comune non valido"},
      // Letters with a diacritic are their plain letters; a character that is no letter is named.
      {{"calcola", "M\xC3\xBCller", "J\xC3\xBCrgen", "01/01/80", "M", "roma|"},
       0,
       "MLLJGN80A01H501G\n",
       ""},
      {{"calcola",
        "NU\xC3\x91"
        "EZ",
        "ZO\xC3\x8B", "01/01/80", "M", "roma|"},
       0,
       "NNZZOE80A01H501G\n",
       ""},
      {{"calcola", "\xC5\x81ukasiewicz", "Mario", "01/01/80", "M", "roma|"},
       0,
       "LKSMRA80A01H501I\n",
       ""},
      {{"calcola", "Rossi2", "Mario", "01/01/80", "M", "roma"},
       2,
       "",
       "cognome: Cognome non valido, carattere non ammesso: 2\n"},
      {{"calcola", "Rossi", "\xD0\x9C\xD0\xB0\xD1\x80\xD0\xB8\xD1\x8F", "01/01/80", "M", "roma"},
       2,
       "",
       "nome: Nome non valido, carattere non ammesso: \xD0\x9C\n"},  // Cyrillic, named as written
      {{"calcola", "Rossi", "Ma\trio", "01/01/80", "M", "roma"},
       2,
       "",
       "nome: Nome non valido, carattere non ammesso: U+0009\n"},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "roma_"},
       2,
       "",
       "comune: Comune non valido, carattere non ammesso: _\n"},
      // Places whose stored names hold a diacritic, brackets or ß.
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "CHATILLON"}, 0, "RSSMRA80A01C294Z\n", ""},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "CH\xC3\x82TILLON|"},
       0,
       "RSSMRA80A01C294Z\n",
       ""},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "MACQUARIE (ISOLE)|"},
       0,
       "RSSMRA80A01Z708J\n",
       ""},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "TRAMIN AN DER WEINSTRASSE|"},
       0,
       "RSSMRA80A01L111M\n",
       ""},
      // Several places: their lines, as the list shows them; --scelta takes one.
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "castello", "CO"},
       3,
       "",
       "luoghi corrispondono: scegliere la riga con --scelta N"},
      {{"calcola", "--scelta", "1", "Rossi", "Mario", "01/01/80", "M", "roma"},
       0,
       "RSSMRA80A01H501U\n",
       ""},
      {{"calcola", "--scelta", "99", "Rossi", "Mario", "01/01/80", "M", "roma"},
       64,
       "",
       "--scelta 99: le righe vanno da 1 a "},
      // Several fit and one existed on the birth date: that one, and why.
      {{"calcola", "Rossi", "Mario", "01/01/1950", "M", "sovizzo|", "VI"},
       0,
       "RSSMRA50A01I879X\n",
       "zet-cf: scelto SOVIZZO (VI) I879, il solo dei 2 luoghi trovati che esisteva alla data di "
       "nascita"},
      // A place that did not exist yet: the code, and what it was formed from.
      {{"calcola", "Rossi", "Mario", "01/01/1960", "M", "setteville"},
       0,
       "RSSMRA60A01M437L\n",
       "zet-cf: avviso: SETTEVILLE (BL) non esisteva alla data di nascita: istituito il "
       "22/01/2024, formato da ALANO DI PIAVE (BL) e QUERO VAS (BL)"},
      // No merger recorded: when it began, and no comune that went elsewhere.
      {{"calcola", "Rossi", "Mario", "01/01/1990", "M", "Abetone Cutigliano|", "PT"},
       0,
       "RSSMRA90A01M376R\n",
       "zet-cf: avviso: ABETONE CUTIGLIANO (PT) non esisteva alla data di nascita: istituito il "
       "01/01/2017\n"},
      // Judged by the code: B568 ended in 1948, B567 was CAMPOSPINOSO then.
      {{"calcola", "Rossi", "Mario", "01/01/1950", "M", "Campospinoso Albaredo", "PV"},
       0,
       "RSSMRA50A01B567F\n",
       "il solo dei 2 luoghi trovati che esisteva alla data di nascita"},
      // One code, one line: SAINT NICOLAS and SAINT-NICOLAS are H672.
      {{"calcola", "Rossi", "Mario", "01/01/1977", "M", "Saint Nicolas", "AO"},
       0,
       "RSSMRA77A01H672N\n",
       ""},
      // A suppressed comune bearing the name only resembles CAIRO MONTENOTTE: asked, both named.
      {{"calcola", "Rossi", "Mario", "01/01/1983", "M", "cairo"},
       3,
       "",
       "1 CAIRO (PV) B370\n2 CAIRO MONTENOTTE (SV) B369, comune dal 25/06/1880\n"},
      // EE or estero: a foreign state, as in lists.
      {{"calcola", "Rossi", "Mario", "01/01/1995", "M", "germania", "EE"},
       0,
       "RSSMRA95A01Z112M\n",
       ""},
      {{"calcola", "Rossi", "Mario", "01/01/1995", "M", "qwerty", "estero"},
       4,
       "",
       "stato estero non trovato"},
      // No place, or too many.
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "qwerty"}, 4, "", "comune non trovato"},
      {{"calcola", "Rossi", "Mario", "01/01/80", "M", "s"}, 4, "", "pi\xC3\xB9 di 1000 luoghi"},
      // The archive.
      {{"--archivio", dir / "missing", "calcola", "Rossi", "Mario", "01/01/80", "M", "roma|"},
       5,
       "",
       "il file non esiste"},
      {{"--archivio", dir / "foreign", "calcola", "Rossi", "Mario", "01/01/80", "M", "roma|"},
       5,
       "",
       "non \xC3\xA8 un archivio dei comuni valido"},
      {{"--version"}, 0, "zet-cf " ZET_VERSION "\n", ""},
  };
  // EXPECT_ rather than ASSERT_ lets every case run after a failure. shown joins the arguments so
  // each failed check names its command line.
  for (const Case& c : cases) {
    const Ran r = ZetCf(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    // Standard error is printed with a wrong status, as that is where the program says why.
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << shown;
    // std::string::find of an empty string returns 0, so a case with an empty err places no
    // requirement on standard error. A case that expects a warning beside its code checks that the
    // warning is there.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << "\n" << r.err;
  }
}

// A command line that cannot be parsed: what is wrong and the argument concerned, in Italian,
// whatever the parser's own words are.
TEST(ZetCf, UsageErrorsNameTheArgument) {
  // Each pair is a command line and the exact message that must follow "zet-cf: ". The lines cover
  // no command, an unknown command, an unknown option before and after the command, too few and
  // too many arguments, a bad option value, --scelta given twice and -o without a value. In the
  // last case the 500-character argument is shown as its first 60 characters followed by ....
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "manca il comando: calcola, verifica, omocodici, lotto o archivio"},
      {{"calcolare"},
       "comando sconosciuto: calcolare (i comandi: calcola, verifica, omocodici, lotto o "
       "archivio)"},
      {{"--pippo", "calcola"}, "opzione sconosciuta: --pippo"},
      {{"calcola", "--pippo", "Rossi", "Mario", "01/01/80", "M", "roma"},
       "opzione sconosciuta: --pippo"},
      {{"calcola", "Rossi", "Mario"}, "manca l'argomento DATA"},
      {{"calcola", "a", "b", "c", "d", "e", "f", "g", "h"}, "argomenti di troppo: g h"},
      {{"calcola", "--gruppi=x", "Rossi", "Mario", "01/01/80", "M", "roma"},
       "valore non valido per --gruppi: x"},
      {{"calcola", "--scelta", "1", "--scelta", "2", "Rossi", "Mario", "01/01/80", "M", "roma"},
       "--scelta si d\xC3\xA0 una volta sola"},
      {{"lotto", "-o"}, "manca il valore di -o"},
      {{"lotto", "a", std::string(500, 'b')}, "argomento di troppo: " + std::string(60, 'b') + "..."},
  };
  // Every usage error must exit with 64. Standard error must be exactly the message line followed
  // by the line pointing to both forms of --help, and nothing else.
  for (const auto& [args, line] : cases) {
    const Ran r = ZetCf(args);
    EXPECT_EQ(r.status, 64) << line;
    EXPECT_EQ(r.err, "zet-cf: " + line + "\nPer l'uso: zet-cf --help, zet-cf COMANDO --help\n");
  }
}

// The window's lines, numbered as --scelta takes them instead of by their records.
TEST(ZetCf, SeveralPlacesAreListedNumberedForTheChoice) {
  // "vignola" without a province fits several places, so the program lists them and exits with 3
  // instead of printing a code.
  const Ran r = ZetCf({"calcola", "Rossi", "Mario", "01/01/80", "M", "vignola"});
  ASSERT_EQ(r.status, 3);
  // The archive is opened here and searched directly. The three-line list below holds only while
  // SearchComune finds exactly three matches for VIGNOLA; the ASSERT stops the test if that count
  // changes.
  const zet::OpenedArchive archive = zet::testing::RealArchive();
  const zet::LoadResult loaded = zet::LoadArchive(archive.ArchivePath);
  ASSERT_TRUE(loaded.image);
  const zet::SearchResult found = zet::SearchComune(*loaded.image, "VIGNOLA", "", false, 22);
  ASSERT_EQ(found.size(), 3u);
  // Each line told apart by its place code and period.
  const std::string lines =
      "1 VIGNOLA (MO) L885, comune dal 17/03/1861\n"
      "2 VIGNOLA (TN) L884, comune dal 16/10/1920, soppresso dal 25/01/1929\n"
      "3 VIGNOLA-FALESINA (TN) L886, comune dal 02/03/1955\n";
  // The check uses starts_with rather than equality, because standard error holds more than the
  // numbered list.
  EXPECT_TRUE(r.err.starts_with(lines)) << r.err;

  // --scelta takes a position in that list, counted from 1, so 2 picks VIGNOLA (TN) L884.
  const Ran second = ZetCf({"calcola", "--scelta", "2", "Rossi", "Mario", "01/01/80", "M", "vignola"});
  EXPECT_EQ(second.status, 0) << second.err;
  // The expected code comes from the window's core for the same person with province TN.
  // WindowCode returns nothing unless its search settles on one place, and the ASSERT then stops
  // the test.
  const std::optional<std::string> code = zet::testing::WindowCode(
      archive, "Rossi", "Mario", "01/01/80", "M", "vignola|", "TN");  // the second line
  ASSERT_TRUE(code);
  EXPECT_EQ(second.out, *code + "\n");

  // These choices are refused with status 64. A negative number, a hexadecimal form and 0 are not
  // row numbers, and 4 is one past the three rows. The 20-digit number is beyond any 64-bit
  // integer, yet it must get the range message, not a parse error.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"-1", "--scelta -1: serve il numero di una riga dell'elenco, da 1 in su"},
      {"0x10", "--scelta 0x10: serve il numero di una riga dell'elenco, da 1 in su"},
      {"0", "--scelta 0: serve il numero di una riga dell'elenco, da 1 in su"},
      {"4", "--scelta 4: le righe vanno da 1 a 3"},
      {"99999999999999999999", "le righe vanno da 1 a 3"},
  };
  // A refused choice must leave standard output empty, so no code is printed beside the error.
  for (const auto& [choice, message] : refused) {
    const Ran r = ZetCf({"calcola", "--scelta", choice, "Rossi", "Mario", "01/01/80", "M", "vignola"});
    EXPECT_EQ(r.status, 64) << choice;
    EXPECT_EQ(r.out, "") << choice;
    EXPECT_NE(r.err.find(message), std::string::npos) << choice << ": " << r.err;
  }
}

// Every command's standard output onto a full disk: the reason and status 2, never a silent 0.
TEST(ZetCf, AFailedWriteToStandardOutputIsAnError) {
  // Every command that writes on standard output is tried, help and version included, each as its
  // own process.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"calcola", "Rossi", "Mario", "01/01/80", "M", "roma|"},
           {"verifica", "RSSMRA80A01H501U"},
           {"verifica", "--json", "RSSMRA80A01H501U"},
           {"omocodici", "RSSMRA80A01H501U"},
           {"--help"},
           {"calcola", "--help"},
           {"--version"}}) {
    // The command is built here rather than through ZetCf, which would send standard output to a
    // file; this test sends it to /dev/full instead.
    std::string command = Quote(ZET_CF);
    for (const std::string& a : args) command += " " + Quote(a);
    const TempDir dir;
    // On Linux every write to /dev/full fails with ENOSPC, so the program's write or final flush
    // fails. Standard input is empty, and standard error goes to a file in a fresh directory for
    // each command.
    command += " </dev/null >/dev/full 2>" + Quote(dir / "err");
    // std::system returns the raw wait status. WIFEXITED is false if the shell or program died of
    // a signal, and the ASSERT then stops before WEXITSTATUS is read.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), 2) << command;
    // The whole of standard error is compared, so the program must write this one line and nothing
    // more.
    EXPECT_EQ(ReadFile(dir / "err"),
              "zet-cf: scrittura sull'uscita standard non riuscita: disco pieno\n")
        << command;
  }
}

// Texts from outside never reach a terminal raw, and none is of any length.
TEST(ZetCf, ControlCharactersShownEscapedAndEndlessArgumentsRefused) {
  // The argument wraps a code in an escape sequence, a BEL byte and a lone 0x9B byte. verifica
  // finds it invalid (status 1) and echoes it with the control bytes written as the text \x1B and
  // \x07, its letters upper-cased.
  const Ran escape = ZetCf({"verifica", "\x1B]0;preso\x07RSSMRA80A01H501U\x9B"});
  EXPECT_EQ(escape.status, 1);
  EXPECT_EQ(escape.out.find('\x1B'), std::string::npos) << escape.out;
  EXPECT_EQ(escape.out.find('\x07'), std::string::npos) << escape.out;
  EXPECT_TRUE(escape.out.starts_with("\\x1B]0;PRESO\\x07RSSMRA80A01H501U")) << escape.out;
  // A code read from standard input follows the same rule: the escape is shown as text, followed
  // by the verdict.
  const Ran fromInput = ZetCf({"verifica"}, "\x1B[2J\n");
  EXPECT_TRUE(fromInput.out.starts_with("\\x1B[2J non valido")) << fromInput.out;
  // omocodici refuses the text with status 2, and its error message must not carry the escape byte
  // either.
  const Ran omocodici = ZetCf({"omocodici", "\x1B[31mX"});
  EXPECT_EQ(omocodici.status, 2);
  EXPECT_EQ(omocodici.err.find('\x1B'), std::string::npos) << omocodici.err;

  // One character past the limit of 1000 that the messages name.
  const std::string endless(1001, 'A');
  // An overlong surname or comune is refused with status 2, and the exact message names the field.
  const Ran surname = ZetCf({"calcola", endless, "Mario", "01/01/80", "M", "roma|"});
  EXPECT_EQ(surname.status, 2);
  EXPECT_EQ(surname.err, "zet-cf: cognome: pi\xC3\xB9 di 1000 caratteri\n");
  const Ran comune = ZetCf({"calcola", "Rossi", "Mario", "01/01/80", "M", endless});
  EXPECT_EQ(comune.err, "zet-cf: comune: pi\xC3\xB9 di 1000 caratteri\n");
  // Blanks do not hide a length: a code padded past it is refused, not trimmed.
  const Ran code = ZetCf({"verifica", "RSSMRA80A01H501U" + std::string(1000, ' ')});
  EXPECT_EQ(code.status, 1);
  EXPECT_EQ(code.out, "RSSMRA80A01H501U    ... non valido: pi\xC3\xB9 di 1000 caratteri\n");
  // A 5,000,000-byte line comes before a valid code. The long line is refused and shown as its
  // first 20 characters, reading goes on to the next line, and the one invalid line makes the
  // status 1.
  const Ran line = ZetCf({"verifica"}, std::string(5000000, 'A') + "\nRSSMRA80A01H501U\n");
  EXPECT_EQ(line.status, 1);
  EXPECT_EQ(line.out,
            "AAAAAAAAAAAAAAAAAAAA... non valido: pi\xC3\xB9 di 1000 caratteri\n"
            "RSSMRA80A01H501U valido; sesso M; nascita 01/01/80 (1980); luogo H501 ROMA (RM); "
            "luogo alla nascita: esisteva il 01/01/1980\n");
}

// Standard input is redirected from a directory. The shell can open it, but reading fails (EISDIR
// on Linux), and verifica must report that failure with status 2 and this exact message.
TEST(ZetCf, VerificaOfAnUnreadableInputSaysSo) {
  const TempDir dir;
  const std::string command =
      Quote(ZET_CF) + " verifica <" + Quote(dir.path()) + " 2>" + Quote(dir / "err") + " >/dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_EQ(ReadFile(dir / "err"),
            "zet-cf: lettura dell'ingresso standard non riuscita: \xC3\xA8 una cartella\n");
}

// --help, at the top and after each command, must exit with 0. Its text must contain "Uso: zet-cf"
// and must not contain the word Options.
TEST(ZetCf, HelpIsItalianForEveryCommand) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"calcola", "--help"},
                                             {"verifica", "--help"},
                                             {"omocodici", "--help"},
                                             {"lotto", "--help"}}) {
    const Ran r = ZetCf(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Uso: zet-cf"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Options"), std::string::npos) << r.out;
  }
}

// A semicolon-separated list with no provincia column is converted from file to file, then read
// from standard input and written on standard output.
TEST(ZetCf, LottoFromFileToFileAndThroughPipes) {
  const TempDir dir;
  const std::string list = "cognome;nome;data;sesso;comune\nRossi;Mario;01/01/80;M;Roma\n";
  zet::testing::WriteFile(dir / "list.csv", list);
  // -o names the output file, so the result is read back from that file rather than from standard
  // output.
  const Ran toFile = ZetCf({"lotto", dir / "list.csv", "-o", dir / "out.csv"});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  // No progress line when not on a terminal: the missing province column, then the summary.
  EXPECT_EQ(toFile.err,
            "zet-cf: attenzione: la lista non ha la colonna provincia: un comune trovato per il "
            "solo nome potrebbe essere di un'altra provincia\n"
            "zet-cf: 1 righe: 1 ok, 0 errore, 0 ambiguo, 0 non_trovato, 0 vuote\n");
  // Each input row is repeated with its own separator, followed by three new columns: the code,
  // the verdict, and a message that here names the place found.
  const std::string expected =
      "cognome;nome;data;sesso;comune;codice_fiscale;esito;messaggio\n"
      "Rossi;Mario;01/01/80;M;Roma;RSSMRA80A01H501U;ok;ROMA (RM)\n";
  EXPECT_EQ(ReadFile(dir / "out.csv"), expected);
  // With no file argument, lotto reads standard input and writes standard output, and must give
  // exactly what it wrote to the file.
  const Ran piped = ZetCf({"lotto"}, list);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, expected);

  // An added row whose name is one letter fails, and one failed row makes the status 1.
  const Ran bad = ZetCf({"lotto"}, list + "Rossi;M;01/01/80;M;Roma\n");
  EXPECT_EQ(bad.status, 1);
  // A header missing required columns stops the run with status 2, and the message names each
  // missing column.
  const Ran refused = ZetCf({"lotto"}, "cognome;nome\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("mancano le colonne data di nascita, sesso, comune"), std::string::npos);
  // A list file that does not exist gives status 2 and says so.
  const Ran missing = ZetCf({"lotto", dir / "none.csv"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("il file non esiste"), std::string::npos);
  // -o naming the input file itself is refused with status 2, and the file must keep its exact
  // contents.
  const Ran overwrite = ZetCf({"lotto", dir / "list.csv", "-o", dir / "list.csv"});
  EXPECT_EQ(overwrite.status, 2);
  EXPECT_EQ(ReadFile(dir / "list.csv"), list) << "the list is never overwritten";
}

// Random persons: the window's core, zet-cf calcola and zet-cf lotto give the same code.
TEST(ZetCf, SameCodesAsTheWindow) {
  // The real archive is loaded so that places can be drawn from its records.
  const zet::OpenedArchive archive = zet::testing::RealArchive();
  const zet::LoadResult loaded = zet::LoadArchive(archive.ArchivePath);
  ASSERT_TRUE(loaded.image);
  const std::string& bytes = loaded.image->bytes;
  // The number of fixed-size records in the loaded image.
  const int records = static_cast<int>(bytes.size() / zet::kRecordSize);
  // Surnames and names with apostrophes, blanks, accented letters and very short forms, held as
  // UTF-8; the window's core gets them converted to Windows-1252.
  const std::vector<std::string> surnames = {
      "Rossi", "D'Angelo", "Cantù", "Li", "O", "De La Cruz", "Xu", "Nicolò", "Ek", "Dell'Acqua"};
  const std::vector<std::string> names = {"Mario", "Anna",         "Nicolò", "Gianfranco",
                                          "Ugo",   "Maria Grazia", "Zoe",    "Bo"};
  // The seed is fixed, so every run draws the same persons and a failure can be repeated.
  std::mt19937 random(13);
  // A comma-separated list with a provincia column, unlike the semicolon list of the lotto test;
  // each kept person adds one row.
  std::string list = "cognome,nome,data_nascita,sesso,comune,provincia\n";
  std::vector<std::string> expected;
  int calcolaRuns = 0;
  // There are 400 draws. A draw is skipped when its province field is blank or when the window's
  // core gives no single code.
  for (int k = 0; k < 400; ++k) {
    // The record number runs from 3 up to records: random() % (records - 2) gives 0 to records -
    // 3, and 3 is added.
    const std::optional<zet::ComuneRecord> record =
        zet::FetchComune(*loaded.image, 3 + static_cast<int>(random() % (records - 2)));
    ASSERT_TRUE(record);
    // The record's name with its blanks trimmed, still in the archive's Windows-1252 bytes.
    std::string comune(zet::TrimBlanks(record->Name));
    // Half the persons give the record's own province and half give none, so searches by name
    // alone and by name with province are both compared.
    const std::string province = random() % 2 ? record->Prov : "";
    // A record whose province field is two blanks is skipped, but only when its province was
    // drawn.
    if (province == "  ") continue;
    char date[9];
    // The day runs 1 to 28 so the date exists in every month and year. The month runs 1 to 12, and
    // the year is two digits from 00 to 99, written dd/mm/yy.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + static_cast<int>(random() % 28),
                  1 + static_cast<int>(random() % 12), static_cast<int>(random() % 100));
    const std::string surname = surnames[random() % surnames.size()];
    const std::string name = names[random() % names.size()];
    const std::string sex = random() % 2 ? "M" : "F";
    // The comune carries a trailing |, the same text that calcola and lotto receive below.
    const std::optional<std::string> code =
        zet::testing::WindowCode(archive, zet::Utf8ToCp1252(surname), zet::Utf8ToCp1252(name), date,
                                 sex, comune + "|", province);
    if (!code) continue;  // the window asks which place: no single code to compare
    // The archive's name converted to UTF-8, the encoding the program takes on its command line
    // and in lists.
    const std::string utf8Comune = zet::Cp1252ToUtf8(comune);
    // Only the first 60 kept persons also run through calcola, one process each; every kept person
    // goes into the lotto list.
    if (calcolaRuns < 60) {
      ++calcolaRuns;
      const Ran r = ZetCf({"calcola", surname, name, date, sex, utf8Comune + "|", province});
      EXPECT_EQ(r.status, 0) << utf8Comune << r.err;
      EXPECT_EQ(r.out, *code + "\n") << surname << " " << name << " " << date << " " << utf8Comune;
    }
    // Surname, name and comune are quoted so a comma inside them stays in its field; date, sex and
    // province are written bare.
    list += "\"" + surname + "\",\"" + name + "\"," + date + "," + sex + ",\"" + utf8Comune +
            "|\"," + province + "\n";
    // Rows are added to the list and to expected in the same order, so output rows can be matched
    // by position.
    expected.push_back(*code);
  }
  // More than 200 of the 400 draws must have given a single code.
  ASSERT_GT(expected.size(), 200u);
  const Ran lotto = ZetCf({"lotto"}, list);
  std::istringstream out(lotto.out);
  std::string line;
  // The first line read is the header, and it is skipped.
  std::getline(out, line);
  // Each output row must hold the window's code as a whole comma-delimited field, followed by the
  // verdict ok or avviso.
  for (const std::string& code : expected) {
    // An output with fewer rows than expected stops the test here instead of comparing stale
    // lines.
    ASSERT_TRUE(std::getline(out, line));
    // A place drawn at random may not have existed on a date drawn at random: the same code,
    // with a warning.
    EXPECT_TRUE(line.find("," + code + ",ok,") != std::string::npos ||
                line.find("," + code + ",avviso,") != std::string::npos)
        << line;
  }
}

}  // namespace

namespace {

// verifica is tested in text and JSON form, with codes from arguments and from standard input, and
// so is omocodici with and without --tutti.
TEST(ZetCf, VerificaAndOmocodici) {
  // An omocodic code is valid, so the status is 0. The JSON gives its base code, the expected
  // check letter M, the place's names with their state, and whether the place existed in each
  // possible full year.
  const Ran json = ZetCf({"verifica", "--json", "RSSMRA80A01H50MM"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "{\"codice\":\"RSSMRA80A01H50MM\",\"valido\":true,\"errore\":null,"
            "\"controllo_atteso\":\"M\",\"omocodico\":true,\"codice_base\":\"RSSMRA80A01H501U\","
            "\"sesso\":\"M\",\"giorno\":1,\"mese\":1,\"anno\":80,\"luogo\":{\"codice\":\"H501\","
            "\"nomi\":[{\"nome\":\"ROMA\",\"provincia\":\"RM\",\"stato\":\"in vigore\"}]},"
            "\"luogo_esistente_alla_nascita\":true,\"luogo_esistente_per_anno\":{\"1980\":true}}\n");

  // Codes from standard input, one a line; blank lines skipped; one invalid makes status 1,
  // wherever it stands. An omocodic code's place is looked up with its digits restored.
  const Ran lines =
      ZetCf({"verifica"}, "rss mra 80a01 h501 u\r\n\nRSSMRA80A01H501X\nRSSMRA80A01H50MM\n");
  // The first line, lowercase, grouped and ending in CRLF, is accepted. The blank line gives no
  // output line, and the wrong check letter makes the status 1.
  EXPECT_EQ(lines.status, 1);
  // Status 1 holds as well when the invalid code comes first, whether from arguments or from
  // standard input.
  EXPECT_EQ(ZetCf({"verifica", "RSSMRA80A01H501X", "RSSMRA80A01H501U"}).status, 1);
  EXPECT_EQ(ZetCf({"verifica"}, "RSSMRA80A01H501X\nRSSMRA80A01H501U\n").status, 1);
  // One output line per non-blank input line, in order. The valid code is shown normalized, and
  // the invalid one names the letter expected.
  EXPECT_EQ(lines.out,
            "RSSMRA80A01H501U valido; sesso M; nascita 01/01/80 (1980); luogo H501 ROMA (RM); "
            "luogo alla nascita: esisteva il 01/01/1980\n"
            "RSSMRA80A01H501X non valido: Carattere di controllo errato: \"X\" invece di \"U\".\n"
            "RSSMRA80A01H50MM valido, omocodico (codice base RSSMRA80A01H501U); sesso M; nascita "
            "01/01/80 (1980); luogo H501 ROMA (RM); luogo alla nascita: esisteva il 01/01/1980\n");
  // A place that did not exist on the birth date, and a code whose two digits may mean two
  // centuries, its place existing in one of them.
  const Ran sovizzo = ZetCf({"verifica", "--json", "RSSMRA50A01M436H"});
  // Year 50 stands only for 1950 here, and the place did not exist on that date, so both fields
  // are false.
  EXPECT_NE(sovizzo.out.find("\"luogo_esistente_alla_nascita\":false,"
                             "\"luogo_esistente_per_anno\":{\"1950\":false}"),
            std::string::npos)
      << sovizzo.out;
  // Year 24 is read as both 2024 and 1924. The line gives the place's existence on each date,
  // newest first.
  const Ran twoCenturies = ZetCf({"verifica", "RSSMRA24B01M436C"});
  EXPECT_NE(twoCenturies.out.find(
                "luogo alla nascita: esisteva il 01/02/2024, non esisteva il 01/02/1924"),
            std::string::npos)
      << twoCenturies.out;
  // An invalid code in JSON gives status 1, valido false with the error text, and controllo_atteso
  // still holding the expected U.
  const Ran invalidJson = ZetCf({"verifica", "--json", "RSSMRA80A01H501X"});
  EXPECT_EQ(invalidJson.status, 1);
  EXPECT_NE(invalidJson.out.find("\"valido\":false,\"errore\":\"Carattere di controllo errato"),
            std::string::npos);
  EXPECT_NE(invalidJson.out.find("\"controllo_atteso\":\"U\""), std::string::npos);

  // Lowercase input is accepted. The seven variants replace the digits at positions 15, 14, 13,
  // 11, 10, 8 and 7, one more at a time, each with a new check letter: H501U becomes H50MM, then
  // H5LMX.
  const Ran seven = ZetCf({"omocodici", "rssmra80a01h501u"});
  EXPECT_EQ(seven.status, 0);
  EXPECT_EQ(seven.out,
            "RSSMRA80A01H50MM\nRSSMRA80A01H5LMX\nRSSMRA80A01HRLMS\nRSSMRA80A0MHRLMK\n"
            "RSSMRA80ALMHRLMV\nRSSMRA8LALMHRLMG\nRSSMRAULALMHRLMD\n");
  // --tutti uses every non-empty set of the 7 digit positions, 2^7 - 1 = 127 lines, starting with
  // the same seven.
  const Ran all = ZetCf({"omocodici", "--tutti", "RSSMRA80A01H501U"});
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 127);
  EXPECT_TRUE(all.out.starts_with(seven.out));
  // A code with a wrong check letter gets no variants; omocodici exits with 2 and calls it
  // invalid.
  const Ran bad = ZetCf({"omocodici", "RSSMRA80A01H501X"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("non valido"), std::string::npos);
}

// lotto --verifica compares each row's code column with the code computed from that row, and ends
// each row with its verdict.
TEST(ZetCf, LottoVerificaTellsHowEachCodeStands) {
  const Ran r = ZetCf({"lotto", "--verifica"},
                      "codice_fiscale;cognome;nome;data;sesso;comune\n"
                      "RSSMRA80A01H501U;Rossi;Mario;01/01/80;M;Roma\n"
                      "rssmra80a01h50mm;Rossi;Mario;01/01/80;M;Roma\n"
                      "RSSMRA80A02H501Z;Rossi;Mario;01/01/80;M;Roma\n"
                      "RSSMRA80A01H501X;Rossi;Mario;01/01/80;M;Roma\n"
                      "RSSMRA80A01H501U;Rossi;M;01/01/80;M;Roma\n");
  // The status is 1 when rows are invalid or cannot be compared, as some are here.
  EXPECT_EQ(r.status, 1);
  std::istringstream out(r.out);
  std::string line;
  std::vector<std::string> verdicts;
  while (std::getline(out, line)) verdicts.push_back(line.substr(line.rfind(';') + 1));
  // One verdict per data row: the same code, its omocodic form, a code with day 02 (so the
  // day-and-sex group and the check letter differ), a wrong check letter, and a one-letter name
  // from which no code is computed. Fields holding a comma are quoted, with the quotes inside them
  // doubled.
  EXPECT_EQ(verdicts, (std::vector<std::string>{
                          "esito_verifica", "coincide", "omocodico",
                          // quoted: a "," in a ";" list
                          "\"diverso: giorno e sesso, carattere di controllo\"",
                          "\"non valido: Carattere di controllo errato: \"\"X\"\" invece di "
                          "\"\"U\"\".\"",
                          "non confrontabile: nessun codice calcolato"}));
  // A comma-separated list whose one code matches gives status 0.
  const Ran same = ZetCf({"lotto", "--verifica"},
                         "codice_fiscale,cognome,nome,data,sesso,comune\n"
                         "RSSMRA80A01H501U,Rossi,Mario,01/01/80,M,Roma\n");
  EXPECT_EQ(same.status, 0);
}

}  // namespace
