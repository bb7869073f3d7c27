// zet-cf lotto run as a user runs it, where lists get lost: refusals, read and write errors,
// signals, two runs at once, the archive and the list itself as outputs; workbooks in and out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/fixture.h"

namespace {

using zet::testing::TempDir;
using zet::testing::WriteFile;

// A file that cannot be opened gives an empty string, since nothing can be copied from the
// unopened buffer.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Wraps the argument in single quotes for the shell; each quote inside becomes '\'' (close,
// escaped quote, reopen), so it's gives 'it'\''s'.
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// status stays -1 when the shell did not exit normally, for example when it was killed by a
// signal.
struct Ran {
  int status = -1;
  std::string out, err;
};

// A shell line with $ZETCF standing for the program; its output and messages.
Ran Shell(const TempDir& dir, const std::string& line) {
  const std::string command = "ZETCF=" + Quote(ZET_CF) + " bash -c " + Quote(line) + " >" +
                              Quote(dir / "stdout") + " 2>" + Quote(dir / "stderr");
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "stdout"),
          ReadFile(dir / "stderr")};
}

// Semicolon-separated, with one row of empty fields between two people.
const std::string kList =
    "cognome;nome;data;sesso;comune;provincia\n"
    "Rossi;Mario;01/01/1980;M;Roma;RM\n"
    ";;;;;\n"
    "Bianchi;Anna;21/04/1980;F;Milano;MI\n";

// Names of the files in dir, for a test that looks for a temporary one left behind.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(e.path().filename().string());
  }
  // Sorted so that the comparison with an expected list does not depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Lotto, BlankRowsAreNoErrorsAndTheSummaryCountsThem) {
  const TempDir dir;
  WriteFile(dir / "list.csv", kList);
  const Ran r = Shell(dir, "\"$ZETCF\" lotto " + Quote(dir / "list.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The blank row comes back with three more empty fields than it had: its 5 semicolons become 8.
  EXPECT_NE(r.out.find(";;;;;;;;\n"), std::string::npos) << "the blank row is kept" << r.out;
  // The count of 3 leaves out the header; the blank row counts as vuote and not as an error.
  EXPECT_EQ(r.err, "zet-cf: 3 righe: 2 ok, 0 errore, 0 ambiguo, 0 non_trovato, 1 vuote\n");
}

// What must never happen to an existing output or to the files in use.
TEST(Lotto, NothingIsLost) {
  // Each case below must exit with 2 and leave out.csv, the copied archive and the folder's list
  // of files exactly as they were, so no temporary file may remain.
  const TempDir dir;
  WriteFile(dir / "list.csv", kList);
  WriteFile(dir / "out.csv", "kept\n");
  std::filesystem::copy_file(std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET", dir / "COMUNI.ZET");
  const std::string archive = ReadFile(dir / "COMUNI.ZET");
  struct Case {
    std::string what, line, err;
  };
  // /dev/full fails every write for lack of space, whether it is given with -o or as standard
  // output; a folder on standard input fails at the first read.
  const std::vector<Case> cases = {
      {"a refused list", "echo cognome | \"$ZETCF\" lotto -o " + Quote(dir / "out.csv"),
       "mancano le colonne nome"},
      {"the list itself", "\"$ZETCF\" lotto " + Quote(dir / "out.csv") + " -o " + Quote(dir / "out.csv"),
       "la lista stessa"},
      {"the archive in use",
       "\"$ZETCF\" --archivio " + Quote(dir / "COMUNI.ZET") + " lotto " + Quote(dir / "list.csv") +
           " -o " + Quote(dir / "COMUNI.ZET"),
       "l'archivio dei comuni in uso"},
      {"a folder as the list", "\"$ZETCF\" lotto " + Quote(dir.path()) + " -o " + Quote(dir / "out.csv"),
       "cartella"},
      {"a folder on standard input",
       "\"$ZETCF\" lotto -o " + Quote(dir / "out.csv") + " < " + Quote(dir.path()),
       "lettura di ingresso standard non riuscita alla riga 1"},
      {"a full disk", "\"$ZETCF\" lotto " + Quote(dir / "list.csv") + " -o /dev/full", "disco pieno"},
      {"a full disk on standard output",
       "\"$ZETCF\" lotto " + Quote(dir / "list.csv") + " > /dev/full", "disco pieno"},
  };
  for (const Case& c : cases) {
    const Ran r = Shell(dir, c.line);
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(ReadFile(dir / "out.csv"), "kept\n") << c.what;
    EXPECT_EQ(ReadFile(dir / "COMUNI.ZET"), archive) << c.what;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"COMUNI.ZET", "list.csv", "out.csv",
                                                    "stderr", "stdout"}))
        << c.what << ": nothing left beside them";
  }
}

