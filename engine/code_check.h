// Checking any text as a fiscal code: what each position may hold, the check letter, the
// decoding of sex, birth date and place, omocodia and its variants, and the comparison with the
// code computed for a person. Plain data in, plain data out; texts are Windows-1252.
//
// Positions are counted from 1 over the sixteen characters of the code:
//   1-3 surname, 4-6 first name, 7-8 year, 9 month letter, 10-11 day (plus 40 for a woman),
//   12-15 place code, 16 check letter.
// Omocodia: when two persons would share a code, the Agenzia delle Entrate replaces digits of
// the second one's code by letters (0-9 become L M N P Q R S T U V), starting from the rightmost
// digit position, and computes the check letter again over the changed characters.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zet {

struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend constexpr auto operator<=>(const CivilDate&, const CivilDate&) = default;
};
// The machine's local date.
CivilDate Today();

// The seven digit positions, left to right, and the letters that stand for 0..9 there.
inline constexpr std::array<int, 7> kDigitPositions = {7, 8, 10, 11, 13, 14, 15};
inline constexpr std::string_view kOmocodiaLetters = "LMNPQRSTUV";

enum class CodeFault {
  None,
  Empty,        // nothing but blanks
  Character,    // position holds a character not allowed there (a blank inside a group too)
  Length,       // not sixteen characters
  Day,          // positions 10-11 are no day of a man (01-31) nor of a woman (41-71)
  Date,         // the day does not exist in that month (31 April; 29 February, year not % 4)
  CheckLetter,  // position 16 is not the check letter of positions 1-15
};

struct CodeCheck {
  // The text upper-cased, the blanks that may stand (before, after, between groups) removed.
  std::string code;

  bool valid = false;
  CodeFault fault = CodeFault::None;  // the first fault, reading from left to right
  int position = 0;                   // where it lies: 1..n; 0 for Empty and Length
  std::string error;                  // that fault in one Italian sentence; empty when valid

  // The check letter positions 1-15 call for, set once each of them holds what it may (so
  // also beside a Day, Date or CheckLetter fault, or a wrong character at 16); 0 before that.
  char expectedCheck = 0;

  // Set when positions 1-15 hold what they may and the birth date exists, that is when the
  // fault is None or CheckLetter; everything below is empty or zero otherwise.
  bool decoded = false;
  bool omocodic = false;
  std::vector<int> replaced;  // the digit positions that hold a letter, left to right
  std::string baseCode;       // digits restored, check letter computed again (16 characters)
  char sex = 0;               // 'M' or 'F'
  int day = 0;                // 1..31, woman's 40 taken away
  int month = 0;              // 1..12
  int year = 0;               // the two digits, 0..99
  std::vector<int> years;     // full years the two digits can mean for a living person, latest
                              // first: born neither after `today` nor more than 120 years before
  std::string place;          // the place code with its digits restored ("H501")
};

// Accepts lower case and blanks between groups ("rss mra 80a01 h501 u"). A tab or a no-break
// space counts as a blank.
CodeCheck CheckCode(std::string_view text, const CivilDate& today = Today());

// The years 1900+yy and 2000+yy in which day/month exists, that are not after today and not more
// than 120 years before it; latest first.
std::vector<int> BirthYears(int year2, int month, int day, const CivilDate& today);

// The omocodic variants of a valid code (itself omocodic or not), check letters included: the
// seven the Agenzia assigns, in its order (the rightmost digit replaced first, then one more
// digit to its left each time), or with `all` every one of the 127 combinations of replaced
// digit positions, these seven first in that order. The base code is never among them. Empty for
// a text that is not a valid code.
std::vector<std::string> OmocodicVariants(std::string_view code, bool all = false);

// The groups a code is compared by.
enum class CodeGroup { Surname, FirstName, Year, Month, DaySex, Place, Check };
inline constexpr int kCodeGroups = 7;
// "cognome", "nome", "anno", "mese", "giorno e sesso", "luogo", "carattere di controllo".
std::string_view GroupName(CodeGroup group);
// First position (1-based) and length of the group in the code.
int GroupStart(CodeGroup group);
int GroupLength(CodeGroup group);

struct GroupComparison {
  CodeGroup group = CodeGroup::Surname;
  std::string inCode;    // as the checked code writes it (omocodic letters kept)
  std::string computed;  // as the computed code has it; for the check letter, the one the
                         // computed code calls for with the same digits replaced as the code
  bool agrees = false;
};

struct CodeComparison {
  bool comparable = false;  // the code was decoded and `computed` is a code: groups are set
  std::array<GroupComparison, kCodeGroups> groups{};
  bool allAgree = false;
  bool identical = false;        // the code is the computed one, character for character
  bool omocodicVariant = false;  // the code is an omocodic variant of the computed one
};

// Compares a checked code with the code computed for a person: the display form of BuildCode or
// its sixteen characters. Groups 1-15 are compared through their base code, so that an omocodic
// variant agrees in every group; a wrong check letter in the code shows as that group differing.
CodeComparison CompareCode(const CodeCheck& check, std::string_view computed);

}  // namespace zet
