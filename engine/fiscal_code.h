// Folding, character checks, the date check, validation and the code itself.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/message.h"

namespace zet {

// Row 0: values of even positions, row 1: values of odd positions; column 0 is any character
// outside "0-9A-Z", columns 1..36 follow "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ".
// Zeros until FillCheckTable runs.
extern int16_t CheckTable[2][37];
void FillCheckTable();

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
// The check letter of the first fifteen characters of a code (fewer count as blanks), read from
// CheckTable as BuildCode reads it.
char CheckLetter(std::string_view fifteen);

// Typographic apostrophes (Windows-1252 145 and 146) fold as the apostrophe does.
std::string FoldAccents(std::string_view text);
// A letter with a diacritic or a ligature counts as its plain letters (Æ as two).
int16_t CountLetters(std::string_view text);
// Letters, their forms with a diacritic (PlainLetters), blanks and marks.
bool NameInvalid(std::string_view text);
// The same, and what stored names hold: ".", "-", "(", ")", "/"; "|" only as the last character.
bool ComuneInvalid(std::string_view text);
// The first character that makes the check fail, when there is one.
std::optional<char> RefusedInName(std::string_view text);
std::optional<char> RefusedInComune(std::string_view text);
// Replaces date by its normalised form dd/mm/yy in every case; true when the date is invalid.
bool DateInvalid(std::string& date);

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

// Overwrites all of state; returns state.ErrField.
int16_t ValidateInput(std::string_view cgn, std::string_view nom, std::string_view nas,
                      std::string_view sex, std::string_view comu, std::string_view prov,
                      InputState& state);

// The error box of a failed validation: the message and the number of its field.
MessageBoxData ReportInputError(int16_t errField, std::string_view errText);

}  // namespace zet