// SIGINT or SIGTERM part-way: the old output stays, no half list, no temporary file.
TEST(Lotto, ASignalLeavesTheOldOutput) {
  for (const char* signal : {"INT", "TERM"}) {
    const TempDir dir;
    WriteFile(dir / "out.csv", "kept\n");
    // The list arrives through a pipe kept open; once its output file exists beside the
    // target, the signal. Job control, so that the run takes SIGINT as from a terminal.
    const std::string fifo = dir / "pipe";
    // bash starts background jobs with SIGINT ignored unless job control is on. Keeping the fifo
    // open for writing on descriptor 3 means the program never sees end of input and is still
    // working when signalled. The loop waits at most 200 × 0.05 s = 10 s for a hidden .out.csv.*
    // file before sending the signal.
    const Ran r = Shell(dir, "set -m; mkfifo " + Quote(fifo) + "; \"$ZETCF\" lotto -o " +
                                 Quote(dir / "out.csv") + " < " + Quote(fifo) + " & pid=$!; " +
                                 "exec 3>" + Quote(fifo) + "; " +
                                 "printf 'cognome;nome;data;sesso;comune\\nRossi;Mario;01/01/80;M;Roma\\n' >&3; " +
                                 "for i in $(seq 200); do ls -a " + Quote(dir.path()) +
                                 " | grep -q '^\\.out\\.csv\\.' && break; sleep 0.05; done; " +
                                 "kill -" + signal + " $pid; wait $pid; s=$?; exec 3>&-; rm " +
                                 Quote(fifo) + "; echo $s");
    // The printed exit status must be nonzero, and only the old output may remain beside the
    // shell's own files.
    EXPECT_NE(r.out, "0\n") << signal;
    EXPECT_EQ(ReadFile(dir / "out.csv"), "kept\n") << signal;
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"out.csv", "stderr", "stdout"})) << signal;
  }
}

// Two runs onto one file: the file is one run's whole output, never a mix.
TEST(Lotto, TwoRunsNeverMix) {
  const TempDir dir;
  std::string list = "cognome,nome,data,sesso,comune,provincia\n";
  // 30000 rows make each run long enough for the two to overlap.
  for (int i = 0; i < 30000; ++i) list += "Rossi,Mario,01/01/1980,M,Roma,RM\n";
  WriteFile(dir / "list.csv", list);
  const std::string run = "\"$ZETCF\" lotto " + Quote(dir / "list.csv") + " -o " + Quote(dir / "out.csv");
  // A single run first gives the whole output that the concurrent result is compared with.
  ASSERT_EQ(Shell(dir, run).status, 0);
  const std::string whole = ReadFile(dir / "out.csv");
  // Only out.csv's content is checked, not the shell's status.
  const Ran r = Shell(dir, run + " & " + run + " & wait");
  EXPECT_EQ(ReadFile(dir / "out.csv"), whole);
}

