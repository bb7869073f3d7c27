// zet-cf archivio run as a user runs it, with a data folder of its own: an update from a newer
// ANPR edition used at once by the other commands, refusals that leave the archive as it was,
// the installed archive back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/anpr.h"
#include "archive/anpr_editions.h"
#include "archive/fixture.h"
#include "run_shell.h"

namespace {

using zet::testing::Quote;
using zet::testing::Ran;
using zet::testing::TempDir;

// Each test has its own data folder and its own folder for input files, so an archive updated
// under one test never reaches another.
class Archivio : public ::testing::Test {
 protected:
  // zet-cf with this test's data folder; `before` runs in the same shell first.
  Ran Run(const std::vector<std::string>& args, const std::string& before = "") {
    // XDG_DATA_HOME points the program at this test's data folder, where UserArchive expects the
    // updated archive; standard input comes from /dev/null so no command can wait for input.
    std::string command = before + "XDG_DATA_HOME=" + Quote(data_.path()) + " " + Quote(ZET_CF);
    for (const std::string& a : args) command += " " + Quote(a);
    return zet::testing::RunShell("sh -c " + Quote(command + " </dev/null"), io_.path());
  }
  std::string File(const std::string& name, const std::string& bytes) {
    zet::testing::WriteFile(io_ / name, bytes);
    return io_ / name;
  }
  std::string UserArchive() const { return data_ / "zet/COMUNI.ZET"; }
  // A missing or unreadable user archive reads as "(none)", which lets tests assert that nothing
  // was written.
  std::string UserBytes() const {
    try {
      return zet::testing::ReadText(UserArchive());
    } catch (const std::runtime_error&) {
      return "(none)";
    }
  }

