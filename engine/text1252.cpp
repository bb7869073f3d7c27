#include "engine/text1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace zet {
namespace {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
  // 0xF7 is the division sign, not a letter; 0xDF (sharp s) and 0xB5 (micro) have no capital
  // of their own in Windows-1252 and stay as they are.
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 0x20);
  }
  t[0xFF] = 0x9F;  // ÿ → Ÿ
  t[0x9A] = 0x8A;  // š → Š
  t[0x9C] = 0x8C;  // œ → Œ
  t[0x9E] = 0x8E;  // ž → Ž
  return t;
}
constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

// Code points of bytes 0x80..0x9F; the five bytes Windows-1252 leaves undefined keep their
// C1 control so that any byte survives a round trip through the window's edge.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Byte for a code point, or -1 when Windows-1252 has no form for it.
int ToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return 0x80 + i;
  }
  return -1;
}

struct LatinLetter {
  char32_t cp;
  std::string_view text;
};
struct Composition {
  unsigned char letter;
  char32_t mark;
  unsigned char composed;
};
#include "engine/latin_letters.inc"

// The Windows-1252 text for a Latin letter it lacks: Ł as L, Ễ as Ê, ĳ as ij. Empty for any other
// code point.
std::string_view LatinStandIn(char32_t cp) {
  const auto* end = std::end(kLatinLetters);
  const auto* at = std::lower_bound(std::begin(kLatinLetters), end, cp,
                                    [](const LatinLetter& l, char32_t c) { return l.cp < c; });
  return at != end && at->cp == cp ? at->text : std::string_view();
}

// The letter that letter and a combining mark make, or 0 when Windows-1252 has none.
unsigned char Composed(unsigned char letter, char32_t mark) {
  for (const Composition& c : kCompositions) {
    if (c.letter == letter && c.mark == mark) return c.composed;
  }
  return 0;
}

bool CombiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// How typed text writes what the checks know by one character: blanks of every width, the
// apostrophe's look-alikes, the hyphen's.
int TypedStandIn(char32_t cp) {
  if (cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
      cp == 0x205F || cp == 0x3000) {
    return ' ';
  }
  if (cp == 0xB4 || cp == 0x2BC || cp == 0x2B9 || cp == 0x2032 || cp == 0xFF07) return '\'';
  if (cp == 0x2010 || cp == 0x2011) return '-';
  // Marks that show nothing: a soft hyphen, zero-width spaces and joiners, a byte-order mark.
  if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || cp == 0xFEFF) return 0;
  return -1;
}

constexpr std::array<std::string_view, 256> MakePlainTable() {
  std::array<std::string_view, 256> t{};
  const auto range = [&t](int from, int to, std::string_view plain) {
    for (int c = from; c <= to; ++c) t[c] = plain;
  };
  range(0xC0, 0xC5, "A");
  t[0xC6] = "AE";
  t[0xC7] = "C";
  range(0xC8, 0xCB, "E");
  range(0xCC, 0xCF, "I");
  t[0xD0] = "D";
  t[0xD1] = "N";
  range(0xD2, 0xD6, "O");  // 0xD7 is the multiplication sign
  t[0xD8] = "O";
  range(0xD9, 0xDC, "U");
  t[0xDD] = "Y";
  t[0xDE] = "TH";
  t[0xDF] = "ss";
  range(0xE0, 0xE5, "a");
  t[0xE6] = "ae";
  t[0xE7] = "c";
  range(0xE8, 0xEB, "e");
  range(0xEC, 0xEF, "i");
  t[0xF0] = "d";
  t[0xF1] = "n";
  range(0xF2, 0xF6, "o");  // 0xF7 is the division sign
  t[0xF8] = "o";
  range(0xF9, 0xFC, "u");
  t[0xFD] = "y";
  t[0xFE] = "th";
  t[0xFF] = "y";
  t[0x8A] = "S";
  t[0x8C] = "OE";
  t[0x8E] = "Z";
  t[0x9A] = "s";
  t[0x9C] = "oe";
  t[0x9E] = "z";
  t[0x9F] = "Y";
  return t;
}
constexpr std::array<std::string_view, 256> kPlain = MakePlainTable();

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Every code point of the table lies below 0x10000.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

unsigned char UpperChar(unsigned char c) { return kUpper[c]; }

std::string_view PlainLetters(unsigned char c) { return kPlain[c]; }

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return upper;
}

namespace {

// The sequence that starts at utf8[i]: its code point and where the next one starts. A broken
// sequence ends at the first byte that does not belong to it; false then, and for a byte that
// starts none. Overlong forms, surrogates and code points past U+10FFFF are broken.
bool NextCodePoint(std::string_view utf8, std::size_t& i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  const std::size_t n = utf8.size();
  const unsigned char b = byte(i);
  if (b < 0x80) {
    cp = b;
    ++i;
    return true;
  }
  // Length and the allowed range of the second byte.
  int len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  if (len == 0) {
    ++i;
    return false;
  }
  std::size_t k = i + 1;
  for (int j = 1; j < len; ++j, ++k) {
    if (k >= n) {
      i = k;
      return false;
    }
    const unsigned char c = byte(k);
    const unsigned char min = (j == 1) ? lo : 0x80;
    const unsigned char max = (j == 1) ? hi : 0xBF;
    if (c < min || c > max) {
      i = k;
      return false;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i = k;
  return true;
}

}  // namespace

namespace {

bool IsLetterByte(unsigned char c) {
  const unsigned char u = UpperChar(c);
  return (u >= 'A' && u <= 'Z') || !PlainLetters(c).empty();
}

std::string Decoded(std::string_view utf8, bool typed, bool* unmapped) {
  std::string out;
  out.reserve(utf8.size());
  if (unmapped) *unmapped = false;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const bool whole = NextCodePoint(utf8, i, cp);
    if (whole && typed) {
      if (const int standIn = TypedStandIn(cp); standIn >= 0) {
        if (standIn > 0) out.push_back(static_cast<char>(standIn));
        continue;
      }
      // A mark typed apart from its letter (decomposed text) goes with the letter before it.
      if (CombiningMark(cp) && !out.empty() &&
          IsLetterByte(static_cast<unsigned char>(out.back()))) {
        if (const unsigned char c = Composed(static_cast<unsigned char>(out.back()), cp)) {
          out.back() = static_cast<char>(c);
        }
        continue;
      }
    }
    const int mapped = whole ? ToCp1252(cp) : -1;
    if (mapped >= 0) {
      out.push_back(static_cast<char>(mapped));
      continue;
    }
    const std::string_view plain = whole && typed ? LatinStandIn(cp) : std::string_view();
    // A broken sequence becomes one "?".
    if (plain.empty() && unmapped) *unmapped = true;
    out.append(plain.empty() ? std::string_view("?") : plain);
  }
  return out;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) { return Decoded(utf8, false, nullptr); }

std::string TypedToCp1252(std::string_view utf8, bool* unmapped) {
  return Decoded(utf8, true, unmapped);
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < text.size()) {
    if (!NextCodePoint(text, i, cp)) return false;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0x9F) {
      AppendUtf8(out, kHigh[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace zet