TEST(Lotto, MonthFirstListIsRefusedUnlessSaid) {
  const TempDir dir;
  // 04/21/1980 can only be read month first, since there is no month 21, so the column is taken as
  // month/day/year and the list is refused without --mese-prima.
  WriteFile(dir / "list.csv",
            "cognome,nome,Nato il,sesso,comune,provincia\n"
            "Rossi,Mario,04/21/1980,M,Roma,RM\n"
            "Rossi,Anna,03/05/1980,F,Roma,RM\n");
  const Ran refused = Shell(dir, "\"$ZETCF\" lotto " + Quote(dir / "list.csv"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("la colonna Nato il ha le date nell'ordine mese/giorno/anno"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--mese-prima"), std::string::npos);
  EXPECT_EQ(refused.out, "") << "nothing written for a refused list";
  const Ran taken = Shell(dir, "\"$ZETCF\" lotto --mese-prima " + Quote(dir / "list.csv"));
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_NE(taken.out.find("RSSMRA80D21H501"), std::string::npos);
  // With --mese-prima, 03/05 is March 5: month letter C and, for a woman, day 5 + 40 = 45.
  EXPECT_NE(taken.out.find("RSSNNA80C45H501"), std::string::npos) << "3 March, not 5 April";
}

TEST(Lotto, WorkbooksInAndOut) {
  const TempDir dir;
  const std::string data = ZET_LISTS_DATA;
  // ZET_LISTS_DATA holds sample workbooks. Status 1 with the summary means the list was done but
  // one row was not found.
  const Ran xlsx = Shell(dir, "\"$ZETCF\" lotto " + Quote(data + "/paghe.xlsx") + " -o " +
                                  Quote(dir / "paghe con codici.xlsx"));
  EXPECT_EQ(xlsx.status, 1) << xlsx.err;
  EXPECT_NE(xlsx.err.find(
                "147 righe: 141 ok, 0 errore, 0 ambiguo, 1 non_trovato, 3 avviso, 2 vuote"),
            std::string::npos)
      << xlsx.err;
  // An xlsx file is a zip archive, so the output must begin with the zip signature PK.
  EXPECT_TRUE(ReadFile(dir / "paghe con codici.xlsx").starts_with("PK"));
  // Without -o, the chosen sheet comes out as CSV on standard output with CRLF line ends, its
  // header ending with esito and messaggio.
  const Ran csv = Shell(dir, "\"$ZETCF\" lotto --foglio Assistiti " + Quote(data + "/caf.ods"));
  EXPECT_EQ(csv.status, 1);
  EXPECT_TRUE(csv.out.starts_with("Cognome,Nome,Nato il,Sesso,Luogo di nascita,Provincia,"
                                  "Codice fiscale,Telefono,esito,messaggio\r\n"))
      << csv.out.substr(0, 200);
  // An ods input with an xlsx output is refused with 2, and no output file is created.
  const Ran wrongKind = Shell(dir, "\"$ZETCF\" lotto " + Quote(data + "/caf.ods") + " -o " +
                                       Quote(dir / "caf.xlsx"));
  EXPECT_EQ(wrongKind.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "caf.xlsx"));
  // A sheet the workbook lacks is refused and named.
  const Ran noSheet =
      Shell(dir, "\"$ZETCF\" lotto --foglio Stipendi " + Quote(data + "/paghe.xlsx"));
  EXPECT_EQ(noSheet.status, 2);
  EXPECT_NE(noSheet.err.find("Stipendi"), std::string::npos);
}

// The cores said change how the list is worked through, never what comes out; none is no number.
TEST(Lotto, TheCoresSaidChangeNothingWritten) {
  const TempDir dir;
  const std::string paghe = Quote(std::string(ZET_LISTS_DATA) + "/paghe.xlsx");
  const Ran usual = Shell(dir, "\"$ZETCF\" lotto " + paghe);
  // The same workbook with 1, 2 and 8 cores must give the same status, output and messages as a
  // run without --nuclei.
  for (const char* cores : {"1", "2", "8"}) {
    const Ran said = Shell(dir, "\"$ZETCF\" lotto --nuclei " + std::string(cores) + " " + paghe);
    EXPECT_EQ(said.status, usual.status) << cores << said.err;
    EXPECT_TRUE(said.out == usual.out) << cores;
    EXPECT_EQ(said.err, usual.err) << cores;
  }
  // 0 cores is refused as an invalid value with status 64.
  const Ran none = Shell(dir, "\"$ZETCF\" lotto --nuclei 0 " + paghe);
  EXPECT_EQ(none.status, 64);
  EXPECT_NE(none.err.find("valore non valido per --nuclei"), std::string::npos) << none.err;
}

// On a terminal no control character of a list arrives raw; in a file the list is as it was.
TEST(Lotto, ATerminalGetsNoRawControlCharacter) {
  const TempDir dir;
  // The note field holds the ESC and BEL control characters.
  WriteFile(dir / "list.csv",
            "cognome;nome;data;sesso;comune;provincia;note\n"
            "Rossi;Mario;01/01/1980;M;Roma;RM;\"\x1B]0;titolo\x07\"\n");
  // script -qec runs the program under a pseudo-terminal, so its standard output is a terminal and
  // the control characters must be written as \x escapes.
  const Ran shown = Shell(dir, "script -qec " + Quote("\"$ZETCF\" lotto " + Quote(dir / "list.csv")) +
                                   " /dev/null");
  EXPECT_EQ(shown.out.find('\x1B'), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\\x1B]0;titolo\\x07"), std::string::npos) << shown.out;
  // Written to a file, the same row keeps its raw characters.
  const Ran filed = Shell(dir, "\"$ZETCF\" lotto " + Quote(dir / "list.csv"));
  EXPECT_NE(filed.out.find("\x1B]0;titolo\x07"), std::string::npos);
}

}  // namespace

TEST(Lotto, TheUserSaysWhichColumnIsWhich) {
  const TempDir dir;
  // Two columns hold dates, data di nascita and data, and the last row has only a total of hours.
  WriteFile(dir / "list.csv",
            "cognome,nome,data di nascita,sesso,comune,provincia,data,ore\n"
            "Rossi,Mario,01/01/1980,M,Roma,RM,01/01/2020,8\n"
            "Totale,,,,,,,8\n");
  const std::string list = Quote(dir / "list.csv");
  struct Case {
    std::string options;
    int status;
    std::string said;  // a part of standard error
  };
  // Without --colonna, the two date columns are refused as ambiguous. A name given after = is
  // matched regardless of case. An empty value after = leaves a role unassigned, which provincia
  // allows and cognome does not.
  const std::vector<Case> cases = {
      // Never the second date in place of the first.
      {"", 2,
       "le colonne data di nascita e data sono entrambe data di nascita: dire quale con "
       "--colonna"},
      {"--colonna 'data=Data di nascita'", 0, "colonne non usate: data, ore"},
      {"--colonna data=data", 0, "colonne non usate: data di nascita, ore"},
      {"--colonna 'data=Data di nascita' --colonna provincia=", 0,
       "colonne non usate: provincia, data, ore"},
      {"--colonna data=Nascita", 2, "non c'\xC3\xA8 la colonna Nascita"},
      {"--colonna dat=data", 2, "RUOLO uno di cognome, nome, data"},
      {"--colonna cognome=", 2, "la colonna cognome serve"},
  };
  for (const Case& c : cases) {
    const Ran ran = Shell(dir, "\"$ZETCF\" lotto " + c.options + " " + list);
    EXPECT_EQ(ran.status, c.status) << c.options << ": " << ran.err;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << c.options << ": " << ran.err;
  }
  // The Totale row is counted apart in the summary, not as an error.
  const Ran first = Shell(dir, "\"$ZETCF\" lotto --colonna 'data=Data di nascita' " + list);
  EXPECT_NE(first.out.find("RSSMRA80A01H501U"), std::string::npos);
  EXPECT_NE(first.err.find("1 di totale"), std::string::npos) << "and status 0: " << first.err;
  const Ran second = Shell(dir, "\"$ZETCF\" lotto --colonna data=data " + list);
  // Taking the column data gives a different birth date, and so year 20 in the code.
  EXPECT_NE(second.out.find("RSSMRA20A01H501G"), std::string::npos);
}

TEST(Lotto, TheSheetHoldingTheListIsSaid) {
  const TempDir dir;
  // The list sits on a sheet named Dipendenti; the program names the sheet it read and keeps the
  // title row above the list.
  const Ran ran = Shell(dir, "\"$ZETCF\" lotto " + Quote(std::string(ZET_LISTS_DATA) +
                                                         "/uffici-paghe.xlsx"));
  EXPECT_EQ(ran.status, 1) << ran.err;  // ROMA with MI is not found
  EXPECT_TRUE(ran.err.starts_with("zet-cf: lista letta dal foglio Dipendenti\n")) << ran.err;
  EXPECT_TRUE(ran.out.starts_with("Ufficio paghe - elenco dipendenti\r\n")) << ran.out;
}
