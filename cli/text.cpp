/*
 * Makes a UTF-8 text printable on one line: C0 controls, DEL and C1 controls become \xHH escapes,
 * as does any byte not part of a complete valid sequence; everything else passes through
 * unchanged.
 */
#include "cli/text.h"

#include <array>
#include <cstddef>
#include <string>

#include "engine/text1252.h"

namespace zet::cli {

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
    // Sequence length from the lead byte; a stray continuation byte (80..BF) gets length 1 and is
    // escaped.
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // substr stops at the text's end, so a sequence cut short there fails the size check below.
    const std::string_view sequence = utf8.substr(i, length);
    // C1 controls: U+0080..U+009F, two bytes C2 80..C2 9F.
    const bool c1 = length == 2 && sequence.size() == 2 && c == 0xC2 &&
                    static_cast<unsigned char>(sequence[1]) < 0xA0;
    if (length > 1 && sequence.size() == length && IsUtf8(sequence) && !c1) {
      out.append(sequence);
      i += length;
    } else if (c1) {
      // A C1 control shows its second byte, which equals the code point: C2 85 becomes \x85.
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
