#include "engine/date_forms.h"

#include <array>
#include <cstdio>
#include <utility>

#include "engine/fiscal_code.h"
#include "engine/text1252.h"

namespace zet {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Separator(char c) { return c == '/' || c == '.' || c == '-' || c == ' '; }

int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A month by its Italian name, its first three letters or "sett", any case.
int MonthNamed(std::string_view word) {
  std::string lower;
  for (const char c : word) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (lower == kMonthNames[i] || (lower.size() == 3 && kMonthNames[i].starts_with(lower))) {
      return static_cast<int>(i) + 1;
    }
  }
  return lower == "sett" ? 9 : 0;
}

// hh:mm, hh:mm:ss, hh:mm:ss.fff: what spreadsheets put after a date cell's day.
bool Time(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&](std::size_t min, std::size_t max) {
    const std::size_t start = i;
    while (i < t.size() && Digit(t[i]) && i - start < max) ++i;
    return i - start >= min;
  };
  if (!digits(1, 2) || i >= t.size() || t[i++] != ':' || !digits(2, 2)) return false;
  if (i < t.size() && t[i] == ':') {
    ++i;
    if (!digits(2, 2)) return false;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
      ++i;
      if (!digits(1, 9)) return false;
    }
  }
  return i == t.size();
}

std::string_view WithoutTime(std::string_view t) {
  if (t.find(':') == std::string_view::npos) return t;
  const std::size_t at = t.find_last_of(" T");
  if (at == std::string_view::npos || at == 0 || !Time(t.substr(at + 1))) return t;
  return TrimBlanks(t.substr(0, at));
}

struct Part {
  std::string_view text;
  bool digits = false;
};

// Three runs of digits or letters, with a separator between them: one of "/.-" with blanks
// around it, or blanks alone. A month name may end in a dot.
bool Split(std::string_view t, std::array<Part, 3>& parts) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < 3; ++n) {
    if (i >= t.size()) return false;
    const std::size_t start = i;
    const bool digits = Digit(t[i]);
    while (i < t.size() && (digits ? Digit(t[i]) : Letter(t[i]))) ++i;
    if (i == start) return false;
    parts[n] = {t.substr(start, i - start), digits};
    if (n == 2) break;
    bool separated = false;
    if (!digits && i < t.size() && t[i] == '.') {
      ++i;
      separated = true;
    }
    const std::size_t gap = i;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && Separator(t[i])) ++i;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i == gap && !separated) return false;
  }
  return i == t.size();
}

// ReadDate, telling whether the order was what placed the day and the month.
std::optional<BirthDate> ReadDateForm(std::string_view text, DateOrder order, bool& ordered) {
  ordered = false;
  const std::string_view t = WithoutTime(TrimBlanks(text));
  BirthDate date;
  // The window's own eight characters: whatever stands in the separators' places.
  if (t.size() == 8 && Digit(t[0]) && Digit(t[1]) && Digit(t[3]) && Digit(t[4]) && Digit(t[6]) &&
      Digit(t[7])) {
    const int a = Number(t.substr(0, 2)), b = Number(t.substr(3, 2));
    date.day = order == DateOrder::DayFirst ? a : b;
    date.month = order == DateOrder::DayFirst ? b : a;
    date.year = Number(t.substr(6, 2));
    ordered = true;
    return date;
  }
  // The form nearly every list uses, gg/mm/aaaa, read without splitting.
  if (t.size() == 10 && Digit(t[0]) && Digit(t[1]) && Separator(t[2]) && Digit(t[3]) &&
      Digit(t[4]) && Separator(t[5]) && Digit(t[6]) && Digit(t[7]) && Digit(t[8]) && Digit(t[9])) {
    const int a = Number(t.substr(0, 2)), b = Number(t.substr(3, 2));
    date.day = order == DateOrder::DayFirst ? a : b;
    date.month = order == DateOrder::DayFirst ? b : a;
    date.year = Number(t.substr(6, 4));
    date.fullYear = true;
    ordered = true;
    return date;
  }
  std::array<Part, 3> p{};
  if (!Split(t, p)) return std::nullopt;
  const auto yearLength = [](std::string_view y) { return y.size() == 2 || y.size() == 4; };
  if (p[0].digits && p[1].digits && p[2].digits) {
    if (p[0].text.size() == 4 && p[1].text.size() <= 2 && p[2].text.size() <= 2) {
      date.year = Number(p[0].text);
      date.month = Number(p[1].text);
      date.day = Number(p[2].text);
      date.fullYear = true;
      return date;
    }
    if (p[0].text.size() > 2 || p[1].text.size() > 2 || !yearLength(p[2].text)) {
      return std::nullopt;
    }
    const int a = Number(p[0].text), b = Number(p[1].text);
    date.day = order == DateOrder::DayFirst ? a : b;
    date.month = order == DateOrder::DayFirst ? b : a;
    ordered = true;
  } else if (p[0].digits && !p[1].digits && p[2].digits && p[0].text.size() <= 2 &&
             yearLength(p[2].text)) {
    date.month = MonthNamed(p[1].text);
    if (date.month == 0) return std::nullopt;
    date.day = Number(p[0].text);
  } else {
    return std::nullopt;
  }
  date.year = Number(p[2].text);
  date.fullYear = p[2].text.size() == 4;
  return date;
}

}  // namespace

std::optional<BirthDate> ReadDate(std::string_view text, DateOrder order) {
  bool ordered = false;
  return ReadDateForm(text, order, ordered);
}

bool RealDate(const BirthDate& date) {
  // Every row of a list asks, twice: no text is made. As DateInvalid judges the window's form:
  // the two digits of the year decide a leap year unless the full year is known.
  if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12) return false;
  const bool leap = date.fullYear ? LeapYear(date.year) : (date.year % 100 + 100) % 100 % 4 == 0;
  return date.day <= DaysInMonth(date.month, leap);
}

OrderHint HintOf(std::string_view text) {
  // Read once: the other order only swaps the day and the month, when the form leaves them to it.
  bool ordered = false;
  const std::optional<BirthDate> dayFirst = ReadDateForm(text, DateOrder::DayFirst, ordered);
  if (!dayFirst) return OrderHint::Neither;
  const bool asDayFirst = RealDate(*dayFirst);
  bool asMonthFirst = asDayFirst;
  if (ordered) {
    BirthDate monthFirst = *dayFirst;
    std::swap(monthFirst.day, monthFirst.month);
    asMonthFirst = RealDate(monthFirst);
  }
  if (asDayFirst && asMonthFirst) return OrderHint::Both;
  if (asDayFirst) return OrderHint::DayFirstOnly;
  if (asMonthFirst) return OrderHint::MonthFirstOnly;
  return OrderHint::Neither;
}

std::string WindowForm(const BirthDate& date) {
  // Every row of a list passes here: digits by hand, not through printf.
  const auto two = [](int n) {
    n = ((n % 100) + 100) % 100;
    return std::array<char, 2>{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  };
  const auto d = two(date.day), m = two(date.month), y = two(date.year);
  return std::string{d[0], d[1], '/', m[0], m[1], '/', y[0], y[1]};
}

std::string_view DateForms() {
  return "gg/mm/aaaa o gg/mm/aa (con / . - o spazio), aaaa-mm-gg, 21 aprile 1980, 21-apr-80, "
         "anche con l'ora (1980-04-21 00:00:00)";
}

}  // namespace zet