  TempDir data_, io_;
};

// Modification time in nanoseconds, or -1 when stat fails; 2 s and 5 ns give 2000000005. An
// unchanged value shows the file was not rewritten.
long long ModifiedNs(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The archive installed with the program, which is used when no readable user archive is present.
std::string Installed() { return std::string(ZET_PROGRAM_DIR) + "/COMUNI.ZET"; }

TEST_F(Archivio, ANewerEditionIsUsedAtOnceAndTheInstalledOneComesBack) {
  const std::string before = File("before.zet", zet::testing::ArchiveFromPlaces(
                                                    zet::testing::PlacesBeforeLaterChanges()));
  const std::string newer = File("newer.csv", zet::testing::NewerEdition());

  // No user archive exists yet, so info reports the installed one.
  Ran r = Run({"archivio", "info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Archivio in uso: " + Installed() +
                       " (installato con il programma)\nAggiornato al: 22/01/2024\n"
                       "Luoghi: 11791\n");

  // Before SOVIZZO M436 this archive knows only the comune that ceased.
  r = Run({"--archivio", before, "calcola", "Rossi", "Mario", "01/02/2024", "M", "SOVIZZO"});
  EXPECT_EQ(r.out.find("M436"), std::string::npos) << r.out << r.err;

  // With --prova the update is only described: counts and the new comune are printed, but no user
  // archive is written.
  r = Run({"--archivio", before, "archivio", "aggiorna", newer, "--prova"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Nuovi comuni: 1; rinominati: 1; cessati: 2; cambi di provincia: 0; "
                       "altre modifiche storiche: 0."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  SOVIZZO (VI) M436, dal 22/01/2024\n"), std::string::npos) << r.out;
  EXPECT_EQ(UserBytes(), "(none)");

  // Without --prova, the merge of the older archive with the newer edition is written to the user
  // archive, which later commands use without --archivio.
  r = Run({"--archivio", before, "archivio", "aggiorna", newer});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Archivio aggiornato: " + UserArchive() + "\n"), std::string::npos) << r.out;

  r = Run({"archivio", "info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Archivio in uso: " + UserArchive() + " (aggiornato dall'utente)\n"
                       "Aggiornato al: 22/01/2024\n"),
            std::string::npos)
      << r.out;
  r = Run({"calcola", "Rossi", "Mario", "01/02/2024", "M", "SOVIZZO"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "RSSMRA24B01M436C\n");

  // The same file again changes nothing, and writes nothing.
  const std::string written = UserBytes();
  const long long mtime = ModifiedNs(UserArchive());
  // The user archive already holds this edition, so the run reports no change and must leave both
  // its bytes and its modification time as they were.
  r = Run({"archivio", "aggiorna", newer});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Nessun cambiamento"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Archivio aggiornato:"), std::string::npos) << r.out;
  EXPECT_EQ(ModifiedNs(UserArchive()), mtime);
  EXPECT_EQ(UserBytes(), written);
  r = Run({"calcola", "Rossi", "Mario", "01/02/2024", "M", "POPOLI TERME"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("G878"), std::string::npos);

  // A damaged one is named, and the installed one used.
  const std::string whole = UserBytes();
  // Cutting the file in half damages it; the program warns on standard error, still exits 0 and
  // falls back to the installed archive. The whole file is then put back.
  zet::testing::WriteFile(UserArchive(), whole.substr(0, whole.size() / 2));
  r = Run({"archivio", "info"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zet-cf: archivio aggiornato " + UserArchive() +
                       " danneggiato o illeggibile: uso quello installato\n");
  EXPECT_NE(r.out.find("Archivio in uso: " + Installed()), std::string::npos) << r.out;
  zet::testing::WriteFile(UserArchive(), whole);

  // ripristina removes the user archive, so the installed one is in use again.
  r = Run({"archivio", "ripristina"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Tolto l'archivio aggiornato; in uso l'archivio installato: " + Installed() + "\n");
  EXPECT_EQ(UserBytes(), "(none)");
  r = Run({"archivio", "info"});
  EXPECT_NE(r.out.find("(installato con il programma)"), std::string::npos) << r.out;
}

TEST_F(Archivio, ARefusedUpdateLeavesTheArchiveInUseAsItWas) {
  const std::string before = File("before.zet", zet::testing::ArchiveFromPlaces(
                                                    zet::testing::PlacesBeforeLaterChanges()));
  const std::string newer = zet::testing::NewerEdition();
  // This first update produces the user archive that every refused case below must leave
  // untouched.
  ASSERT_EQ(Run({"--archivio", before, "archivio", "aggiorna", File("newer.csv", newer)}).status, 0);
  const std::string inUse = UserBytes();

  std::string badDate = newer;
  // 12 is the length of the quoted value; its day becomes 31 in a month of 30 days.
  badDate.replace(badDate.find("\"1866-11-19\""), 12, "\"1866-11-31\"");
  struct Case {
    std::vector<std::string> args;
    std::string before;  // shell words run first
    std::string says;
  };
  // Each case must exit with 2, name its reason on standard error and leave the user archive's
  // bytes as they were. In the last case, ulimit -f caps the size of files that can be written.
  // trap '' XFSZ ignores the signal that would otherwise kill the program, so the oversized write
  // fails with an error the program must report.
  const std::vector<Case> cases = {
      {{"archivio", "aggiorna", File("cut.csv", newer.substr(0, newer.size() / 2))}, "",
       "cut.csv, riga "},
      {{"archivio", "aggiorna", File("places.csv", zet::testing::PlacesCsv())}, "",
       "places.csv, riga 1: non \xC3\xA8 l'archivio dei comuni di ANPR: mancano le colonne ID"},
      {{"archivio", "aggiorna", File("date.csv", badDate)}, "",
       "date.csv, riga 2: DATAISTITUZIONE \"1866-11-31\" non \xC3\xA8 una data AAAA-MM-GG"},
      {{"archivio", "aggiorna", io_ / "missing.csv"}, "", "missing.csv: il file non esiste"},
      // The May edition is older than the archive now in use.
      {{"archivio", "aggiorna", File("may.csv", zet::testing::MayEdition())}, "",
       "per aggiornare comunque: --forza"},
      // A disk that fills while the archive is written.
      {{"--archivio", before, "archivio", "aggiorna", File("newer.csv", newer)},
       "ulimit -f 200; trap '' XFSZ; ", "archivio non aggiornato: " },
  };
  for (const Case& c : cases) {
    const Ran r = Run(c.args, c.before);
    EXPECT_EQ(r.status, 2) << c.says << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(UserBytes(), inUse) << c.says;
  }
  // Read without the "(none)" fallback, so a missing file fails the test here instead of being
  // compared as a placeholder.
  EXPECT_EQ(zet::testing::ReadText(UserArchive()), inUse);

  // With --forza the older file is taken, and the comuni it lacks are kept.
  const Ran forced = Run({"archivio", "aggiorna", io_ / "may.csv", "--forza"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(Run({"verifica", "RSSMRA24B01M436C"}).out.find("luogo M436 SOVIZZO (VI)"),
            std::string::npos);
}

// Both updates start at once from the same older archive; the result must equal one of the two
// merges computed here in the process, never a mix of them.
TEST_F(Archivio, TwoUpdatesAtOnceLeaveOneWholeArchive) {
  const std::string before = File("before.zet", zet::testing::ArchiveFromPlaces(
                                                    zet::testing::PlacesBeforeLaterChanges()));
  const std::string a = File("a.csv", zet::testing::NewerEdition());
  const std::string b = File("b.csv", zet::testing::EditionWithLaterChanges());
  const std::string zetCf = "XDG_DATA_HOME=" + Quote(data_.path()) + " " + Quote(ZET_CF) +
                            " --archivio " + Quote(before) + " archivio aggiorna ";
  const std::string both = zetCf + Quote(a) + " >/dev/null 2>&1 & " + zetCf + Quote(b) +
                           " >/dev/null 2>&1 & wait";
  // The shell's status is that of wait without operands, which does not carry the two updates'
  // statuses; only the archive's content is checked.
  ASSERT_EQ(std::system(("sh -c " + Quote(both)).c_str()), 0);
  zet::LoadResult loaded = zet::LoadArchive(UserArchive());
  ASSERT_TRUE(loaded.image);
  const zet::ArchiveImage base = *zet::LoadArchive(before).image;
  const std::string one = zet::MergeAnpr(base, zet::ReadAnpr(zet::testing::ReadText(a))).bytes;
  const std::string other = zet::MergeAnpr(base, zet::ReadAnpr(zet::testing::ReadText(b))).bytes;
  const std::string result = UserBytes();
  EXPECT_TRUE(result == one || result == other);
}

}  // namespace
