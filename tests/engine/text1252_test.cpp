#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/text1252.h"

namespace {

using zet::Cp1252ToUtf8;
using zet::UpperChar;
using zet::Utf8ToCp1252;

TEST(UpperChar, LettersGoToTheirCapitals) {
  const std::vector<std::pair<unsigned char, unsigned char>> pairs = {
      {'a', 'A'},   {'m', 'M'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE8, 0xC8}, {0xE9, 0xC9},
      {0xF2, 0xD2}, {0xF9, 0xD9}, {0xE4, 0xC4}, {0xF1, 0xD1}, {0xF8, 0xD8}, {0xFE, 0xDE},
      {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
  };
  for (const auto& [lower, upper] : pairs) EXPECT_EQ(UpperChar(lower), upper) << int(lower);
}

TEST(UpperChar, EverythingElseStays) {
  // Capitals, digits, marks, the division sign, micro, sharp s and the controls.
  const std::vector<unsigned char> same = {0x00, 0x0D, ' ',  '\'', '`',  '|',  '0',  '9',
                                           'A',  'Z',  '@',  '[',  '{',  0x7F, 0x80, 0x8A,
                                           0x9F, 0xB5, 0xC0, 0xC8, 0xDE, 0xDF, 0xF7};
  for (const unsigned char c : same) EXPECT_EQ(UpperChar(c), c) << int(c);
}

struct Conversion {
  std::string utf8;
  std::string cp1252;
};

TEST(Utf8ToCp1252, CharactersWithAWindows1252Form) {
  const std::vector<Conversion> cases = {
      {"", ""},
      {"ROSSI", "ROSSI"},
      {"NICOL\xC3\x92", "NICOL\xD2"},                // Ò
      {"perch\xC3\xA8", "perch\xE8"},                // è
      {"\xE2\x82\xAC", "\x80"},                      // €
      {"\xC5\xA0\xC5\x92\xC5\xBD", "\x8A\x8C\x8E"},  // Š Œ Ž
      {"\xC5\xB8", "\x9F"},                          // Ÿ
      {"\xE2\x84\xA2", "\x99"},                      // ™
      {"\xE2\x80\x98\xE2\x80\x99", "\x91\x92"},      // ‘ ’, in this order
      {"\xE2\x80\x9C\xE2\x80\x9D", "\x93\x94"},      // “ ”
      {"\xC2\xB0\xC3\xBF", "\xB0\xFF"},              // ° ÿ
      {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Utf8ToCp1252, EverythingElseBecomesAQuestionMark) {
  const std::vector<Conversion> cases = {
      {"\xC5\x81"
       "ODZ",
       "?ODZ"},                   // Ł has no Windows-1252 form
      {"\xC2\x80", "?"},          // a C1 control that 1252 uses for €
      {"\xE4\xB8\xAD", "?"},      // CJK
      {"\xF0\x9F\x98\x80", "?"},  // outside the basic plane
      {"\x80", "?"},              // stray continuation byte
      {"a\xC3", "a?"},            // cut off at the end
      {"\xC3(", "?("},            // the byte after a broken sequence is kept
      {"\xE2\x82(", "?("},
      {"\xC0\xAF", "??"},  // overlong forms, of "/" and of è
      {"\xE0\x83\xA8", "???"},
      {"\xF0\x80\x83\xA8", "????"},
      {"\xED\xA0\x80", "???"},       // surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\xFF\xFE", "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(TypedToCp1252, LatinLettersWithoutAFormBecomeTheirPlainLetters) {
  const std::vector<Conversion> cases = {
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       "L\xD3"
       "DZ"},  // ŁÓDŹ: Ó is in 1252
      {"SO\xC4\x8C"
       "I",
       "SOCI"},                                      // Č
      {"\xC5\x90\xC5\x91\xC4\xB1\xC4\xB0", "OoiI"},  // Ő ő ı İ
      {"\xC4\xB2SSEL \xC4\xB3", "IJSSEL ij"},        // Ĳ ĳ: two letters
      {"\xC8\x98\xC8\x99\xC8\x9A\xC8\x9B", "SsTt"},  // comma below
      {"\xE1\xBA\x9E", "SS"},                        // capital sharp s
      {"\xC5\xA0\xC3\x9C\xC3\x9F", "\x8A\xDC\xDF"},  // Š Ü ß keep their form
  };
  for (const auto& c : cases) {
    bool unmapped = true;
    EXPECT_EQ(zet::TypedToCp1252(c.utf8, &unmapped), c.cp1252) << c.utf8;
    EXPECT_FALSE(unmapped) << c.utf8;
  }
  // Anything else is still "?", and said so.
  // Cyrillic, a broken sequence, Ə (a letter of its own, no letter with a mark), a mark on no
  // letter.
  for (const std::string utf8 :
       {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "A\xC3", "\xC6\x8F", "1\xCC\x81", "\xCC\x81"}) {
    bool unmapped = false;
    EXPECT_NE(zet::TypedToCp1252(utf8, &unmapped).find('?'), std::string::npos) << utf8;
    EXPECT_TRUE(unmapped) << utf8;
  }
}

// Vietnamese, a pasted decomposed text, hooks and strokes: the nearest letter Windows-1252 has,
// the same whether the letter came whole or as a letter and its marks.
TEST(TypedToCp1252, LettersWithMarksAsTheNearestLetter) {
  const std::vector<Conversion> cases = {
      {"NGUY\xE1\xBB\x84N TR\xE1\xBA\xA6N", "NGUY\xCAN TR\xC2N"},  // Ễ Ầ
      {"NGUYE\xCC\x82\xCC\x83N", "NGUY\xCAN"},                     // E, circumflex, tilde
      {"\xE1\xBB\x87", "\xEA"},                                    // ệ
      {"e\xCC\xA3\xCC\x82", "\xEA"},                               // e, dot below, circumflex
      {"Nicolo\xCC\x80 Mu\xCC\x88ller", "Nicol\xF2 M\xFCller"},
      {"O\xCC\x8B", "O"},  // Ő decomposed
      {"\xC7\x95\xC6\x80\xC9\x87",
       "\xDC"
       "be"},  // Ǖ ƀ ɇ
  };
  for (const auto& c : cases) {
    bool unmapped = true;
    EXPECT_EQ(zet::TypedToCp1252(c.utf8, &unmapped), c.cp1252) << c.utf8;
    EXPECT_FALSE(unmapped) << c.utf8;
  }
}

// What a web form or a word processor puts for a blank, an apostrophe or a hyphen; the
// conversion of stored text keeps each character as it is.
TEST(TypedToCp1252, BlanksApostrophesAndHyphensAsAPersonReadsThem) {
  const std::vector<Conversion> cases = {
      {"ROSSI\xC2\xA0MARIO", "ROSSI MARIO"},  // no-break space
      {"A\xE2\x80\x89"
       "B\xE2\x80\xAF"
       "C\xE3\x80\x80"
       "D",
       "A B C D"},  // thin, narrow, ideographic
      {"D\xC2\xB4"
       "ANGELO D\xCA\xBC"
       "ANNA",
       "D'ANGELO D'ANNA"},  // ´ ʼ
      {"ROSSI\xE2\x80\x90"
       "BIANCHI\xE2\x80\x91"
       "VERDI",
       "ROSSI-BIANCHI-VERDI"},
      {"RO\xC2\xAD"
       "SSI\xE2\x80\x8B\xEF\xBB\xBF",
       "ROSSI"},  // soft hyphen, zero width
  };
  for (const auto& c : cases) EXPECT_EQ(zet::TypedToCp1252(c.utf8), c.cp1252) << c.utf8;
  EXPECT_EQ(Utf8ToCp1252("\xC2\xA0\xC2\xB4\xC2\xAD"), "\xA0\xB4\xAD");
}

TEST(PlainLetters, EveryLetterWithADiacriticAndNothingElse) {
  for (int c = 0; c < 256; ++c) {
    const std::string_view plain = zet::PlainLetters(static_cast<unsigned char>(c));
    const bool letter =
        (c >= 0xC0 && c != 0xD7 && c != 0xF7) ||
        std::string_view("\x8A\x8C\x8E\x9A\x9C\x9E\x9F").find(static_cast<char>(c)) !=
            std::string_view::npos;
    EXPECT_EQ(!plain.empty(), letter) << c;
    for (const char p : plain) EXPECT_TRUE((p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z')) << c;
  }
  const std::vector<std::pair<unsigned char, std::string_view>> pairs = {
      {0xDC, "U"},  {0xF1, "n"},  {0xC7, "C"}, {0xD8, "O"}, {0xC6, "AE"},
      {0xDF, "ss"}, {0x8C, "OE"}, {0x8A, "S"}, {0x9E, "z"}, {0xDE, "TH"},
  };
  for (const auto& [c, plain] : pairs) EXPECT_EQ(zet::PlainLetters(c), plain) << int(c);
}

TEST(Cp1252ToUtf8, KnownCharacters) {
  const std::vector<Conversion> cases = {
      {"ROSSI", "ROSSI"},
      {"\xC3\xA8", "\xE8"},
      {"\xE2\x82\xAC", "\x80"},
      {"\xC2\x81", "\x81"},
      {"\xC5\xB8", "\x9F"},
      {"\xC2\xA0", "\xA0"},
      {"\xE2\x80\x98\xE2\x80\x99", "\x91\x92"},
      {"\xC3\xBF", "\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
}

TEST(Cp1252ToUtf8, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TrimBlanks, OnlyBlanksAtTheEnds) {
  EXPECT_EQ(zet::TrimBlanks("  RO MA  "), "RO MA");
  EXPECT_EQ(zet::TrimBlanks("   "), "");
  EXPECT_EQ(zet::TrimBlanks("\tROMA\r"), "\tROMA\r");
}

}  // namespace
