// The command line's text edge: its arguments, lists and output are UTF-8, the engine and the
// archive speak Windows-1252.
#pragma once
#include <string>
#include <string_view>

#include "lists/text.h"

namespace zet::cli {

using lists::MessageLine;
using lists::ToCp1252;

// A birth date as the window takes it, gg/mm/aa with any separators, from the forms lists
// and people write: 21/04/1980, 21.4.80, 1980-04-21. Any other text is returned as it is,
// for the window's check to refuse with its own message.
std::string WindowDate(std::string_view text);

}  // namespace zet::cli
