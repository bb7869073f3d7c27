// Folding of accents and apostrophes, the character checks and the birth-date check.
#include <cstddef>
#include <limits>
#include <optional>

#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet {
namespace {

// The plain vowel of each accented vowel that is folded, 0 for every other byte.
constexpr char PlainVowel(unsigned char c) {
  switch (c) {
    case 0xC0:
    case 0xC1: return 'A';
    case 0xE0:
    case 0xE1: return 'a';
    case 0xC8:
    case 0xC9: return 'E';
    case 0xE8:
    case 0xE9: return 'e';
    case 0xCC:
    case 0xCD: return 'I';
    case 0xEC:
    case 0xED: return 'i';
    case 0xD2:
    case 0xD3: return 'O';
    case 0xF2:
    case 0xF3: return 'o';
    case 0xD9:
    case 0xDA: return 'U';
    case 0xF9:
    case 0xFA: return 'u';
    default: return 0;
  }
}

// The apostrophe as typed, and the two typographic ones a word processor puts in its place
// (Windows-1252 145 and 146).
bool IsApostrophe(char ch) { return ch == '\'' || ch == '\x91' || ch == '\x92'; }

bool IsLetter(char ch) {
  const unsigned char u = UpperChar(static_cast<unsigned char>(ch));
  return u >= 'A' && u <= 'Z';
}

// A letter with a diacritic, or a ligature: it stands for its plain letters.
bool IsAccented(char ch) { return !PlainLetters(static_cast<unsigned char>(ch)).empty(); }

int TwoDigits(char a, char b) {
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

std::string FoldAccents(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The mark depends on what follows in the input: end of word gets the backquote.
    const char mark = (i + 1 == n || text[i + 1] == ' ') ? '`' : '\'';
    if (const char plain = PlainVowel(c)) {
      out.push_back(plain);
      out.push_back(mark);
    } else if (IsApostrophe(static_cast<char>(c)) || c == '`') {
      out.push_back(mark);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  const std::string_view trimmed = TrimBlanks(out);
  if (trimmed.size() == out.size()) return out;
  return std::string(trimmed);
}

int16_t CountLetters(std::string_view text) {
  int count = 0;
  for (const char ch : text) {
    const std::size_t plain = PlainLetters(static_cast<unsigned char>(ch)).size();
    count += plain > 0 ? static_cast<int>(plain) : IsLetter(ch) ? 1 : 0;
    // Only "fewer than two" matters to anyone; saturate rather than wrap on huge texts.
    if (count > std::numeric_limits<int16_t>::max()) count = std::numeric_limits<int16_t>::max();
  }
  return static_cast<int16_t>(count);
}

std::optional<char> RefusedInName(std::string_view text) {
  for (const char ch : text) {
    // A hyphen joins the two surnames or names of one person (ROSSI-BIANCHI, JEAN-LUC).
    if (!(IsLetter(ch) || IsAccented(ch) || ch == ' ' || ch == '-' || IsApostrophe(ch) ||
          ch == '`')) {
      return ch;
    }
  }
  return std::nullopt;
}

bool NameInvalid(std::string_view text) { return RefusedInName(text).has_value(); }

std::optional<char> RefusedInComune(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (IsLetter(ch) || IsAccented(ch) || ch == ' ' || IsApostrophe(ch) || ch == '`') continue;
    // What stored names hold besides letters: BELLARIA-IGEA MARINA, S. MARIA, MACQUARIE (ISOLE),
    // MYANMAR/BIRMANIA.
    if (ch == '.' || ch == '-' || ch == '(' || ch == ')' || ch == '/') continue;
    if (ch == '|' && i + 1 == n) continue;  // the exact-match marker may close the text
    return ch;
  }
  return std::nullopt;
}

bool ComuneInvalid(std::string_view text) { return RefusedInComune(text).has_value(); }

bool DateInvalid(std::string& date, int fullYear) {
  const auto at = [&date](std::size_t pos) { return pos < date.size() ? date[pos] : ' '; };
  const char d[2] = {at(0), at(1)};
  const char m[2] = {at(3), at(4)};
  const char y[2] = {at(6), at(7)};

  const int day = TwoDigits(d[0], d[1]);
  const int month = TwoDigits(m[0], m[1]);
  const int year = TwoDigits(y[0], y[1]);

  bool invalid = day < 0 || month < 0 || year < 0;
  if (!invalid) {
    invalid = month == 0 || month > 12 || day == 0;
    if (!invalid) {
      invalid = day > DaysInMonth(month, LeapYear(year, fullYear));
    }
  }

  date = {d[0], d[1], '/', m[0], m[1], '/', y[0], y[1]};
  return invalid;
}

}  // namespace zet
