// Codes checked from the command line and in lists: the engine's check, worded in one line.
#pragma once
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "archive/place_lookup.h"
#include "engine/code_check.h"

namespace zet::cli {

// "RSSMRA80A01H501U valido; sesso M; nascita 01/01/80 (1980); luogo H501 ROMA (RM); luogo alla
// nascita: esisteva il 01/01/1980", or the code and "non valido" with the reason. text is UTF-8;
// the line is appended to out, without a line end. today: the day the years are judged from.
void CheckLine(const PlaceIndex& places, std::string_view text, const CivilDate& today,
               std::string& out, bool& valid);
// The same as one JSON object, with "luogo_esistente_alla_nascita" true, false or null.
void CheckJson(const PlaceIndex& places, std::string_view text, const CivilDate& today,
               std::string& out, bool& valid);

}  // namespace zet::cli
