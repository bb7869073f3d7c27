// The command line's text edge: its arguments, lists and output are UTF-8, the engine and the
// archive speak Windows-1252.
#pragma once
#include <string>
#include <string_view>

#include "lists/text.h"

namespace zet::cli {

using lists::MessageLine;
using lists::ToCp1252;

// UTF-8 text for a terminal: control characters (C0, DEL, C1) and bytes that are no UTF-8
// become \xNN, so that nothing read from outside moves the cursor, retitles the terminal or
// changes its colours.
std::string Shown(std::string_view utf8);

}  // namespace zet::cli
