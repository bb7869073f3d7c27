#include "cli/text.h"

#include <array>
#include <cstddef>

#include "engine/text1252.h"

namespace zet::cli {

std::string ToCp1252(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(text);
  return IsUtf8(text) ? Utf8ToCp1252(text) : std::string(text);
}

std::string MessageLine(std::string_view cp1252) {
  std::string out;
  std::size_t start = 0;
  while (start <= cp1252.size()) {
    std::size_t end = cp1252.find('\r', start);
    if (end == std::string_view::npos) end = cp1252.size();
    const std::string_view line = TrimBlanks(cp1252.substr(start, end - start));
    if (!line.empty()) {
      if (!out.empty()) out.append(out.back() == '.' || line.front() == '(' ? " " : ", ");
      out.append(line);
    }
    start = end + 1;
  }
  return Cp1252ToUtf8(out);
}

std::string Shown(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  const auto escape = [&out](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::string_view sequence = utf8.substr(i, length);
    // C1 controls: U+0080..U+009F, two bytes C2 80..C2 9F.
    const bool c1 = length == 2 && sequence.size() == 2 && c == 0xC2 &&
                    static_cast<unsigned char>(sequence[1]) < 0xA0;
    if (length > 1 && sequence.size() == length && IsUtf8(sequence) && !c1) {
      out.append(sequence);
      i += length;
    } else if (c1) {
      escape(static_cast<unsigned char>(sequence[1]));
      i += 2;
    } else {
      escape(c);
      ++i;
    }
  }
  return out;
}

}  // namespace zet::cli
