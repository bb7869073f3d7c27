#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fiscal_code.h"

namespace {

struct FoldCase {
  std::string in;
  std::string out;
};

TEST(FoldAccents, Cases) {
  const std::vector<FoldCase> cases = {
      {"NICOL\xD2", "NICOLO`"},
      {"PERCH\xC8 MAI", "PERCHE` MAI"},
      {"\xC8RBA", "E'RBA"},
      {" \xC8RBA", "E'RBA"},
      {"D'ANNA", "D'ANNA"},
      {"D`ANNA", "D'ANNA"},
      {"PO' DI", "PO` DI"},
      {"DELL'", "DELL`"},
      {"caff\xE8", "caffe`"},
      // Only a blank ends a word: the stored PRÉ-SAINT-DIDIER is PRE'-SAINT-DIDIER.
      {"NICOL\xD2-LUCA", "NICOLO'-LUCA"},
      {"", ""},
      {"   ", ""},
      {"  ROSSI  ", "ROSSI"},
      // The twenty folded vowels, each in the middle of a word and at its end.
      {"\xC0\xC1\xC8\xC9\xCC\xCD\xD2\xD3\xD9\xDA", "A'A'E'E'I'I'O'O'U'U`"},
      {"\xE0\xE1\xE8\xE9\xEC\xED\xF2\xF3\xF9\xFA", "a'a'e'e'i'i'o'o'u'u`"},
      // Circumflex, diaeresis and tilde are left for the checks to refuse.
      {"\xC2\xC4\xD1\xEE\xF6", "\xC2\xC4\xD1\xEE\xF6"},
      // A mark decided by a blank that is trimmed away afterwards.
      {"CANT\xD9 ", "CANTU`"},
      // The typographic apostrophes of a word processor (146 and 145) are apostrophes too.
      {"D\x92"
       "ANGELO",
       "D'ANGELO"},
      {"SANT\x91"
       "ANGELO",
       "SANT'ANGELO"},
      {"PO\x92 DI", "PO` DI"},
      {"DELL\x92", "DELL`"},
  };
  for (const auto& c : cases) EXPECT_EQ(zet::FoldAccents(c.in), c.out) << c.in;
}

struct CountCase {
  std::string text;
  int letters;
};

TEST(CountLetters, Cases) {
  const std::vector<CountCase> cases = {
      {"", 0},
      {"D'ANNA", 5},
      {" '` ''", 0},
      {"rossi", 5},
      {"A1B2", 2},
      {"DE LUCA", 6},
      // A letter with a diacritic counts as its plain letters; sharp s and the ligatures as two.
      {"\xC4\xE4\xDF", 4},
      {"\xC6\x9C", 4},
      {"\xD7\xF7\xB5\xAA", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(zet::CountLetters(c.text), c.letters) << c.text;
}

struct CheckCase {
  std::string text;
  bool invalid;
};

TEST(NameInvalid, Cases) {
  const std::vector<CheckCase> cases = {
      {"", false},
      {"DE LUCA", false},
      {"D'ANNA", false},
      {"rossi", false},
      {"CANTU`", false},
      {"ROSSI2", true},
      {"DE-LUCA", false},
      {"-", false},
      {"M\xC4NNER", false},
      {"NU\xD1"
       "EZ ZO\xCB",
       false},
      {"STRA\xDF"
       "ER",
       false},
      {"\xC6\xD8\xDE\x8A\x8C\x8E\x9F\xFF", false},
      {"S. PIETRO", true},
      {"ROSSI|", true},
      {"\xD7", true},
      {"\xB5", true},
      {"ROSSI (MARIO)", true},
      {"A\tB", true},
      {"D\x92"
       "ANNA",
       false},
      {"D\x91"
       "ANNA",
       false},
      {"D\x93"
       "ANNA",
       true},
      {"D\xB4"
       "ANNA",
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(zet::NameInvalid(c.text), c.invalid) << c.text;
}

TEST(ComuneInvalid, Cases) {
  const std::vector<CheckCase> cases = {
      {"", false},
      {"S. GIOVANNI", false},
      {"SANT'ANGELO", false},
      {"sant`angelo", false},
      {"ROMA|", false},
      {"|", false},
      {"ROMA||", true},
      {"RO|MA", true},
      {"|ROMA", true},
      {"BOLZANO-BOZEN", false},
      {"BELLARIA-IGEA MARINA|", false},
      {"-", false},
      {"SANT\x92"
       "ANGELO",
       false},
      {"SANT\x91"
       "ANGELO",
       false},
      {"ROMA_", true},
      {"ROMA1", true},
      {"0", true},
      // Everything the stored names hold.
      {"M\xDCNCHEN", false},
      {"MACQUARIE (ISOLE)|", false},
      {"MYANMAR/BIRMANIA", false},
      {"TRAMIN AN DER WEINSTRA\xDF"
       "E",
       false},
      {"CH\xC2TILLON", false},
      {"ROMA\xD7", true},
  };
  for (const auto& c : cases) EXPECT_EQ(zet::ComuneInvalid(c.text), c.invalid) << c.text;
}

struct DateCase {
  std::string in;
  bool invalid;
  std::string normalised;
};

TEST(DateInvalid, Cases) {
  const std::vector<DateCase> cases = {
      {"01/02/80", false, "01/02/80"},
      {"01.02.80", false, "01/02/80"},
      {"01-02-80", false, "01/02/80"},
      {"01 02 80", false, "01/02/80"},
      {"01902980", false, "01/02/80"},
      {"31/04/80", true, ""},
      {"31/06/80", true, ""},
      {"31/09/80", true, ""},
      {"31/11/80", true, ""},
      {"30/04/80", false, "30/04/80"},
      {"30/09/80", false, "30/09/80"},
      {"31/07/80", false, "31/07/80"},
      {"31/08/80", false, "31/08/80"},
      {"31/10/80", false, "31/10/80"},
      {"31/12/99", false, "31/12/99"},
      {"31/01/80", false, "31/01/80"},
      {"32/01/80", true, ""},
      {"29/02/80", false, "29/02/80"},
      {"29/02/81", true, ""},
      {"28/02/81", false, "28/02/81"},
      // Only the two year digits are known: 00 may stand for 2000, which has a 29 February.
      {"29/02/00", false, "29/02/00"},
      {"28/02/00", false, "28/02/00"},
      {"30/02/00", true, ""},
      {"00/05/80", true, ""},
      {"10/00/80", true, ""},
      {"10/13/80", true, ""},
      {"01/02/8", true, "01/02/8 "},
      {"", true, "  /  /  "},
      {"01/02/1980", false, "01/02/19"},
      {"A1/02/80", true, ""},
      {"01/02/8x", true, ""},
      {"-1/02/80", true, ""},
  };
  for (const auto& c : cases) {
    std::string date = c.in;
    EXPECT_EQ(zet::DateInvalid(date), c.invalid) << c.in;
    if (!c.normalised.empty()) {
      EXPECT_EQ(date, c.normalised) << c.in;
    }
  }
}

}  // namespace
