/*
 * Checks the fiscal-code builder against its check-letter table and against worked records.
 * CheckTable is read as [position parity][column]: row 1 holds odd-position values, row 0
 * even-position values, and column 0 comes before the alphabet. The whole-code cases compare full
 * strings, and the other tests compare slices of BuildCode's spaced result: surname group at 0–2,
 * first-name group at 4–6 and date group at 8–12.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/fiscal_code.h"

namespace {

using zet::BuildCode;
using zet::CheckTable;
using zet::PersonInput;

constexpr std::string_view kAlphabet36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Gives a character's table column, one past its place in kAlphabet36: '0' gives 1, 'A' gives 11
// and 'Z' gives 36, which leaves column 0 free.
int Column(char c) { return static_cast<int>(kAlphabet36.find(c)) + 1; }

class CodeTest : public ::testing::Test {
 protected:
};

TEST_F(CodeTest, OddPositionValuesMatchThePublishedTable) {
  const std::vector<std::pair<char, int>> odd = {
      {'0', 1},  {'1', 0},  {'2', 5},  {'3', 7},  {'4', 9},  {'5', 13}, {'6', 15}, {'7', 17},
      {'8', 19}, {'9', 21}, {'A', 1},  {'B', 0},  {'C', 5},  {'D', 7},  {'E', 9},  {'F', 13},
      {'G', 15}, {'H', 17}, {'I', 19}, {'J', 21}, {'K', 2},  {'L', 4},  {'M', 18}, {'N', 20},
      {'O', 11}, {'P', 3},  {'Q', 6},  {'R', 8},  {'S', 12}, {'T', 14}, {'U', 16}, {'V', 10},
      {'W', 22}, {'X', 25}, {'Y', 24}, {'Z', 23}};
  // The odd row has no order of its own, so every digit and capital is checked one by one, and the
  // streamed character names the one that failed.
  for (const auto& [c, value] : odd) EXPECT_EQ(CheckTable[1][Column(c)], value) << c;
  // Column 0 must add nothing to the check sum in either row.
  EXPECT_EQ(CheckTable[1][0], 0);
}

TEST_F(CodeTest, EvenPositionValuesMatchThePublishedTable) {
  const std::vector<std::pair<char, int>> even = {
      {'0', 0},  {'1', 1},  {'2', 2},  {'3', 3},  {'4', 4},  {'5', 5},  {'6', 6},  {'7', 7},
      {'8', 8},  {'9', 9},  {'A', 0},  {'B', 1},  {'C', 2},  {'D', 3},  {'E', 4},  {'F', 5},
      {'G', 6},  {'H', 7},  {'I', 8},  {'J', 9},  {'K', 10}, {'L', 11}, {'M', 12}, {'N', 13},
      {'O', 14}, {'P', 15}, {'Q', 16}, {'R', 17}, {'S', 18}, {'T', 19}, {'U', 20}, {'V', 21},
      {'W', 22}, {'X', 23}, {'Y', 24}, {'Z', 25}};
  // In the even row a digit counts as its own value and a letter as its distance from 'A', so 'K'
  // counts 10 and 'Z' counts 25.
  for (const auto& [c, value] : even) EXPECT_EQ(CheckTable[0][Column(c)], value) << c;
  EXPECT_EQ(CheckTable[0][0], 0);
}

// The table is the compiler's, so a code built before anything else has run gets its right
// letter.
static_assert(CheckTable[1][1] == 1 && CheckTable[0][36] == 25);  // "0" odd, "Z" even
// The static_assert above runs at compile time, and this test builds a code before anything else,
// so the table must already hold its values.
TEST(CheckTableAlwaysFilled, TheFirstCodeGetsItsLetter) {
  // The comune and province fields are filled but not used here, because BuildCode takes the place
  // code as its own argument.
  const PersonInput person{"ROSSI", "MARIO", "01/01/80", 'M', "ROMA", "RM"};
  EXPECT_EQ(BuildCode(person, "H501"), "RSS MRA 80A01 H501 U");
}

struct WholeCodeCase {
  PersonInput person;
  std::string place;
  std::string code;
};

// In the second case a woman's day gets 40 added and February is 'B', so 01/02/80 gives "80B41";
// in the third case the two-letter names are padded with 'X'.
TEST_F(CodeTest, WholeCodes) {
  const std::vector<WholeCodeCase> cases = {
      {{"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "H501", "RSS MRA 80A01 H501 U"},
      {{"ROSSI", "MARIA", "01/02/80", 'F', "", ""}, "H501", "RSS MRA 80B41 H501 X"},
      {{"FO", "LI", "31/12/99", 'M', "", ""}, "A001", "FOX LIX 99T31 A001 X"},
      // A short place code is padded; its blanks count nothing and are copied as they are.
      {{"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "H5", "RSS MRA 80A01 H5   U"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildCode(c.person, c.place), c.code) << c.code;
}

struct GroupCase {
  std::string name;
  std::string surnameGroup;
  std::string firstNameGroup;
};

// Each name serves as both surname and first name. The groups differ only when a name has four or
// more consonants: GIANFRANCO has G N F R N C, so the surname takes GNF and the first name takes
// the first, third and fourth, GFR. Marks are dropped (D'ANNA gives DNN), vowels fill in after the
// consonants (AIE), and 'X' pads a short name (FO gives FOX).
TEST_F(CodeTest, NameGroups) {
  const std::vector<GroupCase> cases = {
      {"ROSSI", "RSS", "RSS"}, {"Rossi", "RSS", "RSS"},  {"GIANFRANCO", "GNF", "GFR"},
      {"MARCO", "MRC", "MRC"}, {"D'ANNA", "DNN", "DNN"}, {"DE`LUCA", "DLC", "DLC"},
      {"FO", "FOX", "FOX"},    {"EA", "EAX", "EAX"},     {"CANTU`", "CNT", "CNT"},
      {"BO", "BOX", "BOX"},    {"AIE", "AIE", "AIE"},
  };
  for (const auto& c : cases) {
    const PersonInput p{c.name, c.name, "01/01/80", 'M', "", ""};
    const std::string code = BuildCode(p, "H501");
    EXPECT_EQ(code.substr(0, 3), c.surnameGroup) << c.name;
    EXPECT_EQ(code.substr(4, 3), c.firstNameGroup) << c.name;
  }
}

struct DateCase {
  std::string date;
  char sex;
  std::string group;
};

// The date group is the year's last two digits, the month letter, then the day, plus 40 for 'F'.
// For example 31/06/00 for a woman gives 00, H and 31+40=71. The cases use the month letters A B C
// D E H L M P R S T from January to December.
TEST_F(CodeTest, DateGroups) {
  const std::vector<DateCase> cases = {
      {"09/05/80", 'M', "80E09"}, {"09/05/80", 'F', "80E49"}, {"31/06/00", 'F', "00H71"},
      {"15/07/45", 'M', "45L15"}, {"15/08/45", 'M', "45M15"}, {"15/09/45", 'M', "45P15"},
      {"15/10/45", 'M', "45R15"}, {"15/11/45", 'M', "45S15"}, {"01/03/62", 'M', "62C01"},
      {"01/04/62", 'F', "62D41"},
  };
  for (const auto& c : cases) {
    const PersonInput p{"ROSSI", "MARIO", c.date, c.sex, "", ""};
    EXPECT_EQ(BuildCode(p, "H501").substr(8, 5), c.group) << c.date << ' ' << c.sex;
  }
}

}  // namespace
