// One row through the list core: places as lists name them, dates as lists write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fiscal_code.h"
#include "lists/row.h"
#include "lists/real_archive.h"

namespace {

using zet::lists::Outcome;

using zet::testing::Image;

struct Case {
  std::string date, comune, province, placeCode;
  Outcome outcome;
  std::string code;  // the start of it
  std::string said;  // a part of the message
};

TEST(RowCore, PlacesAsListsNameThem) {
  const std::vector<Case> cases = {
      // Born abroad: EE or "estero" as the province looks among the states only.
      {"01/01/1980", "Francia", "EE", "", Outcome::Ok, "RSSMRA80A01Z110", "FRANCIA"},
      {"01/01/1980", "francia", "estero", "", Outcome::Ok, "RSSMRA80A01Z110", ""},
      {"01/01/1980", "Roma", "EE", "", Outcome::NonTrovato, "", "stato estero non trovato"},
      {"01/01/1980", "USA", "EE", "", Outcome::NonTrovato, "", "forse: STATI UNITI D'AMERICA"},
      // A place code names the place, in the comune column or in its own.
      {"01/01/1980", "H501", "", "", Outcome::Ok, "RSSMRA80A01H501", "ROMA (RM)"},
      {"01/01/1980", "z110", "", "", Outcome::Ok, "RSSMRA80A01Z110", ""},
      {"01/01/1980", "VIGNOLA", "", "L885", Outcome::Ok, "RSSMRA80A01L885", "VIGNOLA (MO)"},
      {"01/01/1980", "VIGNOLA", "", "Z999", Outcome::NonTrovato, "", "codice luogo Z999"},
      {"01/01/1980", "VIGNOLA", "", "L88", Outcome::Errore, "", "codice luogo non valido"},
      // An ambiguous row names its places with their codes: in 1925 both VIGNOLA existed.
      {"01/01/1925", "VIGNOLA", "", "", Outcome::Ambiguo, "", "VIGNOLA (MO) L885"},
      // In 1980 only the one of Modena did: it is taken, and the message says why.
      {"01/01/1980", "VIGNOLA", "", "", Outcome::Ok, "RSSMRA80A01L885",
       "il solo dei 2 luoghi trovati che esisteva alla data di nascita"},
      // SOVIZZO is two comuni: before 2024 only I879 existed.
      {"01/01/1950", "SOVIZZO", "VI", "", Outcome::Ok, "RSSMRA50A01I879", "SOVIZZO (VI)"},
      // A place formed after the birth date: its code, with the comuni it was formed from.
      {"01/01/1960", "SETTEVILLE", "", "", Outcome::Avviso, "RSSMRA60A01M437",
       "formato da ALANO DI PIAVE (BL) e QUERO VAS (BL)"},
      // Given by its code, the same note: the code does not make it exist.
      {"01/01/1960", "", "", "M437", Outcome::Avviso, "RSSMRA60A01M437",
       "formato da ALANO DI PIAVE (BL) e QUERO VAS (BL)"},
      // Too many to name is no ambiguity to settle: more letters are needed.
      {"01/01/1980", "S", "", "", Outcome::NonTrovato, "", "pi\xC3\xB9 di 1000 luoghi"},
      // A short form naming one place of the province is read so, and says it.
      {"01/01/1980", "S. Don\xC3\xA0 di Piave", "VE", "", Outcome::Avviso, "RSSMRA80A01H823",
       "letto come SAN DON\xC3\x80 DI PIAVE (VE)"},
      {"01/01/1980", "Reggio Emilia", "RE", "", Outcome::Avviso, "RSSMRA80A01H223",
       "letto come REGGIO NELL'EMILIA (RE)"},
      {"01/01/1980", "Reggio Calabria", "RC", "", Outcome::Avviso, "RSSMRA80A01H224",
       "letto come REGGIO DI CALABRIA (RC)"},
      // Without a province it stays a suggestion.
      {"01/01/1980", "Reggio Emilia", "", "", Outcome::NonTrovato, "", "forse: REGGIO NELL'EMILIA"},
      // Provinces as offices write them.
      {"01/01/1980", "Roma", "Roma", "", Outcome::Ok, "RSSMRA80A01H501", "ROMA (RM)"},
      {"01/01/1980", "Cagliari", "(CA)", "", Outcome::Ok, "RSSMRA80A01B354", ""},
      {"01/01/1980", "Cesena", "FO", "", Outcome::Ok, "RSSMRA80A01C573", "CESENA (FC)"},
      {"01/01/1980", "Monza", "Monza e della Brianza", "", Outcome::Ok, "RSSMRA80A01F704", ""},
      {"01/01/1980", "Lugo", "Vicenza", "", Outcome::Ok, "RSSMRA80A01E731", "LUGO DI VICENZA (VI)"},
      {"01/01/1980", "Regio Emilia", "", "", Outcome::NonTrovato, "", "REGGIO NELL'EMILIA (RE)"},
      // Formed on a 1 January: born the day before, it did not exist yet; born that day, it did.
      {"31/12/2015", "Tre Ville", "TN", "", Outcome::Avviso, "RSSMRA15T31M361",
       "TRE VILLE (TN) non esisteva alla data di nascita: istituito il 01/01/2016"},
      {"01/01/2016", "Tre Ville", "TN", "", Outcome::Ok, "RSSMRA16A01M361", "TRE VILLE (TN)"},
      {"01/01/1980", "Tre Ville", "TN", "", Outcome::Avviso, "RSSMRA80A01M361",
       "istituito il 01/01/2016"},
      // The comuni it was formed from ended on the last day of the year before.
      {"01/01/1980", "Uggiate con Ronago", "CO", "", Outcome::Avviso, "RSSMRA80A01M435",
       "istituito il 01/01/2024, formato da RONAGO (CO) e UGGIATE-TREVANO (CO)"},
  };
  zet::lists::RowCore core(Image(), {});
  for (const Case& c : cases) {
    zet::lists::Row row;
    row.fields = {"Rossi", "Mario", c.date, "M", c.comune, c.province};
    row.placeCode = c.placeCode;
    const zet::lists::RowResult r = core.Compute(row);
    EXPECT_EQ(r.outcome, c.outcome) << c.comune << " " << c.placeCode << ": " << r.message;
    EXPECT_TRUE(r.code.starts_with(c.code)) << c.comune << ": " << r.code;
    EXPECT_NE(r.message.find(c.said), std::string::npos) << c.comune << ": " << r.message;
    if (r.outcome == Outcome::Ambiguo) {
      ASSERT_GE(r.candidates.size(), 2u);
      EXPECT_EQ(r.candidates[0].placeCode, "L885");
    }
  }
}

// What is true of a place: judged by its code, named as written, a near name never taken for it.
TEST(RowCore, OnlyWhatIsTrueOfAPlace) {
  const std::vector<Case> cases = {
      // A suppressed comune bearing the name, no period known: CAIRO MONTENOTTE existed in 1983.
      {"01/01/1983", "CAIRO", "", "", Outcome::Ambiguo, "", "CAIRO MONTENOTTE (SV) B369"},
      {"01/01/1983", "Santeramo", "", "", Outcome::Ambiguo, "", "SANTERAMO IN COLLE (BA)"},
      // Asked for by its exact name, after the rows above asked for it plainly: that name alone.
      {"01/01/1983", "CAIRO|", "", "", Outcome::Ok, "RSSMRA83A01B370", "CAIRO (PV)"},
      // Within its province nothing else begins so: that comune.
      {"01/01/1983", "CAIRO", "PV", "", Outcome::Ok, "RSSMRA83A01B370", "CAIRO (PV)"},
      // By the code: B567 was CAMPOSPINOSO in 1950, B568 had ended.
      {"01/01/1950", "Campospinoso Albaredo", "PV", "", Outcome::Ok, "RSSMRA50A01B567", ""},
      // Lines told apart by code and period.
      {"01/01/1925", "CASTELLO", "TN", "", Outcome::Ambiguo, "",
       "CASTELLO (TN) C182 (comune dal 16/10/1920, soppresso dal 09/09/1928)"},
      // No merger recorded: when it began, and no comune named.
      {"01/01/1990", "Abetone Cutigliano", "PT", "", Outcome::Avviso, "RSSMRA90A01M376",
       "non esisteva alla data di nascita: istituito il 01/01/2017"},
      // Names as written, never with the archive's backquote.
      {"01/01/1980", "Forl\xC3\xAC", "FC", "", Outcome::Ok, "RSSMRA80A01D704", "FORL\xC3\x8C (FC)"},
      {"01/01/1980", "Sant'Agata de' Goti", "", "", Outcome::Ok, "RSSMRA80A01I197",
       "SANT'AGATA DE' GOTI (BN)"},
      {"01/01/1980", "Per\xC3\xB9", "EE", "", Outcome::Ok, "RSSMRA80A01Z611", "PER\xC3\x99"},
      // A province written as the name of comuni of two provinces names neither.
      {"01/01/1980", "Castro", "Castro", "", Outcome::Errore, "", "Provincia non valida"},
      // Two letters swapped, two names of one comune written together.
      {"01/01/1980", "Milnao", "", "", Outcome::NonTrovato, "", "forse: MILANO (MI)"},
      {"01/01/1980", "Rmoa", "", "", Outcome::NonTrovato, "", "forse: ROMA (RM)"},
      {"01/01/1980", "Bolzano Bozen", "", "", Outcome::NonTrovato, "", "forse: BOLZANO (BZ)"},
      {"01/01/1980", "Bolzano/Bozen", "", "", Outcome::NonTrovato, "", "forse: BOLZANO (BZ)"},
      // Only renamed since (ABANO until 1924): the same place, nothing to note, with the full
      // year as with two digits.
      {"01/01/1920", "Abano Terme", "", "", Outcome::Ok, "RSSMRA20A01A001", "ABANO TERME (PD)"},
      {"01/01/20", "Abano Terme", "", "", Outcome::Ok, "RSSMRA20A01A001", "ABANO TERME (PD)"},
      // 1925 or 2025: before it began and after it ended, so its period, not when it began nor
      // what it was formed from.
      {"01/01/25", "Quero Vas", "", "", Outcome::Avviso, "RSSMRA25A01M332",
       "QUERO VAS (BL) non esisteva alla data di nascita: comune dal 28/12/2013, soppresso dal "
       "22/01/2024"},
  };
  zet::lists::RowCore core(Image(), {});
  for (const Case& c : cases) {
    zet::lists::Row row;
    row.fields = {"Rossi", "Mario", c.date, "M", c.comune, c.province};
    const zet::lists::RowResult r = core.Compute(row);
    EXPECT_EQ(r.outcome, c.outcome) << c.comune << ": " << r.message;
    EXPECT_TRUE(r.code.starts_with(c.code)) << c.comune << ": " << r.code;
    EXPECT_NE(r.message.find(c.said), std::string::npos) << c.comune << ": " << r.message;
    EXPECT_EQ(r.message.find("formato da"), std::string::npos) << c.comune << ": " << r.message;
    EXPECT_EQ(r.message.find('`'), std::string::npos) << c.comune << ": " << r.message;
  }
}

// A place proposed for a comune not found goes up as its values: the name as written (its
// accent back), the province apart (none for a state), the code.
TEST(RowCore, SuggestionsAreValues) {
  using zet::lists::Suggestion;
  const struct {
    std::string comune, province;
    Suggestion first;
  } cases[] = {
      {"Sna Don\xC3\xA0 di Piave", "VE",
       {"SAN DON\xC3\x80 DI PIAVE", "VE", "H823", "SAN DON\xC3\x80 DI PIAVE (VE)"}},
      {"Reggio Emilia", "", {"REGGIO NELL'EMILIA", "RE", "H223", "REGGIO NELL'EMILIA (RE)"}},
      {"USA", "EE", {"STATI UNITI D'AMERICA", "", "Z404", "STATI UNITI D'AMERICA"}},
  };
  zet::lists::RowCore core(Image(), {});
  for (const auto& c : cases) {
    zet::lists::Row row;
    row.fields = {"Rossi", "Mario", "01/01/1980", "M", c.comune, c.province};
    const zet::lists::RowResult r = core.Compute(row);
    ASSERT_EQ(r.outcome, Outcome::NonTrovato) << c.comune << ": " << r.message;
    ASSERT_FALSE(r.suggestions.empty()) << c.comune;
    EXPECT_EQ(r.suggestions.front(), c.first) << c.comune << ": " << r.suggestions.front().label;
  }
}

// A place whose existence on the birth date is not known is neither taken nor marked as absent:
// CORVARA (BZ) began in October 1920, so on 01/01/20 (1920 or 2020) it may have existed; CORVARA
// (PE) existed on both.
TEST(RowCore, APlaceThatMayHaveExistedIsStillAChoice) {
  zet::lists::RowCore core(Image(), {});
  zet::lists::Row row;
  row.fields = {"Rossi", "Mario", "01/01/20", "M", "Corvara", ""};
  const zet::lists::RowResult r = core.Compute(row);
  ASSERT_EQ(r.outcome, Outcome::Ambiguo) << r.message;
  ASSERT_EQ(r.candidates.size(), 2u);
  EXPECT_EQ(r.candidates[r.preferred].placeCode, "D078");
  for (const zet::lists::Candidate& c : r.candidates) EXPECT_FALSE(c.notAtBirth) << c.place;
  // In 1915 CORVARA (BZ) did not exist yet: CORVARA (PE) is taken.
  row.fields[zet::lists::kBirthDate] = "01/01/1915";
  const zet::lists::RowResult before = core.Compute(row);
  EXPECT_EQ(before.outcome, Outcome::Ok) << before.message;
  EXPECT_EQ(before.code, "RSSMRA15A01D078Q");
}

// A place given by its code names the place, and the person's other fields are checked as ever.
TEST(RowCore, APlaceCodeStillChecksTheOtherFields) {
  struct CodeCase {
    std::string comune, placeCode, sex, date;
    Outcome outcome;
    std::string code, said;
  };
  const std::vector<CodeCase> cases = {
      {"", "H501", "X", "01/01/1980", Outcome::Errore, "", "Sesso"},
      {"", "H501", "M", "31/02/1980", Outcome::Errore, "", "31/02/1980"},
      {"Roma", "H50X", "M", "01/01/1980", Outcome::Errore, "", "codice luogo non valido"},
      {"Roma", "H5011", "M", "01/01/1980", Outcome::Errore, "", "codice luogo non valido"},
      // A code of several records: the one in force, not the first.
      {"", "A001", "M", "01/01/1980", Outcome::Ok, "RSSMRA80A01A001", "ABANO TERME (PD)"},
      {"a001", "", "M", "01/01/1980", Outcome::Ok, "RSSMRA80A01A001", "ABANO TERME (PD)"},
      {"A001", "", "X", "01/01/1980", Outcome::Errore, "", "Sesso"},
  };
  zet::lists::RowCore core(Image(), {});
  for (const CodeCase& c : cases) {
    zet::lists::Row row;
    row.fields = {"Rossi", "Mario", c.date, c.sex, c.comune, ""};
    row.placeCode = c.placeCode;
    const zet::lists::RowResult r = core.Compute(row);
    EXPECT_EQ(r.outcome, c.outcome) << c.comune << c.placeCode << " " << c.sex << ": " << r.message;
    EXPECT_TRUE(r.code.starts_with(c.code)) << c.comune << c.placeCode << ": " << r.code;
    EXPECT_NE(r.message.find(c.said), std::string::npos) << c.comune << c.placeCode << ": " << r.message;
  }
  // Born abroad by the state column: a code in the comune column beside it is not the place.
  zet::lists::Row abroad;
  abroad.fields = {"Rossi", "Mario", "01/01/1980", "M", "H501", ""};
  abroad.state = "Francia";
  EXPECT_EQ(core.Compute(abroad).code, "RSSMRA80A01Z110B");
}

TEST(RowCore, DatesAsListsWriteThem) {
  const std::vector<Case> cases = {
      {"21/04/1980", "Roma", "RM", "", Outcome::Ok, "RSSMRA80D21H501", ""},
      {"21 aprile 1980", "Roma", "RM", "", Outcome::Ok, "RSSMRA80D21H501", ""},
      {"21-apr-80", "Roma", "RM", "", Outcome::Ok, "RSSMRA80D21H501", ""},
      {"1980-04-21 00:00:00", "Roma", "RM", "", Outcome::Ok, "RSSMRA80D21H501", ""},
      {"29/02/2000", "Roma", "RM", "", Outcome::Ok, "RSSMRA00B29H501", ""},
      // The full year decides February 29th.
      {"29/02/1900", "Roma", "RM", "", Outcome::Errore, "", "il 1900 non \xC3\xA8 bisestile"},
      {"29/02/2100", "Roma", "RM", "", Outcome::Errore, "", "il 2100 non \xC3\xA8 bisestile"},
      // A text that is no date: the check's message, and the forms a list may use.
      {"aprile", "Roma", "RM", "", Outcome::Errore, "", "forme ammesse: gg/mm/aaaa"},
  };
  zet::lists::RowCore core(Image(), {});
  for (const Case& c : cases) {
    zet::lists::Row row;
    row.fields = {"Rossi", "Mario", c.date, "M", c.comune, c.province};
    const zet::lists::RowResult r = core.Compute(row);
    EXPECT_EQ(r.outcome, c.outcome) << c.date << ": " << r.message;
    EXPECT_TRUE(r.code.starts_with(c.code)) << c.date << ": " << r.code;
    EXPECT_NE(r.message.find(c.said), std::string::npos) << c.date << ": " << r.message;
  }
  // Month-first, when the column is known to be so.
  zet::lists::RowCore monthFirst(Image(), {zet::lists::DateOrder::MonthFirst, false});
  zet::lists::Row row;
  row.fields = {"Rossi", "Mario", "04/21/1980", "M", "Roma", "RM"};
  EXPECT_TRUE(monthFirst.Compute(row).code.starts_with("RSSMRA80D21H501"));
}

}  // namespace
