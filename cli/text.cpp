#include "cli/text.h"

#include <array>
#include <cstddef>
#include <string>

#include "engine/message.h"
#include "engine/text1252.h"

namespace zet::cli {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// A run of 1..maxLen digits at s[pos]; its value and where it ends.
bool Digits(std::string_view s, std::size_t& pos, std::size_t maxLen, std::string& out) {
  const std::size_t start = pos;
  while (pos < s.size() && Digit(s[pos]) && pos - start < maxLen) ++pos;
  if (pos == start || (pos < s.size() && Digit(s[pos]))) return false;
  out.assign(s.substr(start, pos - start));
  return true;
}

bool Separator(std::string_view s, std::size_t& pos) {
  if (pos >= s.size() || (s[pos] != '/' && s[pos] != '.' && s[pos] != '-')) return false;
  ++pos;
  return true;
}

std::string Two(const std::string& digits) {
  return digits.size() == 1 ? "0" + digits : digits.substr(digits.size() - 2);
}

}  // namespace

std::string ToCp1252(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(text);
  return IsUtf8(text) ? Utf8ToCp1252(text) : std::string(text);
}

std::string MessageLine(std::string_view cp1252) { return Cp1252ToUtf8(OneLine(cp1252)); }

std::string WindowDate(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  // The window's own form, whatever the separators.
  if (t.size() == 8 && Digit(t[0]) && Digit(t[1]) && Digit(t[3]) && Digit(t[4]) && Digit(t[6]) &&
      Digit(t[7])) {
    return std::string(t);
  }
  std::string a, b, c;
  std::size_t pos = 0;
  if (Digits(t, pos, 4, a) && Separator(t, pos) && Digits(t, pos, 2, b) && Separator(t, pos) &&
      Digits(t, pos, 4, c) && pos == t.size()) {
    if (a.size() == 4 && t[4] == '-' && c.size() <= 2) return Two(c) + "/" + Two(b) + "/" + Two(a);
    if (a.size() <= 2 && (c.size() == 2 || c.size() == 4)) {
      return Two(a) + "/" + Two(b) + "/" + Two(c);
    }
  }
  return std::string(t);
}

int FullYear(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  std::string a, b, c;
  std::size_t pos = 0;
  if (!(Digits(t, pos, 4, a) && Separator(t, pos) && Digits(t, pos, 2, b) && Separator(t, pos) &&
        Digits(t, pos, 4, c) && pos == t.size())) {
    return 0;
  }
  const std::string& year = a.size() == 4 ? a : c;
  return year.size() == 4 ? std::stoi(year) : 0;
}

}  // namespace zet::cli
