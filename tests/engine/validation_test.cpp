/*
 * Exercises zet::ValidateInput on the six texts of the main window. It checks how a valid entry is
 * normalised into InputState::person, how a trailing bar on the comune sets ExactMatch, and how
 * InitialLetter is derived. It also checks which message and field number each failing check
 * leaves in ErrText and ErrField. The same failing cases then go through zet::ReportInputError to
 * check the box text, title and icon, and zet::OneLine is checked on box texts. Two tests carry a
 * validated person through zet::BuildCode with a fixed place code to check the whole calculation.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/fiscal_code.h"
#include "engine/message.h"

namespace {

using zet::InputState;

// The six field texts of the main window, valid unless a test changes one.
struct Fields {
  std::string cgn = "ROSSI";
  std::string nom = "MARIO";
  std::string nas = "01/01/80";
  std::string sex = "M";
  std::string comu = "ROMA";
  std::string prov = "RM";

  // Returns ValidateInput's result, which these tests expect to be 0 on success and otherwise the
  // same number as ErrField.
  int16_t Validate(InputState& s) const {
    return zet::ValidateInput(cgn, nom, nas, sex, comu, prov, s);
  }
};

TEST(ValidateInput, ValidInputIsNormalised) {
  Fields f;
  f.cgn = "  d'Anna ";
  f.nom = " Nicol\xF2";
  f.nas = " 09-05-80 ";
  f.sex = "f";
  f.comu = " roma | ";
  f.prov = " rm ";
  InputState s;
  // ErrField and ErrText start with stale values, so the checks below show that a successful run
  // resets ErrField to 0.
  s.ErrField = 4;
  s.ErrText = "old";
  ASSERT_EQ(f.Validate(s), 0) << s.ErrText;
  EXPECT_EQ(s.ErrField, 0);
  // Surname and comune keep the typed case and lose their outer blanks. The first name is folded,
  // so the final ò becomes o followed by a grave mark. The date's dashes become slashes, and sex
  // and province are upper-cased.
  EXPECT_EQ(s.person.surname, "d'Anna");
  EXPECT_EQ(s.person.firstName, "Nicolo`");
  EXPECT_EQ(s.person.birthDate, "09/05/80");
  EXPECT_EQ(s.person.sex, 'F');
  EXPECT_EQ(s.person.comune, "roma");
  EXPECT_EQ(s.person.province, "RM");
  EXPECT_TRUE(s.ExactMatch);
  // InitialLetter counts the comune's first letter from A = 1, so r gives 18.
  EXPECT_EQ(s.InitialLetter, 18);
}

struct ComuneCase {
  std::string typed;
  std::string comune;
  bool exact;
  int16_t initial;
};

TEST(ValidateInput, ComuneAndExactMatchMarker) {
  // Only one trailing bar is taken as the exact-match marker, and blanks before it are trimmed, so
  // ROMA|| keeps ROMA| as the comune. The initial is that of the plain letter: È gives 5 like E,
  // and Ö gives 15 like O.
  const std::vector<ComuneCase> cases = {
      {"ROMA", "ROMA", false, 18},
      {"ROMA|", "ROMA", true, 18},
      {"ROMA |", "ROMA", true, 18},
      {"ROMA||", "ROMA|", true, 18},
      {"  \xC8RBA ", "E'RBA", false, 5},
      {"zafferana", "zafferana", false, 26},
      {"ANTRODOCO", "ANTRODOCO", false, 1},
      {"Bellaria-Igea Marina|", "Bellaria-Igea Marina", true, 2},
      {"PR\xC9-SAINT-DIDIER", "PRE'-SAINT-DIDIER", false, 16},
      // Kept as typed for the search to fold; the group is the plain letter's.
      {"\xD6TZTAL|", "\xD6TZTAL", true, 15},
      {"MACQUARIE (ISOLE)|", "MACQUARIE (ISOLE)", true, 13},
  };
  for (const auto& c : cases) {
    Fields f;
    f.comu = c.typed;
    InputState s;
    EXPECT_EQ(f.Validate(s), 0) << c.typed << ": " << s.ErrText;
    EXPECT_EQ(s.person.comune, c.comune) << c.typed;
    EXPECT_EQ(s.ExactMatch, c.exact) << c.typed;
    EXPECT_EQ(s.InitialLetter, c.initial) << c.typed;
  }
}

enum Field { Cgn, Nom, Nas, Sex, Comu, Prov };

struct ErrorCase {
  Field field;
  std::string typed;
  int16_t errField;
  std::string errText;
};

// Each message of the fourteen checks, with the field it reports.
const std::vector<ErrorCase>& ErrorCases() {
  // DE-LUCA is refused as a surname here even though NameInvalid accepts it on its own. 1/2/80
  // gets the invalid-date message, while a four-digit year gets the format message. The sex is not
  // trimmed, so " M" fails. Province reports field 5 and sex field 6.
  static const std::vector<ErrorCase> cases = {
      {Cgn, "R", 1, "    Cognome troppo corto."},
      {Cgn, "D'", 1, "    Cognome troppo corto."},
      {Cgn, "  ", 1, "    Manca il Cognome."},
      {Cgn, "ROSSI2", 1, "   Cognome non valido"},
      {Cgn, "M\xD7NNER", 1, "   Cognome non valido"},
      {Cgn, "DE-LUCA", 1, "   Cognome non valido"},
      {Nom, "M", 2, "    Nome troppo corto."},
      {Nom, "", 2, "    Manca il Nome"},
      {Nom, "MARIO2", 2, "    Nome non valido"},
      {Nas, "01/02/1980", 3, "  Formato Data non ammesso.\r(formato ammesso: gg/mm/aa)"},
      {Nas, "31/04/80", 3, "    Data non valida\r formato data gg/mm/aa"},
      {Nas, "1/2/80", 3, "    Data non valida\r formato data gg/mm/aa"},
      {Nas, "29/02/81", 3, "    Data non valida\r formato data gg/mm/aa"},
      {Comu, "", 4, "    Manca il Comune."},
      {Comu, "|", 4, "    Manca il Comune."},
      {Comu, "'ROMA", 4, "    Comune non esiste"},
      {Comu, "-ROMA", 4, "    Comune non esiste"},
      {Comu, "\xD7RBA", 4, "    Comune non valido"},
      {Comu, "1ROMA", 4, "    Comune non valido"},
      {Comu, "RO|MA", 4, "    Comune non valido"},
      {Prov, "R", 5, "  Provincia non valida"},
      {Prov, "RMA", 5, "  Provincia non valida"},
      {Prov, "A1", 5, "  Provincia non valida"},
      {Prov, "\xE8\xE8", 5, "  Provincia non valida"},
      {Sex, "X", 6, "  Il Sesso non \xE8 M o F"},
      {Sex, "", 6, "  Il Sesso non \xE8 M o F"},
      {Sex, " M", 6, "  Il Sesso non \xE8 M o F"},
  };
  return cases;
}

// Starts from the valid defaults and replaces one field, so any failure belongs to that field.
Fields With(Field field, const std::string& typed) {
  Fields f;
  switch (field) {
    case Cgn: f.cgn = typed; break;
    case Nom: f.nom = typed; break;
    case Nas: f.nas = typed; break;
    case Sex: f.sex = typed; break;
    case Comu: f.comu = typed; break;
    case Prov: f.prov = typed; break;
  }
  return f;
}

TEST(ValidateInput, EachCheckReportsItsMessageAndField) {
  for (const auto& c : ErrorCases()) {
    InputState s;
    // The returned number and ErrField must agree for every failing check.
    EXPECT_EQ(With(c.field, c.typed).Validate(s), c.errField) << c.typed;
    EXPECT_EQ(s.ErrField, c.errField) << c.typed;
    EXPECT_EQ(s.ErrText, c.errText) << c.typed;
  }
}

// A box's text on one line, for a report or a terminal.
TEST(OneLine, JoinsTheLinesOfABox) {
  // Each line loses its outer blanks and empty lines vanish. In these examples the lines are
  // joined by a blank, except after Data non valida, where a comma and a blank join it to the next
  // line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Formato Data non ammesso.\r(formato ammesso: gg/mm/aa)",
       "Formato Data non ammesso. (formato ammesso: gg/mm/aa)"},
      {"    Data non valida\r formato data gg/mm/aa", "Data non valida, formato data gg/mm/aa"},
      {"Il file manca.\rIl calcolo non \xE8 stato eseguito.",
       "Il file manca. Il calcolo non \xE8 stato eseguito."},
      {"nella stessa cartella\r(/opt/zet/) Errore 53",
       "nella stessa cartella (/opt/zet/) Errore 53"},
      {"\r   \r  Manca il Nome\r", "Manca il Nome"},
  };
  for (const auto& [box, line] : cases) EXPECT_EQ(zet::OneLine(box), line) << box;
}

TEST(ReportInputError, BoxTextTitleAndIcon) {
  for (const auto& c : ErrorCases()) {
    InputState s;
    With(c.field, c.typed).Validate(s);
    const zet::MessageBoxData e = zet::ReportInputError(s.ErrField, s.ErrText);
    // The box keeps ErrText with its leading blanks and adds a second line naming the field
    // number.
    const std::string expected =
        c.errText + "\r     ( campo n\xB0 " + std::to_string(c.errField) + " )";
    EXPECT_EQ(e.text, expected) << c.typed;
    EXPECT_EQ(e.title, " Zet - Errore di immissione ");
    EXPECT_EQ(e.icon, zet::MsgIcon::Stop);
  }
}

TEST(ReportInputError, EmptySurnameBox) {
  const zet::MessageBoxData e = zet::ReportInputError(1, "    Manca il Cognome.");
  EXPECT_EQ(e.text, std::string("    Manca il Cognome.\r     ( campo n\xB0 1 )"));
}

TEST(ValidateInput, OnlyTheLastFailingCheckIsReported) {
  // Surname and sex both fail here. The returned 6 shows that the sex check runs after the
  // surname's and overwrites its report.
  Fields f;
  f.cgn = "ROSSI2";
  f.sex = "";
  InputState s;
  EXPECT_EQ(f.Validate(s), 6);
  EXPECT_EQ(s.ErrText, "  Il Sesso non \xE8 M o F");

  // The same InputState is reused, so this also shows the earlier report is replaced. With
  // surname, name, date and comune all missing and the province too short, field 5 wins, so the
  // province check runs after those four.
  f = Fields{};
  f.cgn = "";
  f.nom = "";
  f.nas = "";
  f.comu = "";
  f.prov = "R";
  EXPECT_EQ(f.Validate(s), 5);
  EXPECT_EQ(s.ErrText, "  Provincia non valida");
}

TEST(ValidateInput, AcceptedEdgeValues) {
  // An empty province and lower-case codes pass, and so do B1 and Z9, while A1 is refused in
  // ErrorCases. Femmina passes as a sex, although the message names only M or F.
  const std::vector<std::pair<Field, std::string>> cases = {
      {Cgn, "CANT\xD9"}, {Cgn, "de luca"}, {Nas, "29/02/00"}, {Nas, "01.02.80"},
      {Prov, ""},        {Prov, "rm"},     {Prov, "B1"},      {Prov, "Z9"},
      {Prov, "AA"},      {Prov, "ZZ"},     {Sex, "m"},        {Sex, "Femmina"},
  };
  for (const auto& [field, typed] : cases) {
    InputState s;
    EXPECT_EQ(With(field, typed).Validate(s), 0) << typed << ": " << s.ErrText;
  }
}

TEST(ValidateInput, WholeCalculationOfAValidPerson) {
  Fields f;
  f.nom = "maria";
  f.nas = "01 02 80";
  f.sex = "F";
  InputState s;
  ASSERT_EQ(f.Validate(s), 0);
  // Rossi Maria, born 1 February 1980: the surname consonants give RSS, and the name gives M and R
  // plus the vowel A. Then come year 80, month letter B and day 1 plus 40 for a woman, which is
  // 41. The place code is passed in as H501.
  EXPECT_EQ(zet::BuildCode(s.person, "H501"), "RSS MRA 80B41 H501 X");
}

// Text pasted from a word processor holds the typographic apostrophe: the same person, the
// same code, the same comune text as with the typed one.
TEST(ValidateInput, TypographicApostrophesGiveTheSameCode) {
  Fields typed;
  typed.cgn = "D'ANGELO";
  typed.nom = "PIERO";
  typed.comu = "SANT'ANGELO|";
  InputState want;
  ASSERT_EQ(typed.Validate(want), 0) << want.ErrText;
  // 0x92 and 0x91 are the right and left single quotation marks of Windows-1252. Each must fold to
  // the plain apostrophe, so that surname, comune and code match the typed ones.
  for (const char* mark : {"\x92", "\x91"}) {
    Fields pasted = typed;
    pasted.cgn = std::string("D") + mark + "ANGELO";
    pasted.comu = std::string("SANT") + mark + "ANGELO|";
    InputState s;
    ASSERT_EQ(pasted.Validate(s), 0) << s.ErrText;
    EXPECT_EQ(s.person.surname, want.person.surname);
    EXPECT_EQ(s.person.comune, want.person.comune);
    EXPECT_EQ(zet::BuildCode(s.person, "H501"), zet::BuildCode(want.person, "H501"));
  }
}

}  // namespace
