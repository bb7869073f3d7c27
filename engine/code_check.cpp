// The check of a text as a fiscal code, its decoding, omocodia and the comparison by groups.
#include "engine/code_check.h"

#include <algorithm>
#include <ctime>

#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet {
namespace {

// BirthYears drops a candidate year earlier than today's year minus this.
constexpr int kMaxAge = 120;

// What a position may hold.
enum class Kind { Letter, Month, Digit, Check };

// Positions are 1-based: 1-6 letters, 7-8 digits, 9 month, 10-11 digits, 12 letter, 13-15 digits,
// 16 check.
Kind KindAt(int position) {
  if (position == 9) return Kind::Month;
  if (position == 16) return Kind::Check;
  if (position <= 6 || position == 12) return Kind::Letter;
  return Kind::Digit;
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// 0xA0 is the no-break space in Windows-1252.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == 0xA0; }

// The digit a digit position stands for, or -1.
int DigitAt(char c) {
  if (IsDigit(c)) return c - '0';
  const std::size_t k = kOmocodiaLetters.find(c);
  // A letter's index in kOmocodiaLetters is the digit it stands for; any other character gives -1.
  return k == std::string_view::npos ? -1 : static_cast<int>(k);
}

bool Fits(Kind kind, char c) {
  switch (kind) {
    case Kind::Letter:
    case Kind::Check: return IsLetter(c);
    case Kind::Month: return IsLetter(c) && kMonthLetters.find(c) != std::string_view::npos;
    case Kind::Digit: return DigitAt(c) >= 0;
  }
  return false;
}

std::string_view Expected(int position) {
  switch (KindAt(position)) {
    case Kind::Letter:
      return position == 12 ? "una lettera (luogo di nascita)"
                            : (position <= 3 ? "una lettera (cognome)" : "una lettera (nome)");
    case Kind::Month: return "la lettera del mese (A B C D E H L M P R S T)";
    case Kind::Digit: return "una cifra o la sua lettera di omocodia (L M N P Q R S T U V)";
    case Kind::Check: return "la lettera di controllo";
  }
  return {};
}

std::string Shown(unsigned char c) {
  // Control characters are named by number: a tab becomes "il carattere di codice 9".
  if (c < 32 || c == 127) return "il carattere di codice " + std::to_string(c);
  return "\"" + std::string(1, static_cast<char>(c)) + "\"";
}

void Fail(CodeCheck& r, CodeFault fault, int position, std::string error) {
  r.fault = fault;
  r.position = position;
  r.error = std::move(error);
}

// Groups blanks may stand after: surname, first name, date, place.
bool GroupEnd(std::size_t n) { return n == 3 || n == 6 || n == 11 || n == 15; }

// The code with every digit position holding its digit, check letter computed again.
std::string BaseOf(std::string_view code) {
  std::string base(code.substr(0, 15));
  for (const int p : kDigitPositions) {
    // Requires every digit position to hold a digit or an omocodia letter, as the Fits checks in
    // CheckCode ensure before this is called.
    const int d = DigitAt(base[static_cast<std::size_t>(p - 1)]);
    base[static_cast<std::size_t>(p - 1)] = static_cast<char>('0' + d);
  }
  base.push_back(CheckLetter(base));
  return base;
}

}  // namespace

CivilDate Today() {
  // Asked for every row of a list: the calendar is worked out once a second.
  thread_local std::time_t asked = -1;
  thread_local CivilDate today;
  const std::time_t now = std::time(nullptr);
  // Recomputed only when time() moves to another second; each thread keeps its own copy.
  if (now != asked) {
    std::tm local{};
    localtime_r(&now, &local);
    today = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    asked = now;
  }
  return today;
}

// Tries 2000+yy, then 1900+yy, so a result may hold both with the later first; with field 00, day
// 29 and month 2, 2000 passes the month check and 1900 does not.
std::vector<int> BirthYears(int year2, int month, int day, const CivilDate& today) {
  std::vector<int> years;
  // Out-of-range fields give an empty list.
  if (year2 < 0 || year2 > 99 || month < 1 || month > 12 || day < 1) return years;
  for (const int year : {2000 + year2, 1900 + year2}) {
    if (day > DaysInMonth(month, LeapYear(year))) continue;
    const bool afterToday =
        year > today.year ||
        (year == today.year && (month > today.month || (month == today.month && day > today.day)));
    if (afterToday || year < today.year - kMaxAge) continue;
    years.push_back(year);
  }
  return years;
}

CodeCheck CheckCode(std::string_view text, const CivilDate& today) {
  CodeCheck r;
  r.code.reserve(16);

  // Characters and blanks, left to right; the whole text is upper-cased into `code` all the same.
  const std::size_t lastSolid = [&text] {
    // Trailing blanks are dropped first, so they never fault; leading ones are skipped since n is
    // 0.
    std::size_t end = text.size();
    while (end > 0 && IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    return end;
  }();
  for (std::size_t i = 0; i < lastSolid; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int position = static_cast<int>(r.code.size()) + 1;
    if (IsBlank(c)) {
      const std::size_t n = r.code.size();
      // A blank passes at the start, after a group, after 16 characters or once a fault is
      // recorded; only the first fault is kept.
      if (n == 0 || GroupEnd(n) || n >= 16 || r.fault != CodeFault::None) continue;
      Fail(r, CodeFault::Character, position,
           "Spazio non ammesso alla posizione " + std::to_string(position) +
               ": gli spazi vanno solo tra i gruppi (RSS MRA 80A01 H501 U).");
      continue;
    }
    const char u = static_cast<char>(UpperChar(c));
    // The scan goes on after a fault, so code still holds the whole text, upper-cased.
    if (!IsLetter(u) && !IsDigit(u) && r.fault == CodeFault::None) {
      Fail(r, CodeFault::Character, position,
           "Carattere non ammesso alla posizione " + std::to_string(position) + ": " +
               Shown(static_cast<unsigned char>(u)) + "; il codice ha solo lettere e cifre.");
    }
    r.code.push_back(u);
  }
  if (r.fault != CodeFault::None) return r;

  const std::string& code = r.code;
  if (code.empty()) {
    Fail(r, CodeFault::Empty, 0, "Nessun codice: scrivere i 16 caratteri del codice fiscale.");
    return r;
  }
  // Fifteen characters give "Il codice ha 15 caratteri invece di 16."
  if (code.size() != 16) {
    Fail(r, CodeFault::Length, 0,
         "Il codice ha " + std::to_string(code.size()) +
             (code.size() == 1 ? " carattere" : " caratteri") + " invece di 16.");
    return r;
  }

  // Positions 1-15 are checked by kind, and the first mismatch is the only one reported.
  for (int p = 1; p <= 15; ++p) {
    const char c = code[static_cast<std::size_t>(p - 1)];
    if (!Fits(KindAt(p), c)) {
      Fail(r, CodeFault::Character, p,
           "Carattere non ammesso alla posizione " + std::to_string(p) + ": " +
               Shown(static_cast<unsigned char>(c)) + "; qui va " + std::string(Expected(p)) + ".");
      return r;
    }
  }
  // Computed before position 16 is checked so its error can name the expected letter; it stays set
  // on every later fault.
  r.expectedCheck = CheckLetter(code);
  if (!IsLetter(code[15])) {
    Fail(r, CodeFault::Character, 16,
         "Carattere non ammesso alla posizione 16: " + Shown(static_cast<unsigned char>(code[15])) +
             "; qui va la lettera di controllo (" + std::string(1, r.expectedCheck) + ").");
    return r;
  }

  // Digits go through DigitAt, so omocodia letters count; women add 40, so field 41 is day 1,
  // female.
  const int dayField = DigitAt(code[9]) * 10 + DigitAt(code[10]);
  const int day = dayField > 40 ? dayField - 40 : dayField;
  const int month = static_cast<int>(kMonthLetters.find(code[8])) + 1;
  const int year = DigitAt(code[6]) * 10 + DigitAt(code[7]);
  // Fields from 1 to 31 and from 41 to 71 are accepted.
  if (dayField < 1 || (dayField > 31 && dayField < 41) || dayField > 71) {
    Fail(r, CodeFault::Day, 10,
         "Giorno impossibile alle posizioni 10-11: \"" + code.substr(9, 2) +
             "\"; vanno 01-31 per un uomo, 41-71 per una donna.");
    return r;
  }
  // Every year divisible by 4 is a leap year in one of the two centuries (2000 included).
  if (day > DaysInMonth(month, year % 4 == 0)) {
    const std::string_view name = kMonthNames[month - 1];
    Fail(r, CodeFault::Date, 10,
         month == 2 && day == 29
             ? "Data impossibile: il 29 febbraio non esiste in un anno non bisestile (" +
                   code.substr(6, 2) + ")."
             : "Data impossibile: il " + std::to_string(day) + " " + std::string(name) +
                   " non esiste.");
    return r;
  }

  // Set before the check letter is compared, so an invalid check letter still leaves every decoded
  // field filled; CheckJson prints them.
  r.decoded = true;
  r.sex = dayField > 40 ? 'F' : 'M';
  r.day = day;
  r.month = month;
  r.year = year;
  r.years = BirthYears(year, month, day, today);
  // replaced lists the digit positions holding a letter; omocodic is true only when it is not
  // empty.
  for (const int p : kDigitPositions) {
    if (IsLetter(code[static_cast<std::size_t>(p - 1)])) r.replaced.push_back(p);
  }
  r.omocodic = !r.replaced.empty();
  r.baseCode = BaseOf(code);
  // Read from the base code, so an omocodic place is looked up by its digits.
  r.place = r.baseCode.substr(11, 4);

  if (code[15] != r.expectedCheck) {
    Fail(r, CodeFault::CheckLetter, 16,
         "Carattere di controllo errato: \"" + std::string(1, code[15]) + "\" invece di \"" +
             std::string(1, r.expectedCheck) + "\".");
    return r;
  }
  r.valid = true;
  return r;
}

std::vector<std::string> OmocodicVariants(std::string_view code, bool all) {
  // Validity does not depend on today; years is not used here.
  const CodeCheck check = CheckCode(code, CivilDate{9999, 12, 31});
  std::vector<std::string> variants;
  if (!check.valid) return variants;
  const std::string& base = check.baseCode;
  // Bit k of a mask replaces the k-th digit position counted from the right.
  const auto variant = [&base](unsigned mask) {
    std::string v = base;
    for (std::size_t k = 0; k < kDigitPositions.size(); ++k) {
      if ((mask & (1u << k)) == 0) continue;
      char& c = v[static_cast<std::size_t>(kDigitPositions[kDigitPositions.size() - 1 - k] - 1)];
      c = kOmocodiaLetters[static_cast<std::size_t>(c - '0')];
    }
    v[15] = CheckLetter(v);
    return v;
  };
  variants.reserve(all ? 127 : 7);
  // Masks 1, 3, 7 … 127 replace one to seven positions from the right.
  for (unsigned k = 1; k <= 7; ++k) variants.push_back(variant((1u << k) - 1));
  if (all) {
    for (unsigned mask = 1; mask < 128; ++mask) {
      // mask & (mask+1) is zero only for those seven masks, so all yields 7 + 120 = 127 variants.
      if ((mask & (mask + 1)) != 0) variants.push_back(variant(mask));  // not one of the seven
    }
  }
  return variants;
}

std::string_view GroupName(CodeGroup group) {
  switch (group) {
    case CodeGroup::Surname: return "cognome";
    case CodeGroup::FirstName: return "nome";
    case CodeGroup::Year: return "anno";
    case CodeGroup::Month: return "mese";
    case CodeGroup::DaySex: return "giorno e sesso";
    case CodeGroup::Place: return "luogo";
    case CodeGroup::Check: return "carattere di controllo";
  }
  return {};
}

int GroupStart(CodeGroup group) {
  // Indexed by the enum's value; the table order must match the order of CodeGroup's enumerators,
  // as GroupName lists them.
  static constexpr int kStart[] = {1, 4, 7, 9, 10, 12, 16};
  return kStart[static_cast<int>(group)];
}

int GroupLength(CodeGroup group) {
  static constexpr int kLength[] = {3, 3, 2, 1, 2, 4, 1};
  return kLength[static_cast<int>(group)];
}

CodeComparison CompareCode(const CodeCheck& check, std::string_view computed) {
  CodeComparison result;
  const std::string other = CompactCode(computed);
  // Comparison needs a decoded code and a computed code of 16 characters after compaction;
  // otherwise comparable stays false.
  if (!check.decoded || other.size() != 16) return result;
  result.comparable = true;

  // The computed code with the digits the checked code replaces replaced as well.
  std::string mirrored = other;
  for (const int p : check.replaced) {
    char& c = mirrored[static_cast<std::size_t>(p - 1)];
    if (IsDigit(c)) c = kOmocodiaLetters[static_cast<std::size_t>(c - '0')];
  }
  // With the same positions replaced and the check letter recomputed, the check group compares
  // like with like.
  mirrored[15] = CheckLetter(mirrored);

  result.allAgree = true;
  for (int g = 0; g < kCodeGroups; ++g) {
    const auto group = static_cast<CodeGroup>(g);
    const auto at = static_cast<std::size_t>(GroupStart(group) - 1);
    const auto len = static_cast<std::size_t>(GroupLength(group));
    GroupComparison& cmp = result.groups[static_cast<std::size_t>(g)];
    cmp.group = group;
    cmp.inCode = check.code.substr(at, len);
    if (group == CodeGroup::Check) {
      cmp.computed = mirrored.substr(at, len);
      cmp.agrees = cmp.inCode == cmp.computed;
    } else {
      cmp.computed = other.substr(at, len);
      // Against the base code, so omocodia letters in the checked code do not count as a
      // disagreement.
      cmp.agrees = check.baseCode.compare(at, len, cmp.computed) == 0;
    }
    result.allAgree = result.allAgree && cmp.agrees;
  }
  result.identical = check.code == other;
  // Every group agrees, the texts differ and the checked code is omocodic.
  result.omocodicVariant = result.allAgree && !result.identical && check.omocodic;
  return result;
}

}  // namespace zet
