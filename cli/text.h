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

// A birth date as the window takes it, gg/mm/aa with any separators, from the forms lists
// and people write: 21/04/1980, 21.4.80, 1980-04-21. Any other text is returned as it is,
// for the window's check to refuse with its own message.
std::string WindowDate(std::string_view text);
// The year of such a date when written with four digits (21/04/1980, 1980-04-21); 0 otherwise.
int FullYear(std::string_view text);

}  // namespace zet::cli
