// A place's name as people write it, from the archive's stored form ("FORLI`" is FORLÌ).
// Windows-1252.
#pragma once
#include <string>
#include <string_view>

namespace zet {

// The stored name with its accents and apostrophes back: the archive writes an accented vowel
// as the vowel and a mark ("FORLI`"), and an apostrophe after a vowel the same way ("DE` GOTI").
// A mark after DE, NE, CA or VO standing alone is the apostrophe of an elided word; after any
// other vowel it is a grave accent (the stored form cannot tell É from È). Blanks trimmed.
std::string WrittenName(std::string_view stored);

}  // namespace zet
