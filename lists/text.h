// The lists' text edge: what lists hold is UTF-8 (or, in an older CSV, Windows-1252), the engine
// and the archive speak Windows-1252.
#pragma once
#include <string>
#include <string_view>

namespace zet::lists {

// UTF-8 to Windows-1252 as a person reads it (TypedToCp1252: Ł as L, a no-break space as a
// blank, ´ as an apostrophe). A text that is not valid UTF-8 is taken as Windows-1252, as older
// spreadsheets save lists, and read the same way.
std::string ToCp1252(std::string_view text);

// A CSV field as text, the one reading of a CSV's encoding for the window and zet-cf: valid UTF-8
// as it is, anything else as Windows-1252, as older spreadsheets save lists. Field by field: a
// UTF-8 list with one stray Windows-1252 byte keeps its other letters.
std::string CsvFieldToUtf8(std::string_view field);

// The character of `given` (a field as the command line or the list gave it) that became the
// Windows-1252 character `refused`, as a person reads it: itself in UTF-8, or U+XXXX for one
// that shows nothing (a control, a space of another width).
std::string CharacterShown(std::string_view given, std::string_view refused);

// A message of the engine (lines joined by the character 13, padded with blanks) as one UTF-8
// line: "  Formato Data non ammesso.\r(formato ammesso: gg/mm/aa)" becomes
// "Formato Data non ammesso. (formato ammesso: gg/mm/aa)".
std::string MessageLine(std::string_view cp1252);

}  // namespace zet::lists
