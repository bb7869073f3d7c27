// Texts of any bytes must get an ordinary validation result and never crash.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace {

using zet::InputState;

// A result must be 0 for accepted or a field number from 1 to 6, one per argument in order. An
// accepted input must build a 20-character code, the 16 characters of a fiscal code plus the four
// blanks between groups. A refused input must leave a message both in ErrText and in
// ReportInputError's text.
void ExpectOrdinary(std::string_view cgn, std::string_view nom, std::string_view nas,
                    std::string_view sex, std::string_view comu, std::string_view prov) {
  InputState s;
  const int16_t field = zet::ValidateInput(cgn, nom, nas, sex, comu, prov, s);
  ASSERT_GE(field, 0);
  ASSERT_LE(field, 6);
  if (field == 0) {
    EXPECT_EQ(zet::BuildCode(s.person, "H501").size(), 20u);
  } else {
    EXPECT_FALSE(s.ErrText.empty());
    EXPECT_FALSE(zet::ReportInputError(field, s.ErrText).text.empty());
  }
}

// Each of the 256 byte values goes into the middle of each field in turn, and then fills all six
// fields at once, so NUL and control bytes are covered too.
TEST(OddBytes, EveryByteInEveryField) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string mid = "RO" + one + "SSI";
    ExpectOrdinary(mid, "MARIO", "01/01/80", "M", "ROMA", "RM");
    ExpectOrdinary("ROSSI", mid, "01/01/80", "M", "ROMA", "RM");
    ExpectOrdinary("ROSSI", "MARIO", "01" + one + "01/80", "M", "ROMA", "RM");
    ExpectOrdinary("ROSSI", "MARIO", "01/01/80", one, "ROMA", "RM");
    ExpectOrdinary("ROSSI", "MARIO", "01/01/80", "M", one + "ROMA", "RM");
    ExpectOrdinary("ROSSI", "MARIO", "01/01/80", "M", "ROMA", "R" + one);
    ExpectOrdinary(one, one, one, one, one, one);
  }
}

TEST(OddBytes, SpecificResults) {
  InputState s;
  // A NUL inside a name is an ordinary forbidden character.
  EXPECT_EQ(
      zet::ValidateInput(std::string("RO\0SSI", 6), "MARIO", "01/01/80", "M", "ROMA", "RM", s), 1);
  // The message starts with blanks, and it is the same one a plainly misspelled surname gets.
  EXPECT_EQ(s.ErrText, "   Cognome non valido");
  // A name holding a character without a Windows-1252 form arrives as "?" and fails the same way.
  EXPECT_EQ(zet::ValidateInput(zet::Utf8ToCp1252("\xC5\x81UKASZ"), "MARIO", "01/01/80", "M", "ROMA",
                               "RM", s),
            1);
  EXPECT_EQ(s.ErrText, "   Cognome non valido");
}

TEST(OddBytes, VeryLongTexts) {
  const std::string letters(10000, 'A');
  InputState s;
  // Length alone refuses nothing: 10000 letters in names and comune are accepted, and only the
  // first three consonants reach the code.
  EXPECT_EQ(zet::ValidateInput(letters, letters, "01/01/80", "M", letters, "", s), 0);
  EXPECT_EQ(zet::BuildCode(s.person, "H501").substr(0, 7), "AAA AAA");

  const std::string accents(10000, '\xE8');
  EXPECT_EQ(zet::ValidateInput(accents, "MARIO", "01/01/80", "M", "ROMA", "RM", s), 0);
  EXPECT_EQ(s.person.surname.size(), 20000u);

  std::string controls;
  for (int i = 0; i < 10000; ++i) controls.push_back(static_cast<char>(i % 32));
  ExpectOrdinary(controls, controls, controls, controls, controls, controls);
  // A long date text is refused at field 3 and does not crash.
  EXPECT_EQ(zet::ValidateInput("ROSSI", "MARIO", letters, "M", "ROMA", "RM", s), 3);
}

TEST(OddBytes, RandomTexts) {
  // With a fixed seed every run sees the same texts, 0 to 40 random bytes each.
  std::mt19937 rng(20240229);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  const auto text = [&] {
    std::string t(static_cast<std::size_t>(length(rng)), '\0');
    for (char& c : t) c = static_cast<char>(byte(rng));
    return t;
  };
  for (int i = 0; i < 2000; ++i) {
    ExpectOrdinary(text(), text(), text(), text(), text(), text());
    std::string date = text();
    // Whatever the input, DateInvalid leaves the string it is given eight characters long.
    zet::DateInvalid(date);
    EXPECT_EQ(date.size(), 8u);
    const std::string converted = zet::Utf8ToCp1252(text());
    // Text that has already passed through Utf8ToCp1252 must come back unchanged through
    // Cp1252ToUtf8 and Utf8ToCp1252.
    EXPECT_EQ(zet::Utf8ToCp1252(zet::Cp1252ToUtf8(converted)), converted);
  }
}

}  // namespace
