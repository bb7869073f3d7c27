// A code compared with a typed person and both reports, over a small fixture archive.
#include "calc/verification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "archive/fixture.h"
#include "archive/read_fault.h"
#include "engine/text1252.h"

namespace {

using namespace zet;
using namespace zet::calc;
using zet::testing::Fixture;
using zet::testing::Rec;

// CheckCode is always given this fixed day instead of the clock, so the expected reports, which
// give the century read from a two-digit year, are the same on every run.
constexpr CivilDate kToday{2026, 12, 13};

class Verification : public ::testing::Test {
 protected:

  // Each test gets a freshly written archive of six records. Two names share A001 and two share
  // A952, so a lookup by code can give several places. ROMA and ROMAGNANO together let a typed
  // "ROMA" fit two places.
  Verification()
      : archive_(WriteArchive(
            {Rec("ABANO", "PD", "A001", "     ", 'd'), Rec("ABANO TERME", "PD", "A001", "35031"),
             Rec("BOLZANO", "BZ", "A952", "39100"), Rec("BOZEN", "BZ", "A952", "39100"),
             Rec("ROMA", "RM", "H501"), Rec("ROMAGNANO", "TO", "H502", "10000", 'a')})) {}

  // Compares the checked code with a typed person who is always ROSSI MARIO, male; only the
  // comune, the province and the birth date change between tests.
  PersonComparison Compare(const std::string& code, const std::string& comune = "ROMA",
                           const std::string& province = "RM",
                           const std::string& date = "01/01/80") const {
    return CompareWithPerson(archive_.archive(), CheckCode(code, kToday),
                             {"ROSSI", "MARIO", date, "M", comune, province});
  }
  // Builds the text report from the code's check and from the archive entries found for the place
  // code that the check read, whether or not the code was valid.
  std::string Report(const std::string& code) const {
    const CodeCheck check = CheckCode(code, kToday);
    return CheckReport(check, archive_.archive().Lookup(check.place));
  }

