/*
 * Rebuilds a stored place name as written: blanks trimmed, then a backtick or apostrophe after a
 * vowel becomes a grave accent on that vowel, unless the word it ends is DE, NE, CA or VO; every
 * other mark becomes an apostrophe.
 */
#include "archive/written_name.h"

#include "engine/text1252.h"

namespace zet {
namespace {

char Grave(char vowel) {
  switch (vowel) {
    case 'A': return '\xC0';
    case 'E': return '\xC8';
    case 'I': return '\xCC';
    case 'O': return '\xD2';
    case 'U': return '\xD9';
    case 'a': return '\xE0';
    case 'e': return '\xE8';
    case 'i': return '\xEC';
    case 'o': return '\xF2';
    case 'u': return '\xF9';
    default: return 0;
  }
}

// DE' GOTI, NE' MONTI, CA' DE' ..., VO': short words elided before the next one.
bool ElidedWord(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return upper == "DE" || upper == "NE" || upper == "CA" || upper == "VO";
}

}  // namespace

std::string WrittenName(std::string_view stored) {
  const std::string_view name = TrimBlanks(stored);
  std::string out;
  out.reserve(name.size());
  std::size_t wordStart = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || c == '-') wordStart = i + 1;
    const bool mark = c == '`' || c == '\'';
    if (!mark || out.empty()) {
      out.push_back(c == '`' ? '\'' : c);
      continue;
    }
    const char accented = Grave(out.back());
    // The word runs from the last blank or hyphen to the mark, so "DE` GOTI" checks "DE"; after an
    // accented letter Grave finds no vowel, so a second mark stays an apostrophe.
    if (accented == 0 || ElidedWord(name.substr(wordStart, i - wordStart))) {
      out.push_back('\'');
    } else {
      out.back() = accented;
    }
  }
  return out;
}

}  // namespace zet
