// The command line's text edge: its arguments, lists and output are UTF-8, the engine and the
// archive speak Windows-1252.
#pragma once
#include <string>
#include <string_view>

namespace zet::cli {

// UTF-8 to Windows-1252. A text that is not valid UTF-8 is taken as Windows-1252 already, as
// older spreadsheets save lists.
std::string ToCp1252(std::string_view text);

// A message of the engine (lines joined by the character 13, padded with blanks) as one UTF-8
// line: "  Formato Data non ammesso.\r(formato ammesso: gg/mm/aa)" becomes
// "Formato Data non ammesso. (formato ammesso: gg/mm/aa)".
std::string MessageLine(std::string_view cp1252);

// UTF-8 text for a terminal: control characters (C0, DEL, C1) and bytes that are no UTF-8
// become \xNN, so that nothing read from outside moves the cursor, retitles the terminal or
// changes its colours.
std::string Shown(std::string_view utf8);

}  // namespace zet::cli
