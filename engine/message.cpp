/*
 * Turns the Windows-1252 text of a message box into one line and joins items the way a sentence
 * lists them. Both build a fresh string and keep no state between calls.
 */
#include "engine/message.h"

#include "engine/text1252.h"

namespace zet {

std::string OneLine(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  // Using <= runs one more pass when the text ends on a line break, which gives an empty line that
  // is skipped; start then passes size() and the loop stops. A "\r\n" pair likewise leaves an
  // empty line between its two characters, which is dropped.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimBlanks(text.substr(start, end - start));
    if (!line.empty()) {
      // A sentence ends with its full stop; a bracket explains what comes before it.
      if (!out.empty()) out.append(out.back() == '.' || line.front() == '(' ? " " : ", ");
      out.append(line);
    }
    start = end + 1;
  }
  return out;
}

std::string Enumerated(const std::vector<std::string>& items, std::string_view conjunction) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The conjunction goes only before the last of two or more items: {"A","B","C"} gives "A, B e
    // C", and {"A"} gives "A".
    if (i + 1 == items.size() && i > 0) {
      out.append(" ").append(conjunction).append(" ");
    } else if (i > 0) {
      out += ", ";
    }
    out += items[i];
  }
  return out;
}

}  // namespace zet
