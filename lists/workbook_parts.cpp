/*
 * Builds two Italian messages: one for a sheet over the memory budget, and one for the sheets a
 * book has.
 */
#include "lists/workbook_parts.h"

namespace zet::lists::parts {

std::string Budget::Refusal(std::string_view sheet) const {
  return "il foglio " + std::string(sheet) + " non sta nella memoria concessa a una lista (" +
         std::to_string(limit_ >> 20) + " MB): troppe celle, o celle troppo lunghe";
}

std::string SheetList(const std::vector<std::string>& names) {
  std::string text = " (fogli: ";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  return text + ")";
}

}  // namespace zet::lists::parts
