// Names written with letters that carry a diacritic, and the names that had a code before such
// letters were taken: those keep it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fiscal_code.h"

namespace {

class ForeignLetters : public ::testing::Test {
 protected:

  // The code for the two names (Windows-1252), born 01/01/80, a man, in H501; the box's text
  // when the input is refused.
  static std::string Code(const std::string& surname, const std::string& firstName) {
    zet::InputState s;
    if (zet::ValidateInput(surname, firstName, "01/01/80", "M", "ROMA", "", s) != 0) {
      return s.ErrText;
    }
    return zet::BuildCode(s.person, "H501");
  }
};

struct NameCase {
  std::string surname;
  std::string firstName;
  std::string code;
};

// The codes are those of the same names written in plain letters (MULLER JURGEN, NUNEZ ZOE,
// CELIK AYTHE, STRASSER AELFRIC, OST OEDA, SARIAE ZELJKO, AO UY).
TEST_F(ForeignLetters, TakenAsTheirPlainLetters) {
  const std::vector<NameCase> cases = {
      {"M\xDCLLER", "J\xDCRGEN", "MLL JGN 80A01 H501 G"},
      {"NU\xD1"
       "EZ",
       "ZO\xCB", "NNZ ZOE 80A01 H501 G"},
      {"\xC7"
       "ELIK",
       "AY\xDE"
       "E",
       "CLK YTH 80A01 H501 Z"},  // Þ: two letters
      {"STRA\xDF"
       "ER",
       "\xC6"
       "LFRIC",
       "STR LRC 80A01 H501 W"},  // ß and Æ: two letters
      {"\xD8"
       "ST",
       "\x9C"
       "DA",
       "STO DOE 80A01 H501 W"},
      {"\x8A"
       "ARI\xC6",
       "\x8E"
       "ELJKO",
       "SRA ZJK 80A01 H501 W"},
      {"m\xFC"
       "ller",
       "j\xFC"
       "rgen",
       "MLL JGN 80A01 H501 G"},                          // small letters too
      {"\xC4\xD6", "\xDC\xFF", "AOX YUX 80A01 H501 N"},  // nothing but such letters
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.surname, c.firstName), c.code) << c.surname;
}

// Every name the checks let through before, with the code it had then: accented final vowels,
// marks, typographic apostrophes, blanks, small letters.
TEST_F(ForeignLetters, NamesValidBeforeKeepTheirCodes) {
  const std::vector<NameCase> cases = {
      {"Rossi", "Mario", "RSS MRA 80A01 H501 U"},
      {"Nicol\xF2", "Cant\xF9", "NCL CNT 80A01 H501 D"},
      {"CANT\xD9", "NICOL\xD2", "CNT NCL 80A01 H501 X"},
      {"Perch\xE8 Mai", "Gianfranco", "PRC GFR 80A01 H501 X"},
      {"\xC8RBA", "\xC0NGELO", "RBE NGL 80A01 H501 T"},
      {"D'Anna", "Ugo", "DNN GUO 80A01 H501 M"},
      {"D`ANNA", "Gi\xF2", "DNN GIO 80A01 H501 P"},
      {"D\x92"
       "Angelo",
       "Sant\x91"
       "Anna",
       "DNG STN 80A01 H501 Q"},
      {"De Luca", "Maria Grazia", "DLC MGR 80A01 H501 D"},
      {"Fo", "Li", "FOX LIX 80A01 H501 P"},
      {"Fo\xE0", "L\xF9", "FOA LUX 80A01 H501 O"},
      {"dell'olio", "EL\xCC", "DLL LEI 80A01 H501 M"},
      {"Zo\xE8", "Jacopo", "ZOE JCP 80A01 H501 L"},
      {"  P\xF2  ", "  I\xF9  ", "POX IUX 80A01 H501 Z"},
      {"o'reilly",
       "MAR\xCC"
       "A",
       "RLL MRA 80A01 H501 F"},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.surname, c.firstName), c.code) << c.surname;
}

struct RefusedCase {
  std::string surname;
  std::string firstName;
  std::string comune;
  int16_t field;
  std::string character;
};

TEST(RefusedCharacter, NamedWhenItIsTheLastFault) {
  const std::vector<RefusedCase> cases = {
      {"ROSSI2", "MARIO", "ROMA", 1, "2"},
      {"ROSSI", "MA\xD7RIO", "ROMA", 2, "\xD7"},  // the multiplication sign is no letter
      {"ROSSI", "MARIO?", "ROMA", 2, "?"},
      {"ROSSI", "MARIO", "RO_MA", 4, "_"},
      {"ROSSI", "MARIO", "ROMA\xB5|", 4, "\xB5"},
      // The comune's fault comes later and is the one reported; then nothing was refused.
      {"ROSSI2", "MARIO", "", 4, ""},
      {"R", "MARIO", "ROMA", 1, ""},
  };
  for (const auto& c : cases) {
    zet::InputState s;
    zet::ValidateInput(c.surname, c.firstName, "01/01/80", "M", c.comune, "", s);
    EXPECT_EQ(s.ErrField, c.field) << c.surname << " " << c.firstName << " " << c.comune;
    EXPECT_EQ(s.ErrCharacter, c.character) << c.surname << " " << c.firstName << " " << c.comune;
  }
}

}  // namespace
