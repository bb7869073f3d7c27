// The archive the command line reads: COMUNI.ZET beside the program, or the file named.
#pragma once
#include <memory>
#include <string>

#include "archive/place_lookup.h"

namespace zet::cli {

struct LoadedArchive {
  std::shared_ptr<const PlaceIndex> archive;  // null on failure
  std::string failure;                        // UTF-8: the path and why it cannot be used
};
// path empty: COMUNI.ZET in the program folder.
LoadedArchive LoadFor(const std::string& path);

}  // namespace zet::cli
