// Codes checked from the command line and in lists: the engine's check, worded in one line.
#pragma once
#include <string>
#include <string_view>

#include "archive/archive.h"

namespace zet::cli {

// "RSSMRA80A01H501U valido; sesso M; nascita 01/01/80 (1980); luogo H501 ROMA (RM)", or the
// code and "non valido" with the reason. text is UTF-8.
std::string CheckLine(const ArchiveImage& archive, std::string_view text, bool& valid);
// The same as one JSON object.
std::string CheckJson(const ArchiveImage& archive, std::string_view text, bool& valid);

}  // namespace zet::cli
