// Folding, character checks, the date check, validation and the code itself.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/message.h"

namespace zet {

// The columns of the check table, from 1.
inline constexpr std::string_view kCheckAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
using CheckTableRows = std::array<std::array<int16_t, 37>, 2>;

constexpr CheckTableRows MakeCheckTable() {
  // Odd-position values of the letters A..Z; a digit counts as the letter of the same ordinal.
  constexpr std::array<int16_t, 26> odd = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                           20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
  CheckTableRows table{};
  for (std::size_t c = 1; c <= kCheckAlphabet.size(); ++c) {
    const char ch = kCheckAlphabet[c - 1];
    const int ordinal = (ch <= '9') ? ch - '0' : ch - 'A';
    table[0][c] = static_cast<int16_t>(ordinal);
    table[1][c] = odd[static_cast<std::size_t>(ordinal)];
  }
  return table;
}

// Row 0: values of even positions, row 1: values of odd positions; column 0 is any character
// outside "0-9A-Z", columns 1..36 follow kCheckAlphabet. Computed by the
// compiler, so no code can be built before it is filled.
inline constexpr CheckTableRows CheckTable = MakeCheckTable();

// The month letters, January to December.
inline constexpr std::string_view kMonthLetters = "ABCDEHLMPRST";

// Whether February of year (with its century) has its 29th, by the Gregorian rule.
constexpr bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// The same when only the last two digits may be known (fullYear 0): people born on 29/02/2000
// need their code too, so every such year divisible by 4, 00 included, has a 29 February.
constexpr bool LeapYear(int twoDigits, int fullYear) {
  return fullYear != 0 ? LeapYear(fullYear) : twoDigits % 4 == 0;
}

// The months by their Italian names, January to December.
inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
    "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// Days of month 1..12; leap: whether February has its 29th.
constexpr int DaysInMonth(int month, bool leap) {
  constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The six normalised input values of one calculation.
struct PersonInput {
  std::string surname;
  std::string firstName;
  std::string birthDate;  // dd/mm/yy once valid
  char sex = ' ';         // first character of the sex field, upper-cased
  std::string comune;     // trimmed, marker removed, folded; case as typed
  std::string province;   // trimmed, upper-cased
};

// The 20-character display form: "RSS MRA 80A01 H501 U".
std::string BuildCode(const PersonInput& person, std::string_view placeCode);
// A code in display form without its blanks: "RSSMRA80A01H501U".
std::string CompactCode(std::string_view display);
// The check letter of the first fifteen characters of a code (fewer count as blanks), read from
// CheckTable as BuildCode reads it.
char CheckLetter(std::string_view fifteen);

// Typographic apostrophes (Windows-1252 145 and 146) fold as the apostrophe does.
std::string FoldAccents(std::string_view text);
// A letter with a diacritic or a ligature counts as its plain letters (Æ as two).
int16_t CountLetters(std::string_view text);
// Letters, their forms with a diacritic (PlainLetters), blanks, hyphens and marks.
bool NameInvalid(std::string_view text);
// The same, and what stored names hold: ".", "-", "(", ")", "/"; "|" only as the last character.
bool ComuneInvalid(std::string_view text);
// The first character that makes the check fail, when there is one.
std::optional<char> RefusedInName(std::string_view text);
std::optional<char> RefusedInComune(std::string_view text);
// Replaces date by its normalised form dd/mm/yy in every case; true when the date is invalid.
// fullYear: the year with its century, when the user gave it (its last two digits are the
// date's); February 29th is then checked against it. 0: only the two digits are known.
bool DateInvalid(std::string& date, int fullYear = 0);

// What ValidateInput leaves for the calculation.
struct InputState {
  PersonInput person;
  bool ExactMatch = false;
  int16_t InitialLetter = 0;  // 1..26, 0 when the comune does not start with A-Z
  int16_t ErrField = 0;       // 1 surname .. 6 sex; 0 when every check passed
  std::string ErrText;
  // The character the field may not hold, when that is the last failing check; else empty.
  std::string ErrCharacter;
};

// Overwrites all of state; returns state.ErrField. fullYear: as for DateInvalid.
int16_t ValidateInput(std::string_view cgn, std::string_view nom, std::string_view nas,
                      std::string_view sex, std::string_view comu, std::string_view prov,
                      InputState& state, int fullYear = 0);

// The error box of a failed validation: the message and the number of its field.
MessageBoxData ReportInputError(int16_t errField, std::string_view errText);

}  // namespace zet
