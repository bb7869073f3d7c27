// A workbook's number cell as text.
#pragma once
#include <string>
#include <string_view>

namespace zet::lists::parts {

// A number as a person would type it: 42, 3.5.
std::string NumberText(std::string_view raw);

}  // namespace zet::lists::parts
