// Windows-1252 text: the byte form every check, the archive and the window's edge share.
#pragma once
#include <string>
#include <string_view>

namespace zet {

// Upper case of one Windows-1252 character: a-z, and the small accented letters to their
// capitals (à→À ... þ→Þ, ÿ→Ÿ, š→Š, œ→Œ, ž→Ž). Every other byte is returned as it is.
unsigned char UpperChar(unsigned char c);
// Every character of text upper-cased by UpperChar.
std::string UpperText(std::string_view text);

// UTF-8 to Windows-1252. A character with no Windows-1252 form, or a malformed sequence,
// becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);
// The same for text a person typed or pasted (names, places), read as a person reads it: a blank
// of any width (the no-break space too) is a blank, ´ and ʼ are apostrophes, ‐ is a hyphen, a
// soft hyphen or a zero-width space is nothing; a Latin letter that Windows-1252 lacks becomes the
// nearest one it has (Ł→L, ő→o, Ș→S, Ễ→Ê, ĳ→ij, ẞ→SS), in its case, and a combining mark after a
// letter is composed with it where Windows-1252 has the result, else dropped. unmapped, when
// given, tells whether some character still became "?".
std::string TypedToCp1252(std::string_view utf8, bool* unmapped = nullptr);
// Whether text is well-formed UTF-8, by the same rules.
bool IsUtf8(std::string_view text);

// Windows-1252 to UTF-8. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);

// The plain letters that a Windows-1252 letter with a diacritic, or a ligature, stands for, in its
// case: Ü→U, ñ→n, Ç→C, Ø→O, Æ→AE, ß→ss, Œ→OE, Š→S, Þ→TH. Empty for every other byte.
std::string_view PlainLetters(unsigned char c);

// Leading and trailing blanks (character 32 only) removed.
std::string_view TrimBlanks(std::string_view s);

}  // namespace zet
