#include "lists/text.h"

#include "engine/message.h"
#include "engine/text1252.h"

namespace zet::lists {

std::string ToCp1252(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(text);
  return IsUtf8(text) ? Utf8ToCp1252(text) : std::string(text);
}

std::string MessageLine(std::string_view cp1252) { return Cp1252ToUtf8(OneLine(cp1252)); }

}  // namespace zet::lists
