#include "lists/text.h"

#include "engine/text1252.h"

namespace zet::lists {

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

}  // namespace zet::lists
