/*
 * Carries text across the lists' encoding edge, deciding per text with IsUtf8 whether it is UTF-8
 * or Windows-1252, and finds again, in a field as given, the character behind a byte the engine
 * refused.
 */
#include "lists/text.h"

#include <cstdio>

#include "engine/message.h"
#include "engine/text1252.h"

namespace zet::lists {

std::string ToCp1252(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // ASCII bytes are the same in both encodings, so they are copied as they are.
  if (ascii) return std::string(text);
  // Windows-1252 read through the same edge, so that its no-break space is a blank there too.
  return TypedToCp1252(IsUtf8(text) ? std::string(text) : Cp1252ToUtf8(text));
}

std::string CsvFieldToUtf8(std::string_view field) {
  return IsUtf8(field) ? std::string(field) : Cp1252ToUtf8(field);
}

namespace {

bool ShowsNothing(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || (cp >= 0x2000 && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 ||
         cp == 0xFEFF;
}

// The code point of one whole UTF-8 sequence.
char32_t CodePoint(std::string_view utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (utf8.size() == 1) return lead;
  // The lead byte keeps 7 minus size bits: for é, C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
  // gives 0xE9.
  char32_t cp = lead & (0x7F >> utf8.size());
  for (std::size_t k = 1; k < utf8.size(); ++k) cp = (cp << 6) | (utf8[k] & 0x3F);
  return cp;
}

std::string Visible(std::string_view utf8) {
  const char32_t cp = CodePoint(utf8);
  if (!ShowsNothing(cp)) return std::string(utf8);
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

}  // namespace

std::string CharacterShown(std::string_view given, std::string_view refused) {
  if (refused.empty()) return {};
  if (IsUtf8(given)) {
    std::size_t i = 0;
    while (i < given.size()) {
      const auto lead = static_cast<unsigned char>(given[i]);
      const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string_view character = given.substr(i, len);
      // Each character is converted alone, and the first whose Windows-1252 form holds the refused
      // byte is the one shown.
      if (TypedToCp1252(character).find(refused.front()) != std::string::npos) {
        return Visible(character);
      }
      i += len;
    }
  }
  // Otherwise the refused byte itself is shown, read back as Windows-1252.
  return Visible(Cp1252ToUtf8(refused.substr(0, 1)));
}

std::string MessageLine(std::string_view cp1252) { return Cp1252ToUtf8(OneLine(cp1252)); }

}  // namespace zet::lists