  Fixture archive_;
};

TEST_F(Verification, ReportOfAValidCode) {
  // Lowercase letters and blanks in the input are accepted; the report's first line gives the code
  // upper-cased and compacted.
  EXPECT_EQ(Report("rss mra 80a01 h501 u"),
            "Codice: RSSMRA80A01H501U\n"
            "Esito: valido\n"
            "Sesso: maschile\n"
            "Nascita: 01/01/80 (1980)\n"
            "Luogo: H501 ROMA (RM)\n"
            "Omocodia: no\n");
}

TEST_F(Verification, ReportOfAWrongCheckLetterStillDecodes) {
  // Only the check letter is wrong, so the error line names the expected letter and the decoded
  // sex, birth and place lines still follow.
  EXPECT_EQ(Report("RSSMRA80A01H501X"),
            "Codice: RSSMRA80A01H501X\n"
            "Esito: non valido\n"
            "Errore: Carattere di controllo errato: \"X\" invece di \"U\".\n"
            "Sesso: maschile\n"
            "Nascita: 01/01/80 (1980)\n"
            "Luogo: H501 ROMA (RM)\n"
            "Omocodia: no\n");
}

TEST_F(Verification, ReportOfAnOmocodicCodeWithSeveralNames) {
  // Born in Bolzano in 2010 or in 1910; her code with its last two digits replaced.
  std::string base = BuildCode({"VERDI", "ANNA", "01/01/10", 'F', "", ""}, "A952");
  // BuildCode's result holds blanks, as this erase shows; removing them makes base match the
  // "Codice base" line and the input that OmocodicVariants takes.
  base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
  // Per the expected report, the variant at index 1 has the last two digits of A952, positions 14
  // and 15 counting from 1, written as letters; the report still decodes it and gives the base
  // code back.
  const std::string code = OmocodicVariants(base).at(1);
  EXPECT_EQ(Report(code), "Codice: " + code +
                              "\n"
                              "Esito: valido (omocodico)\n"
                              "Sesso: femminile\n"
                              "Nascita: 01/01/10 (2010 o 1910)\n"
                              "Luogo: A952 BOLZANO (BZ), BOZEN (BZ)\n"
                              "Omocodia: s\xEC, lettere al posto delle cifre alle posizioni 14 "
                              "e "
                              "15\n"
                              "Codice base: " +
                              base + "\n");
}

TEST_F(Verification, ReportOfAnUnknownPlaceAndOfAnUnreadableCode) {
  // "?" is not an allowed character, and the report names it even though A001 is in the archive.
  EXPECT_NE(Report("RSSMRA80A01A001?").find("Errore: Carattere non ammesso"), std::string::npos);
  // A code of 15 characters cannot be decoded at all, so the report stops after the error line
  // with no sex, birth or place.
  EXPECT_EQ(Report("RSSMRA80A01H501"),
            "Codice: RSSMRA80A01H501\n"
            "Esito: non valido\n"
            "Errore: Il codice ha 15 caratteri invece di 16.\n");
  // Z999 is absent from the fixture archive; the report still gives a place line and says so.
  EXPECT_NE(Report("RSSMRA80A01Z999A").find("Luogo: Z999, non presente nell'archivio\n"),
            std::string::npos);
}

TEST_F(Verification, ReportGivesTheDayBeforeTheMonth) {
  // Day 61 is above 40, so it is read as a woman's day 61 - 40 = 21; month letter D is the fourth
  // month, and the day is printed first.
  EXPECT_NE(Report("RSSMRA80D61Z999A").find("Nascita: 21/04/80 (1980)\n"), std::string::npos);
}

TEST_F(Verification, EveryGroupAgreesWithTheComputedCode) {
  // All seven groups agree, and the last line says the code is the one computed.
  const PersonComparison c = Compare("RSSMRA80A01H501U");
  ASSERT_EQ(c.outcome, Compared::Done);
  EXPECT_TRUE(c.comparison.identical);
  EXPECT_EQ(ComparisonReport(c),
            "Confronto con i dati: ROSSI MARIO, 01/01/80, M, ROMA (RM)\n"
            "Codice calcolato: RSSMRA80A01H501U\n"
            "  cognome                 RSS   coincide\n"
            "  nome                    MRA   coincide\n"
            "  anno                    80    coincide\n"
            "  mese                    A     coincide\n"
            "  giorno e sesso          01    coincide\n"
            "  luogo                   H501  coincide\n"
            "  carattere di controllo  U     coincide\n"
            "Il codice \xE8 quello che ZET calcola per questi dati.\n");
}

TEST_F(Verification, TheDayDiffers) {
  // Only the day digits differ (02 against 01), and the check letter differs with them; the report
  // names the day group and folds the check letter into it rather than listing two differences.
  const PersonComparison c = Compare("RSSMRA80A02H501Z");
  ASSERT_EQ(c.outcome, Compared::Done);
  const std::string report = ComparisonReport(c);
  EXPECT_NE(report.find("  giorno e sesso          02    diverso, dai dati: 01\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Il codice non corrisponde ai dati: differisce il gruppo giorno e sesso "
                        "(e con esso il carattere di controllo).\n"),
            std::string::npos)
      << report;
}

TEST_F(Verification, OmocodicVariantAgrees) {
  // The place's last digit is written as a letter, which makes the code an omocodic variant of the
  // computed one rather than a mismatch.
  const PersonComparison c = Compare("RSSMRA80A01H50MM");
  ASSERT_EQ(c.outcome, Compared::Done);
  EXPECT_TRUE(c.comparison.omocodicVariant);
  EXPECT_NE(ComparisonReport(c).find("Il codice \xE8 una variante omocodica di quello che ZET "
                                     "calcola per questi dati.\n"),
            std::string::npos);
}

TEST_F(Verification, PlaceAmongSeveralThatFit) {
  // "ROMA" fits ROMA and ROMAGNANO: the code's place is taken when it is one of them ...
  const std::string romagnano = BuildCode({"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "H502");
  // The code carries H502 and the province is left empty, so the typed ROMA fits both ROMA and
  // ROMAGNANO and the code's own place decides between them.
  PersonComparison c = Compare(romagnano, "ROMA", "");
  ASSERT_EQ(c.outcome, Compared::Done);
  EXPECT_EQ(c.placesFitting, 2);
  EXPECT_TRUE(c.comparison.allAgree);
  EXPECT_NE(ComparisonReport(c).find("(\"ROMA\" corrisponde a 2 luoghi dell'archivio; confronto "
                                     "con ROMAGNANO (TO, soppresso))\n"),
            std::string::npos);
  // ... else the one named exactly as typed.
  c = Compare(BuildCode({"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "A952"), "ROMA", "");
  ASSERT_EQ(c.outcome, Compared::Done);
  EXPECT_EQ(TrimBlanks(c.place.Name), "ROMA");
  EXPECT_FALSE(c.comparison.groups[5].agrees);
  EXPECT_EQ(c.comparison.groups[5].computed, "H501");
}

TEST_F(Verification, ComparisonNotPossible) {
  // April has only 30 days, so the typed date is refused before any code is computed; the report
  // gives the field number, 3 for the date.
  PersonComparison c = Compare("RSSMRA80A01H501U", "ROMA", "RM", "31/04/80");
  EXPECT_EQ(c.outcome, Compared::InputRefused);
  EXPECT_EQ(ComparisonReport(c),
            "Confronto con i dati: non possibile, Data non valida, formato data gg/mm/aa. "
            "(campo n\xB0 3)\n");
  // A character the field may not hold is named; one that shows nothing by its code point.
  c = Compare("RSSMRA80A01H501U", "RO_MA", "");
  EXPECT_EQ(ComparisonReport(c),
            "Confronto con i dati: non possibile, Comune non valido, carattere non ammesso: _ "
            "(campo n\xB0 4)\n");
  // A tab shows nothing when printed, so it is named by its code point instead.
  c = Compare("RSSMRA80A01H501U", "RO\tMA", "");
  EXPECT_EQ(ComparisonReport(c),
            "Confronto con i dati: non possibile, Comune non valido, carattere non ammesso: U+0009 "
            "(campo n\xB0 4)\n");
  // No place in the fixture fits PARIGI.
  c = Compare("RSSMRA80A01H501U", "PARIGI", "");
  EXPECT_EQ(c.outcome, Compared::PlaceNotFound);
  EXPECT_EQ(ComparisonReport(c),
            "Confronto con i dati: non possibile, il comune \"PARIGI\" non \xE8 nell'archivio.\n");
  // Day 35 is neither a man's day (1 to 31) nor a woman's (41 to 71), so the code cannot be read
  // and no comparison is made.
  c = Compare("RSSMRA80A35H501U");
  EXPECT_EQ(c.outcome, Compared::CodeUnreadable);
}

// The archive cannot be read when the comparison asks for it: a failure of the archive, never a
// comune missing from it; a code or a person that cannot be compared is told first.
TEST_F(Verification, AnUnreadableArchiveIsAnArchiveError) {
  // With every read failing with EIO, Current must report an error instead of an archive.
  WatchedArchive watched(archive_.path());
  const ScopedReadFault failing([](off_t, std::size_t&) { return EIO; });
  const WatchedArchive::Got got = watched.Current();
  ASSERT_TRUE(got.error);
  const Typed person{"ROSSI", "MARIO", "01/01/80", "M", "ROMA", "RM"};
  // ArchiveUnreadable turns that error into an ArchiveFailed comparison and keeps its errno.
  const PersonComparison c = ArchiveUnreadable(CheckCode("RSSMRA80A01H501U", kToday), person, *got.error);
  EXPECT_EQ(c.outcome, Compared::ArchiveFailed);
  EXPECT_EQ(c.error.code, EIO);
  EXPECT_NE(ComparisonReport(c).find("errore nella lettura dell'archivio COMUNI.ZET"),
            std::string::npos);
  // An unreadable code, and after it a refused date, are still reported ahead of the archive
  // failure.
  EXPECT_EQ(ArchiveUnreadable(CheckCode("RSSMRA80A35H501U", kToday), person, *got.error).outcome,
            Compared::CodeUnreadable);
  Typed wrongDate = person;
  wrongDate.birthDate = "31/04/80";
  EXPECT_EQ(ArchiveUnreadable(CheckCode("RSSMRA80A01H501U", kToday), wrongDate, *got.error).outcome,
            Compared::InputRefused);
}

// Typed exactly, a name of the full 50 characters is told from one that differs by a hyphen,
// which fits it too and stands first.
TEST(VerificationWideName, ExactNameOfFiftyCharacters) {
  // 24 + 1 + 25 makes 50 characters; the two names differ only in their 25th character.
  const std::string exact = std::string(24, 'A') + " " + std::string(25, 'B');
  const std::string hyphen = std::string(24, 'A') + "-" + std::string(25, 'B');
  // The hyphenated name is written first, so the exact name must win for being exact and not for
  // its place in the archive.
  const Fixture archive(
      WriteArchive({Rec(hyphen, "TO", "A001", "10000"), Rec(exact, "PD", "A002", "35000")}));
  // Z999 is in neither record, so the code's place cannot decide between the two fitting names.
  const std::string code =
      CompactCode(BuildCode({"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "Z999"));
  const PersonComparison c = CompareWithPerson(archive.archive(), CheckCode(code, kToday),
                                               {"ROSSI", "MARIO", "01/01/80", "M", exact, ""});
  ASSERT_EQ(c.outcome, Compared::Done);
  EXPECT_EQ(TrimBlanks(c.place.Name), exact);
}

}  // namespace
