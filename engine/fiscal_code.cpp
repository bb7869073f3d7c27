// Composition of the code from a validated person and a place code.
#include "engine/fiscal_code.h"

#include <array>
#include <cstddef>

#include "engine/text1252.h"

namespace zet {

namespace {

// Column of every byte in CheckTable: its 1-based place in kCheckAlphabet, else 0.
constexpr std::array<unsigned char, 256> MakeColumns() {
  std::array<unsigned char, 256> cols{};
  for (std::size_t i = 0; i < kCheckAlphabet.size(); ++i) {
    cols[static_cast<unsigned char>(kCheckAlphabet[i])] = static_cast<unsigned char>(i + 1);
  }
  return cols;
}
constexpr std::array<unsigned char, 256> kColumns = MakeColumns();

// Only the first four consonants and three vowels can ever reach a group.
struct Letters {
  std::array<char, 4> consonants{};
  std::array<char, 3> vowels{};
  std::size_t nConsonants = 0;
  std::size_t nVowels = 0;
};

Letters SplitLetters(std::string_view name) {
  Letters l;
  for (const char ch : name) {
    const unsigned char u = UpperChar(static_cast<unsigned char>(ch));
    if (u == 'A' || u == 'E' || u == 'I' || u == 'O' || u == 'U') {
      if (l.nVowels < l.vowels.size()) l.vowels[l.nVowels++] = static_cast<char>(u);
    } else if (u >= 'A' && u <= 'Z') {
      if (l.nConsonants < l.consonants.size()) l.consonants[l.nConsonants++] = static_cast<char>(u);
    }
    if (l.nVowels == l.vowels.size() && l.nConsonants == l.consonants.size()) break;
  }
  return l;
}

// Consonants, then vowels, then one "X"; cut or padded to three characters.
void SurnameRule(const Letters& l, char* group) {
  std::array<char, 8> joined{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < l.nConsonants; ++i) joined[n++] = l.consonants[i];
  for (std::size_t i = 0; i < l.nVowels; ++i) joined[n++] = l.vowels[i];
  if (n < 3) joined[n++] = 'X';
  for (std::size_t i = 0; i < 3; ++i) group[i] = i < n ? joined[i] : ' ';
}

void FirstNameRule(const Letters& l, char* group) {
  if (l.nConsonants >= 4) {
    group[0] = l.consonants[0];
    group[1] = l.consonants[2];
    group[2] = l.consonants[3];
  } else {
    SurnameRule(l, group);
  }
}

int DigitValue(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return -1;
  const char c = s[pos];
  return (c >= '0' && c <= '9') ? c - '0' : -1;
}

// Writes the five characters of the date group. Validation guarantees dd/mm/yy; anything
// else still yields five characters, only without meaning.
void DateGroup(std::string_view date, char sex, char* group) {
  group[0] = date.size() >= 2 ? date[date.size() - 2] : ' ';
  group[1] = !date.empty() ? date[date.size() - 1] : ' ';

  const int m1 = DigitValue(date, 3), m2 = DigitValue(date, 4);
  const int month = (m1 < 0 || m2 < 0) ? 0 : m1 * 10 + m2;
  group[2] = (month >= 1 && month <= 12) ? kMonthLetters[static_cast<std::size_t>(month - 1)] : ' ';

  const int d1 = DigitValue(date, 0), d2 = DigitValue(date, 1);
  if (d1 < 0 || d2 < 0) {
    group[3] = group[4] = ' ';
    return;
  }
  int day = d1 * 10 + d2 + (sex == 'F' ? 40 : 0);
  if (day > 99) day = 99;
  group[3] = static_cast<char>('0' + day / 10);
  group[4] = static_cast<char>('0' + day % 10);
}

}  // namespace

char CheckLetter(std::string_view fifteen) {
  int total = 0;
  for (std::size_t i = 0; i < 15 && i < fifteen.size(); ++i) {
    const unsigned char col = kColumns[static_cast<unsigned char>(fifteen[i])];
    // Position i + 1 counted from 1: odd positions read row 1, even positions row 0.
    total += CheckTable[(i % 2 == 0) ? 1 : 0][col];
  }
  return static_cast<char>('A' + total % 26);
}

std::string BuildCode(const PersonInput& person, std::string_view placeCode) {
  // The fifteen characters that the check letter is computed over.
  std::array<char, 15> raw{};
  SurnameRule(SplitLetters(person.surname), &raw[0]);
  FirstNameRule(SplitLetters(person.firstName), &raw[3]);
  DateGroup(person.birthDate, person.sex, &raw[6]);
  for (std::size_t i = 0; i < 4; ++i) raw[11 + i] = i < placeCode.size() ? placeCode[i] : ' ';

  const char check = CheckLetter(std::string_view(raw.data(), raw.size()));

  std::string code;
  code.reserve(20);
  code.append(&raw[0], 3).push_back(' ');
  code.append(&raw[3], 3).push_back(' ');
  code.append(&raw[6], 5).push_back(' ');
  code.append(&raw[11], 4).push_back(' ');
  code.push_back(check);
  return code;
}

std::string CompactCode(std::string_view display) {
  std::string code;
  code.reserve(16);
  for (const char c : display) {
    if (c != ' ') code.push_back(c);
  }
  return code;
}

}  // namespace zet
