/*
 * Checks the engine's code checker on fixed cases and on random ones. CheckCode turns typed text
 * into a CodeCheck that either names its first fault, with a position and an Italian message, or
 * decodes sex, date, candidate full years and place, with the base code for omocodic forms.
 * OmocodicVariants, BirthYears, BuildCode and CompareCode are tested against it. Codes built from
 * a person must verify and decode back to that person, and a comparison must name the group that
 * differs. Most calls pass kToday, so which years count as possible does not change with the day
 * the tests run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/code_check.h"
#include "engine/fiscal_code.h"

namespace {

using zet::CheckCode;
using zet::CivilDate;
using zet::CodeCheck;
using zet::CodeFault;
using zet::CodeGroup;

// The fixed today. Which full years a two-digit year may stand for depends on it, as BirthYears
// shows below.
constexpr CivilDate kToday{2026, 12, 13};

// text is the code as typed and code its normalized 16 characters. years holds the full years the
// two-digit year may mean, newest first, and place is the four-character place group.
struct ValidCase {
  std::string text;
  std::string code;
  char sex;
  int day, month, year;
  std::vector<int> years;
  std::string place;
};

// Each of these must decode with no fault and no error, and must not be omocodic, so each is its
// own base code.
TEST(CodeCheckTest, ValidCodesDecode) {
  const std::vector<ValidCase> cases = {
      {"RSSMRA80A01H501U", "RSSMRA80A01H501U", 'M', 1, 1, 80, {1980}, "H501"},
      {"rss mra 80a01 h501 u", "RSSMRA80A01H501U", 'M', 1, 1, 80, {1980}, "H501"},
      {"  RSSMRA 80A01H501U\t", "RSSMRA80A01H501U", 'M', 1, 1, 80, {1980}, "H501"},
      // As a web page gives it: no-break spaces between the groups.
      {"RSS\240MRA\24080A01\240H501\240U", "RSSMRA80A01H501U", 'M', 1, 1, 80, {1980}, "H501"},
      {"RSS MRA 80B41 H501 X", "RSSMRA80B41H501X", 'F', 1, 2, 80, {1980}, "H501"},
      {"RSSMRA71T71H501N", "RSSMRA71T71H501N", 'F', 31, 12, 71, {1971}, "H501"},
      // 29 February: 1980 and 2000 are leap years (1900 is not, so 00 means 2000 only).
      {"RSSMRA80B29H501Q", "RSSMRA80B29H501Q", 'M', 29, 2, 80, {1980}, "H501"},
      {"RSSMRA00B69H501C", "RSSMRA00B69H501C", 'F', 29, 2, 0, {2000}, "H501"},
      // A foreign place; a two-digit year that a living person may bear in both centuries.
      {"BNCLCU10A01Z404U", "BNCLCU10A01Z404U", 'M', 1, 1, 10, {2010, 1910}, "Z404"},
      // 1905 is more than 120 years ago.
      {"VRDNNA05A41A952F", "VRDNNA05A41A952F", 'F', 1, 1, 5, {2005}, "A952"},
  };
  for (const auto& c : cases) {
    const CodeCheck r = CheckCode(c.text, kToday);
    EXPECT_TRUE(r.valid) << c.text << ": " << r.error;
    EXPECT_EQ(r.fault, CodeFault::None) << c.text;
    EXPECT_TRUE(r.error.empty()) << c.text;
    EXPECT_EQ(r.code, c.code) << c.text;
    EXPECT_TRUE(r.decoded) << c.text;
    EXPECT_FALSE(r.omocodic) << c.text;
    EXPECT_EQ(r.baseCode, c.code) << c.text;
    EXPECT_EQ(r.sex, c.sex) << c.text;
    EXPECT_EQ(r.day, c.day) << c.text;
    EXPECT_EQ(r.month, c.month) << c.text;
    EXPECT_EQ(r.year, c.year) << c.text;
    EXPECT_EQ(r.years, c.years) << c.text;
    EXPECT_EQ(r.place, c.place) << c.text;
  }
}

// position is 1-based in the text as typed, blanks included. It is 0 when the fault has no single
// position, as with empty text or a wrong length.
struct InvalidCase {
  std::string text;
  CodeFault fault;
  int position;
  std::string error;
};

// The first fault met is the one reported. A bad character comes before a wrong length, and a
// misplaced space before a later bad character. Each position asks for its own kind of character:
// a letter, a digit or its omocodic letter, a month letter or the check letter. Day 00, 35 or 72
// falls outside both 01-31 and 41-71. D31 is a possible day but an impossible date, because D is
// April.
TEST(CodeCheckTest, InvalidCodesNameTheirFirstFault) {
  const std::vector<InvalidCase> cases = {
      {"", CodeFault::Empty, 0, "Nessun codice: scrivere i 16 caratteri del codice fiscale."},
      {"   ", CodeFault::Empty, 0, "Nessun codice: scrivere i 16 caratteri del codice fiscale."},
      {"RSSMRA80A01H501", CodeFault::Length, 0, "Il codice ha 15 caratteri invece di 16."},
      {"RSSMRA80A01H501UU", CodeFault::Length, 0, "Il codice ha 17 caratteri invece di 16."},
      {"R", CodeFault::Length, 0, "Il codice ha 1 carattere invece di 16."},
      {"RS SMRA80A01H501U", CodeFault::Character, 3,
       "Spazio non ammesso alla posizione 3: gli spazi vanno solo tra i gruppi "
       "(RSS MRA 80A01 H501 U)."},
      {"RSS-MRA80A01H501U", CodeFault::Character, 4,
       "Carattere non ammesso alla posizione 4: \"-\"; il codice ha solo lettere e cifre."},
      // Of several faults, the first is named.
      {"RSS-MR*80A01H501U", CodeFault::Character, 4,
       "Carattere non ammesso alla posizione 4: \"-\"; il codice ha solo lettere e cifre."},
      {"RS SM RA-0A01H501U", CodeFault::Character, 3,
       "Spazio non ammesso alla posizione 3: gli spazi vanno solo tra i gruppi "
       "(RSS MRA 80A01 H501 U)."},
      // An accented letter is no letter of the code; it is reported before the length.
      {"RSS\xC8MRA", CodeFault::Character, 4,
       "Carattere non ammesso alla posizione 4: \"\xC8\"; il codice ha solo lettere e cifre."},
      {"1SSMRA80A01H501U", CodeFault::Character, 1,
       "Carattere non ammesso alla posizione 1: \"1\"; qui va una lettera (cognome)."},
      {"RSSMR480A01H501U", CodeFault::Character, 6,
       "Carattere non ammesso alla posizione 6: \"4\"; qui va una lettera (nome)."},
      {"RSSMRA8AA01H501U", CodeFault::Character, 8,
       "Carattere non ammesso alla posizione 8: \"A\"; qui va una cifra o la sua lettera di "
       "omocodia (L M N P Q R S T U V)."},
      {"RSSMRA80F01H501U", CodeFault::Character, 9,
       "Carattere non ammesso alla posizione 9: \"F\"; qui va la lettera del mese "
       "(A B C D E H L M P R S T)."},
      {"RSSMRA80A01150MU", CodeFault::Character, 12,
       "Carattere non ammesso alla posizione 12: \"1\"; qui va una lettera (luogo di nascita)."},
      {"RSSMRA80A01H5W1U", CodeFault::Character, 14,
       "Carattere non ammesso alla posizione 14: \"W\"; qui va una cifra o la sua lettera di "
       "omocodia (L M N P Q R S T U V)."},
      {"RSSMRA80A01H5011", CodeFault::Character, 16,
       "Carattere non ammesso alla posizione 16: \"1\"; qui va la lettera di controllo (U)."},
      {"RSSMRA80A00H501U", CodeFault::Day, 10,
       "Giorno impossibile alle posizioni 10-11: \"00\"; vanno 01-31 per un uomo, 41-71 per una "
       "donna."},
      {"RSSMRA80A35H501U", CodeFault::Day, 10,
       "Giorno impossibile alle posizioni 10-11: \"35\"; vanno 01-31 per un uomo, 41-71 per una "
       "donna."},
      {"RSSMRA80A72H501U", CodeFault::Day, 10,
       "Giorno impossibile alle posizioni 10-11: \"72\"; vanno 01-31 per un uomo, 41-71 per una "
       "donna."},
      {"RSSMRA80D31H501U", CodeFault::Date, 10, "Data impossibile: il 31 aprile non esiste."},
      {"RSSMRA80D71H501U", CodeFault::Date, 10, "Data impossibile: il 31 aprile non esiste."},
      {"RSSMRA80P31H501Z", CodeFault::Date, 10, "Data impossibile: il 31 settembre non esiste."},
      {"RSSMRA81B29H501X", CodeFault::Date, 10,
       "Data impossibile: il 29 febbraio non esiste in un anno non bisestile (81)."},
      {"RSSMRA80A01H501X", CodeFault::CheckLetter, 16,
       "Carattere di controllo errato: \"X\" invece di \"U\"."},
  };
  // Only the fault kind, its position and the exact message are compared here; decoded fields are
  // not looked at.
  for (const auto& c : cases) {
    const CodeCheck r = CheckCode(c.text, kToday);
    EXPECT_FALSE(r.valid) << c.text;
    EXPECT_EQ(r.fault, c.fault) << c.text;
    EXPECT_EQ(r.position, c.position) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// A wrong check letter is the only fault here, so the code still decodes. The base code carries
// the right letter U, and expectedCheck names it.
TEST(CodeCheckTest, WrongCheckLetterStillDecodesAndNamesTheExpectedOne) {
  const CodeCheck r = CheckCode("rss mra 80a01 h501 x", kToday);
  EXPECT_FALSE(r.valid);
  EXPECT_EQ(r.expectedCheck, 'U');
  EXPECT_TRUE(r.decoded);
  EXPECT_EQ(r.baseCode, "RSSMRA80A01H501U");
  EXPECT_EQ(r.sex, 'M');
  EXPECT_EQ(r.place, "H501");
}

// replaced lists the 1-based positions whose digit is written as a letter. base is the code with
// those digits restored and its check letter recomputed.
struct OmocodicCase {
  std::string code;
  std::vector<int> replaced;
  std::string base;
  std::string place;
  int day;
};

// For example, RSSMRA80A0MHRLMK has letters at positions 11, 13, 14 and 15 (M, R, L, M). It still
// decodes as day 1, year 80 and place H501.
TEST(CodeCheckTest, OmocodicCodesAreValidWithTheirBase) {
  const std::vector<OmocodicCase> cases = {
      {"RSSMRA80A01H50MM", {15}, "RSSMRA80A01H501U", "H501", 1},
      {"RSSMRA80A0MHRLMK", {11, 13, 14, 15}, "RSSMRA80A01H501U", "H501", 1},
      {"RSSMRAULALMHRLMD", {7, 8, 10, 11, 13, 14, 15}, "RSSMRA80A01H501U", "H501", 1},
  };
  for (const auto& c : cases) {
    const CodeCheck r = CheckCode(c.code, kToday);
    EXPECT_TRUE(r.valid) << c.code << ": " << r.error;
    EXPECT_TRUE(r.omocodic) << c.code;
    EXPECT_EQ(r.replaced, c.replaced) << c.code;
    EXPECT_EQ(r.baseCode, c.base) << c.code;
    EXPECT_EQ(r.place, c.place) << c.code;
    EXPECT_EQ(r.day, c.day) << c.code;
    EXPECT_EQ(r.year, 80) << c.code;
  }
}

// Each variant replaces one more digit from the right, at positions 15, 14, 13, 11, 10, 8 and 7,
// with its check letter recomputed.
TEST(CodeCheckTest, SevenVariantsInTheAgenziaOrder) {
  const std::vector<std::string> seven = {
      "RSSMRA80A01H50MM", "RSSMRA80A01H5LMX", "RSSMRA80A01HRLMS", "RSSMRA80A0MHRLMK",
      "RSSMRA80ALMHRLMV", "RSSMRA8LALMHRLMG", "RSSMRAULALMHRLMD"};
  EXPECT_EQ(zet::OmocodicVariants("RSSMRA80A01H501U"), seven);
  // From any of them, or typed as a person would, the same seven.
  EXPECT_EQ(zet::OmocodicVariants("RSSMRA80A0MHRLMK"), seven);
  EXPECT_EQ(zet::OmocodicVariants("rss mra 80a01 h501 u"), seven);
  // A code that fails its check gives no variants at all.
  EXPECT_TRUE(zet::OmocodicVariants("RSSMRA80A01H501X").empty());

  // With true, every non-empty set of the 7 digit positions is used: 2^7 - 1 = 127 codes, no two
  // alike, with the seven first.
  const std::vector<std::string> all = zet::OmocodicVariants("RSSMRA80A01H501U", true);
  ASSERT_EQ(all.size(), 127u);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 7), seven);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 127u);
}

// These are the full years a two-digit year may mean for someone alive on kToday, newest first.
// 26/12/13 gives 2026 (born today) and 1926; a day later, 2026 would be in the future. 06 keeps
// 1906 but 05 drops 1905, because 1906-01-01 is 120 years back and 1905 is 121. For 04 with 29
// February, 1904 is too far back. For 99 with 29 February, 1999 is not a leap year and 2099 is in
// the future, so there is none.
TEST(CodeCheckTest, BirthYearsForALivingPerson) {
  EXPECT_EQ(zet::BirthYears(26, 12, 13, kToday), (std::vector<int>{2026, 1926}));
  EXPECT_EQ(zet::BirthYears(26, 12, 14, kToday), (std::vector<int>{1926}));  // not born yet
  EXPECT_EQ(zet::BirthYears(6, 1, 1, kToday), (std::vector<int>{2006, 1906}));
  EXPECT_EQ(zet::BirthYears(5, 1, 1, kToday), (std::vector<int>{2005}));
  EXPECT_EQ(zet::BirthYears(4, 2, 29, kToday), (std::vector<int>{2004}));
  EXPECT_EQ(zet::BirthYears(99, 2, 29, kToday), (std::vector<int>{}));
}

// A person who differs from ROSSI MARIO 01/01/80 M, Rome, in one group at a time.
struct ComparisonCase {
  // Only surname, name, date and sex vary; the last two fields are empty in every case.
  zet::PersonInput person;
  // The place code BuildCode writes into the place group.
  std::string place;
  // The one group expected to differ besides the check letter.
  CodeGroup differs;
};

// The code is checked once, and each case builds a code for a person changed in one respect and
// compares the two. A changed day and a changed sex land in the same group, because a woman's day
// is written as the day plus 40.
TEST(CodeCheckTest, ComparisonNamesTheGroupThatDiffers) {
  const CodeCheck code = CheckCode("RSSMRA80A01H501U", kToday);
  const std::vector<ComparisonCase> cases = {
      {{"BIANCHI", "MARIO", "01/01/80", 'M', "", ""}, "H501", CodeGroup::Surname},
      {{"ROSSI", "MARCO", "01/01/80", 'M', "", ""}, "H501", CodeGroup::FirstName},
      {{"ROSSI", "MARIO", "01/01/81", 'M', "", ""}, "H501", CodeGroup::Year},
      {{"ROSSI", "MARIO", "01/02/80", 'M', "", ""}, "H501", CodeGroup::Month},
      {{"ROSSI", "MARIO", "02/01/80", 'M', "", ""}, "H501", CodeGroup::DaySex},
      {{"ROSSI", "MARIO", "01/01/80", 'F', "", ""}, "H501", CodeGroup::DaySex},
      {{"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "F205", CodeGroup::Place},
  };
  for (const auto& c : cases) {
    const std::string computed = zet::BuildCode(c.person, c.place);
    const zet::CodeComparison cmp = zet::CompareCode(code, computed);
    // Both sides decode, so the groups can be compared one by one.
    ASSERT_TRUE(cmp.comparable) << computed;
    EXPECT_FALSE(cmp.allAgree) << computed;
    EXPECT_FALSE(cmp.identical) << computed;
    for (const zet::GroupComparison& g : cmp.groups) {
      // A differing group makes the check letter differ as well.
      const bool shouldDiffer = g.group == c.differs || g.group == CodeGroup::Check;
      EXPECT_EQ(g.agrees, !shouldDiffer) << computed << ' ' << zet::GroupName(g.group);
    }
  }
}

TEST(CodeCheckTest, ComparisonAcceptsTheComputedCodeAndItsOmocodicVariants) {
  // The code built for ROSSI MARIO 01/01/80 M with place H501; all three comparisons below are
  // made against it.
  const std::string computed = zet::BuildCode({"ROSSI", "MARIO", "01/01/80", 'M', "", ""}, "H501");

  // The same code typed lowercase and grouped is identical to the computed one, not merely a
  // variant of it.
  const zet::CodeComparison same = zet::CompareCode(CheckCode("rss mra 80a01 h501 u"), computed);
  EXPECT_TRUE(same.allAgree && same.identical && !same.omocodicVariant);

  // An omocodic form agrees in every group without being identical. groups[5], the place, holds
  // H50M against the computed H501. groups[6], the check letter, has M on the computed side, which
  // is the letter for the omocodic form and not U.
  const zet::CodeComparison omo = zet::CompareCode(CheckCode("RSSMRA80A01H50MM"), computed);
  EXPECT_TRUE(omo.allAgree && !omo.identical && omo.omocodicVariant);
  EXPECT_EQ(omo.groups[5].inCode, "H50M");
  EXPECT_EQ(omo.groups[5].computed, "H501");
  EXPECT_EQ(omo.groups[6].computed, "M");

  // A wrong check letter is the one group that differs.
  const zet::CodeComparison wrong = zet::CompareCode(CheckCode("RSSMRA80A01H501X"), computed);
  ASSERT_TRUE(wrong.comparable);
  EXPECT_FALSE(wrong.allAgree);
  for (const zet::GroupComparison& g : wrong.groups)
    EXPECT_EQ(g.agrees, g.group != CodeGroup::Check) << zet::GroupName(g.group);

  // An impossible day leaves the code undecoded, so no comparison is made.
  EXPECT_FALSE(zet::CompareCode(CheckCode("RSSMRA80A35H501U"), computed).comparable);
}

// Any bytes at all: a result that holds together, never a crash.
TEST(CodeCheckTest, OddTextsGiveAConsistentResult) {
  // The seed is fixed, so the same 20000 texts are tried on every run.
  std::mt19937 random(7);
  const std::string alphabet = "RSMA0189LUV \t\xA0-\xE0\xFF\x00";
  for (int n = 0; n < 20000; ++n) {
    // Each text is 0 to 23 bytes long.
    std::string text(static_cast<std::size_t>(random() % 24), ' ');
    for (char& c : text) {
      // One byte in four is any value from 0 to 255. The rest come from the alphabet of code
      // letters, digits, blanks and high bytes.
      c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                            : alphabet[random() % alphabet.size()];
    }
    const CodeCheck r = CheckCode(text, kToday);
    // valid must hold exactly when there is no fault, and exactly when the error text is empty.
    ASSERT_EQ(r.valid, r.fault == CodeFault::None) << text;
    ASSERT_EQ(r.valid, r.error.empty()) << text;
    // A decoded result, even an invalid one, must have a 16-character base code that itself checks
    // valid, and a day and month within range.
    if (r.decoded) {
      ASSERT_EQ(r.baseCode.size(), 16u) << text;
      ASSERT_EQ(CheckCode(r.baseCode, kToday).valid, true) << text;
      ASSERT_TRUE(r.day >= 1 && r.day <= 31 && r.month >= 1 && r.month <= 12) << text;
    }
  }
}

// For random persons the computed code verifies, decodes back to them, and each of its 127
// omocodic variants verifies as omocodic with it as the base.
TEST(CodeCheckTest, PropertyComputedCodesVerifyAndDecodeBack) {
  // The seed is fixed, so the same 300 persons are built on every run.
  std::mt19937 random(20261213);
  // Draws a whole number from lo to hi, both ends included.
  const auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  // A random name of 2 to 12 capital letters A to Z.
  const auto name = [&pick] {
    std::string s(static_cast<std::size_t>(pick(2, 12)), ' ');
    for (char& c : s) c = static_cast<char>('A' + pick(0, 25));
    return s;
  };
  // Days in each month, with February given 28; one is added below in leap years.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int n = 0; n < 300; ++n) {
    const int year = pick(0, 99), month = pick(1, 12);
    const bool leap = year % 4 == 0 && year != 0;  // the date check reads 19yy
    // The day is drawn from 1 up to the month's length, so every built date exists.
    const int day = pick(1, kDays[month - 1] + (month == 2 && leap ? 1 : 0));
    char date[9];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", day, month, year);
    const char sex = pick(0, 1) ? 'F' : 'M';
    // A place code of one capital letter and three digits from 100 to 999.
    std::string place(1, static_cast<char>('A' + pick(0, 25)));
    place += std::to_string(pick(100, 999));
    const zet::PersonInput person{name(), name(), date, sex, "", ""};
    const std::string computed = zet::BuildCode(person, place);

    // The built code must check valid on kToday and decode to the same sex, day, month, two-digit
    // year and place.
    const CodeCheck r = CheckCode(computed, kToday);
    ASSERT_TRUE(r.valid) << computed << ": " << r.error;
    EXPECT_FALSE(r.omocodic) << computed;
    EXPECT_EQ(r.sex, sex) << computed;
    EXPECT_EQ(r.day, day) << computed;
    EXPECT_EQ(r.month, month) << computed;
    EXPECT_EQ(r.year, year) << computed;
    EXPECT_EQ(r.place, place) << computed;
    // Compared with itself, the computed code is identical.
    EXPECT_TRUE(zet::CompareCode(r, computed).identical) << computed;

    // All 127 variants must be valid, must be omocodic, must have the computed code as their base,
    // and must be recognised by CompareCode as an omocodic variant of it.
    const std::vector<std::string> variants = zet::OmocodicVariants(computed, true);
    ASSERT_EQ(variants.size(), 127u) << computed;
    for (const std::string& v : variants) {
      const CodeCheck w = CheckCode(v, kToday);
      ASSERT_TRUE(w.valid) << v << ": " << w.error;
      EXPECT_TRUE(w.omocodic) << v;
      EXPECT_EQ(w.baseCode, r.code) << v;
      EXPECT_TRUE(zet::CompareCode(w, computed).omocodicVariant) << v;
    }
  }
}

}  // namespace
