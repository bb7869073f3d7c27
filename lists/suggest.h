// Places a row may have meant when its comune is not found: the short forms people write
// (lists/short_forms.h), then the archive's names nearest to it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace zet::lists {

// Up to three "NAME (PR)" (a state without province), UTF-8. comune is Windows-1252 as typed;
// a given province puts its places first; foreign: states only.
std::vector<std::string> Suggest(const ArchiveImage& archive, std::string_view comune,
                                 std::string_view province, bool foreign);

}  // namespace zet::lists
