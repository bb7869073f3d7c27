// The header line as people write it: each column recognised by its name folded (no case,
// accents, blanks or punctuation), in any order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lists/row.h"

namespace zet::lists {

// "Data di nascita", "DATA_NASCITA" and "data nascita" fold alike: "datadinascita" and
// "datanascita" are both names of the date column. UTF-8 in.
std::string FoldName(std::string_view name);

struct HeaderMatch {
  ColumnMap at{};                         // -1 where missing
  std::vector<std::string_view> missing;  // the needed columns not found, by their usual name
};
HeaderMatch MatchHeader(const std::vector<std::string>& names);

// "mancano le colonne data di nascita, sesso", or empty when none is missing.
std::string MissingLine(const std::vector<std::string_view>& missing);

}  // namespace zet::lists
