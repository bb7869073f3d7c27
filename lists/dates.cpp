#include "lists/dates.h"

#include <array>
#include <cstdio>

#include "engine/text1252.h"

namespace zet::lists {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::array<std::string_view, 12> kMonths = {
    "gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
    "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// A month by its Italian name or its first three letters, any case.
int MonthNamed(std::string_view word) {
  std::string lower;
  for (const char c : word) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (lower == kMonths[i] || (lower.size() == 3 && kMonths[i].starts_with(lower))) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// The text cut into runs of digits and runs of letters; separators between them.
struct Part {
  std::string_view text;
  bool digits;
};

bool Split(std::string_view t, std::array<Part, 3>& parts) {
  std::size_t n = 0, i = 0;
  while (i < t.size()) {
    if (n == 3) return false;
    const std::size_t start = i;
    if (Digit(t[i])) {
      while (i < t.size() && Digit(t[i])) ++i;
      parts[n++] = {t.substr(start, i - start), true};
    } else if (Letter(t[i])) {
      while (i < t.size() && Letter(t[i])) ++i;
      parts[n++] = {t.substr(start, i - start), false};
    } else {
      return false;
    }
    if (i == t.size()) break;
    const char sep = t[i];
    if (sep != '/' && sep != '.' && sep != '-' && sep != ' ') return false;
    ++i;
    while (i < t.size() && t[i] == ' ') ++i;
  }
  return n == 3;
}

int Number(std::string_view digits) {
  int v = 0;
  for (const char c : digits) v = v * 10 + (c - '0');
  return v;
}

// A time after the date ("00:00:00", "T00:00", "00.00.00") is dropped.
std::string_view WithoutTime(std::string_view t) {
  const std::size_t at = t.find_first_of(" T");
  if (at == std::string_view::npos || at < 6) return t;
  std::string_view time = TrimBlanks(t.substr(at + 1));
  if (time.size() < 4 || !Digit(time[0])) return t;
  for (const char c : time) {
    if (!Digit(c) && c != ':' && c != '.') return t;
  }
  if (time.find(':') == std::string_view::npos) return t;
  return TrimBlanks(t.substr(0, at));
}

bool LeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

std::optional<Date> ReadDate(std::string_view text, DateOrder order) {
  const std::string_view t = WithoutTime(TrimBlanks(text));
  std::array<Part, 3> p{};
  if (!Split(t, p)) return std::nullopt;
  Date d;
  if (p[0].digits && p[1].digits && p[2].digits) {
    if (p[0].text.size() == 4 && p[1].text.size() <= 2 && p[2].text.size() <= 2) {
      d.year = Number(p[0].text);
      d.month = Number(p[1].text);
      d.day = Number(p[2].text);
      d.fullYear = true;
      return d;
    }
    if (p[0].text.size() > 2 || p[1].text.size() > 2 ||
        (p[2].text.size() != 2 && p[2].text.size() != 4)) {
      return std::nullopt;
    }
    const int a = Number(p[0].text), b = Number(p[1].text);
    d.day = order == DateOrder::DayFirst ? a : b;
    d.month = order == DateOrder::DayFirst ? b : a;
    d.year = Number(p[2].text);
    d.fullYear = p[2].text.size() == 4;
    return d;
  }
  if (p[0].digits && !p[1].digits && p[2].digits && p[0].text.size() <= 2 &&
      (p[2].text.size() == 2 || p[2].text.size() == 4)) {
    d.month = MonthNamed(p[1].text);
    if (d.month == 0) return std::nullopt;
    d.day = Number(p[0].text);
    d.year = Number(p[2].text);
    d.fullYear = p[2].text.size() == 4;
    return d;
  }
  return std::nullopt;
}

OrderHint HintOf(std::string_view text) {
  const std::optional<Date> dayFirst = ReadDate(text, DateOrder::DayFirst);
  const std::optional<Date> monthFirst = ReadDate(text, DateOrder::MonthFirst);
  if (!dayFirst || !monthFirst || dayFirst->day == monthFirst->day) return OrderHint::None;
  const bool asDay = dayFirst->month >= 1 && dayFirst->month <= 12;
  const bool asMonth = monthFirst->month >= 1 && monthFirst->month <= 12;
  if (asDay && !asMonth) return OrderHint::DayFirstOnly;
  if (asMonth && !asDay) return OrderHint::MonthFirstOnly;
  return OrderHint::None;
}

std::string_view DateForms() {
  return "gg/mm/aaaa, gg/mm/aa, gg.mm.aaaa, gg-mm-aaaa, aaaa-mm-gg, 21 aprile 1980, 21-apr-80";
}

EngineDate ForEngine(std::string_view text, DateOrder order) {
  EngineDate out;
  const std::optional<Date> d = ReadDate(text, order);
  if (!d) {
    // The window's own form with other separators (21x04x80) is the engine's to judge.
    const std::string_view t = TrimBlanks(text);
    if (t.size() == 8 && Digit(t[0]) && Digit(t[1]) && Digit(t[3]) && Digit(t[4]) &&
        Digit(t[6]) && Digit(t[7])) {
      out.text = t;
      return out;
    }
    out.fault = "data di nascita non riconosciuta; forme ammesse: " + std::string(DateForms());
    return out;
  }
  if (d->fullYear && d->month == 2 && d->day == 29 && !LeapYear(d->year)) {
    out.fault = "data di nascita: il 29 febbraio " + std::to_string(d->year) +
                " non esiste (anno non bisestile)";
    out.known = true;
    return out;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d", d->day % 100, d->month % 100,
                d->year % 100);
  out.text = buffer;
  return out;
}

}  // namespace zet::lists
